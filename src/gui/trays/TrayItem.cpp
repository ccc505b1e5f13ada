/*
 * Makes the five kinds of tray item and does what activating each one means. CreateTrayItem picks
 * the class by kind name; the base constructor stores the texts, then the subclass sets its type
 * and adjusts label or name. Stamps, stencils, tools and falloffs hold only a name or an index,
 * which Activate passes on through TrayTargets. A bookmark instead owns a copy of a camera, and
 * CopyCamera serves both to take that copy and to put it back.
 */
#include "gui/trays/TrayItem.h"

#include "foundation/Diagnostics.h"
#include "foundation/Globals.h"
#include "foundation/OperationBuffer.h"
#include "foundation/images/Pictures.h"
#include "gui/trays/FalloffPreview.h"
#include "interaction/Interface.h"
#include "interaction/TrayTargets.h"
#include "scene/Brush.h"
#include "scene/SceneServices.h"
#include "scene/camera/Camera.h"

#include <cstdlib>

namespace GUI {

TrayItem::TrayItem(const QString &name, const QString &icon, const QString &label, const QString &extra)
    : m_sName(name), m_sLabel(label.isEmpty() ? name : label), m_sIcon(icon), m_sExtra(extra)
{
}

void TrayItem::Rename(const QString &name)
{
    // The constructor turns an empty label into the name, so a label still empty here marks an
    // icon-only item, which must not gain text.
    if (!m_sLabel.isEmpty())
        m_sLabel = name;
    SetName(name);
}

// --- stamps and stencils -------------------------------------------------------------

namespace {

// Read as the button's icon reads it, within the bound the stamp and stencil load under.
// "OFF" names no file.
QString ImageItemRefusal(const QString &file)
{
    return file == QLatin1String("OFF") ? QString() : General::Pictures::IconRefusal(file);
}

}  // namespace

StampItem::StampItem(const QString &name, const QString &icon, const QString &label) : TrayItem(name, icon, label)
{
    SetType(QStringLiteral("Stamp"));
    // Has to follow the base constructor, which has already put the file name into an empty label.
    // A label passed in is dropped as well.
    ClearLabel();
}

void StampItem::Activate() { TrayTargets::SetStamp(GetName()); }

QString StampItem::PictureRefusal() const { return ImageItemRefusal(GetName()); }

StencilItem::StencilItem(const QString &name, const QString &icon, const QString &label)
    : TrayItem(name, icon, label)
{
    SetType(QStringLiteral("Stencil"));
    ClearLabel();
}

void StencilItem::Activate() { TrayTargets::SetStencil(GetName()); }

QString StencilItem::PictureRefusal() const { return ImageItemRefusal(GetName()); }

// --- tools -----------------------------------------------------------------------------

BrushItem::BrushItem(const QString &name, const QString &icon, const QString &label, const QString &extra)
    : TrayItem(name, icon, label, extra)
{
    SetType(QStringLiteral("Tool"));
    if (Brush::Find(name))
        return;
    auto tool = std::make_unique<Brush>();
    Interface *controller = Interface::Get();
    if (controller && controller->m_pCurrentTool) {
        tool->CopySettings(*controller->m_pCurrentTool);
        tool->m_iType = controller->m_pCurrentTool->m_iType;
    } else {
        tool->m_iType = 1;
    }
    // Set after CopySettings, so whatever the copy brought along, the tool ends up with the name
    // by which Activate and GetHelp look it up.
    tool->m_sName = name;
    tool->m_bHidden = true;
    Brush::Tools().push_back(std::move(tool));
}

void BrushItem::Activate() { TrayTargets::ApplyTool(Brush::Find(GetName())); }

QString BrushItem::GetHelp() const
{
    const Brush *tool = Brush::Find(GetName());
    return tool && !tool->m_sDescription.isEmpty() ? tool->m_sDescription : TrayItem::GetHelp();
}

// --- falloffs --------------------------------------------------------------------------

FalloffItem::FalloffItem(const QString &name, const QString &icon, const QString &label)
    : TrayItem(name, icon, label)
{
    SetType(QStringLiteral("Falloff"));
    if (name.isEmpty()) {
        // With 5 curves in the list the index is 4 and the name becomes "4". The base constructor
        // saw the empty name, so an empty label stays empty and the button shows no number.
        m_iIndex = int(Brush::Falloffs().size()) - 1;
        SetName(QString::number(m_iIndex));
    } else {
        m_iIndex = std::atoi(name.toLatin1().constData());
    }
}

void FalloffItem::Activate() { TrayTargets::SelectFalloff(m_iIndex); }

QString FalloffItem::GetTitle() const { return TrayTargets::FalloffName(m_iIndex); }

QWidget *FalloffItem::CreateIconWidget(QWidget *parent) { return new FalloffPreview(m_iIndex, parent); }

// --- camera bookmarks ------------------------------------------------------------------

bool CopyCamera(const Camera &from, Camera &to)
{
    AttributeStream record;
    // The record is written from one camera, then reopened for the other to read. Serialize works
    // in both directions and so is not const, hence the cast. A failure up to here leaves `to`
    // untouched.
    if (!record.IsOpen() || !const_cast<Camera &>(from).Serialize(record) || !record.Reopen(false))
        return false;
    return to.Serialize(record);
}

BookmarkItem::BookmarkItem(const QString &name, const QString &label, bool capture)
    : TrayItem(name, QStringLiteral("Icons/object_camera.png"), label)
{
    SetType(QStringLiteral("Camera Bookmark"));
    StoreCamera(name, capture);
}

// Defined here because the header only declares Camera, and unique_ptr needs the whole type to
// delete it.
BookmarkItem::~BookmarkItem() = default;

void BookmarkItem::StoreCamera(const QString &name, bool capture)
{
    // Dropped first, so that with capture off, no active camera or a failed copy, no earlier view
    // stays under the new name.
    m_pCamera.reset();
    SetName(name);
    const Camera *active = SceneHost().GetViewCamera();
    if (capture && active)
        SetCamera(*active);
}

void BookmarkItem::SetCamera(const Camera &camera)
{
    // Copied into a fresh camera first: if the copy fails, the view saved before is kept.
    auto copy = std::make_unique<Camera>();
    if (CopyCamera(camera, *copy))
        m_pCamera = std::move(copy);
}

void BookmarkItem::Activate()
{
    Camera *active = SceneHost().GetViewCamera();
    if (!active || !m_pCamera)
        return;
    CopyCamera(*m_pCamera, *active);
    Interface::Redraw();
}

// --- the factory ---------------------------------------------------------------------

std::unique_ptr<TrayItem> CreateTrayItem(const QString &type, const QString &name, const QString &icon,
                                         const QString &label)
{
    std::unique_ptr<TrayItem> item;
    if (type == QLatin1String("Stamp"))
        item = std::make_unique<StampItem>(name, icon, label);
    else if (type == QLatin1String("Stencil"))
        item = std::make_unique<StencilItem>(name, icon, label);
    else if (type == QLatin1String("Camera Bookmark"))
        item = std::make_unique<BookmarkItem>(name, label);
    else if (type == QLatin1String("Tool")) {
        // An item without an icon shows that of the current tool, the one BrushItem copies when
        // the name is new.
        QString toolIcon = icon;
        if (toolIcon.isEmpty())
            if (Interface *controller = Interface::Get(); controller && controller->m_pCurrentTool)
                toolIcon = controller->m_pCurrentTool->IconPath();
        item = std::make_unique<BrushItem>(name, toolIcon, label, QString());
    } else if (type == QLatin1String("Falloff"))
        item = std::make_unique<FalloffItem>(name, icon, label);
    if (!item)
        AssertFailed("gui/Tray", 209, "new_item", nullptr);
    return item;
}

void InitTrayItemTypes()
{
    QStringList &types = General::TrayItemTypes();
    // A second call must not list the kinds twice. Each name has to equal one CreateTrayItem
    // compares with, or that kind could not be made.
    if (types.isEmpty())
        types << QStringLiteral("Camera Bookmark") << QStringLiteral("Falloff") << QStringLiteral("Stamp")
              << QStringLiteral("Stencil") << QStringLiteral("Tool");
}

}  // namespace GUI
