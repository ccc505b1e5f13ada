/*
 * Shows a sculpt object's level, face and memory figures in a small grid of labels, and places
 * that grid on a properties page. The labels are found by object name instead of being kept as
 * members, so the names in the constructor's table are the keys that later reads and writes depend
 * on. SetObject takes fresh figures from ObjectFiguresOf and keeps the object's pointer without
 * owning it. A level change goes to the object first, then to the command history, and last to the
 * view, the layer lists and the scene info.
 */
#include "gui/properties/ObjectInfo.h"

#include "gui/dialogs/PropertiesDialog.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/ObjectFigures.h"
#include "gui/properties/PanelRows.h"
#include "interaction/Interface.h"
#include "interaction/commands/LevelShape.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace GUI {

namespace {

// The cast runs only after IsKindOf has accepted the node. A missing node or one of another type
// gives null, which SetObject takes as nothing to show.
Object *AsObject(General::Node *node)
{
    return node && General::TypeInfo::IsKindOf(node->GetTypeInfo(), &Object::s_typeInfo) ? static_cast<Object *>(node)
                                                                                       : nullptr;
}

}  // namespace

ObjectInfo::ObjectInfo(QWidget *parent, const char *, bool framed) : PropertyList(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setAlignment(Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (framed) {
        setFrameShadow(QFrame::Raised);
        setFrameShape(QFrame::WinPanel);
    } else {
        setFrameShape(QFrame::NoFrame);
    }
    layout->addSpacing(4);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addLayout(grid);
    struct Cell {
        const char *name;
        const char *caption;
        const char *initial;
        int row, column;
        bool alignLeft;
    };
    // The value goes one column to the right of its caption: FaceCount at row 0, column 2 has its
    // number in column 3.
    static constexpr Cell kCells[] = {{"ActiveLevel", "Active Level", "0", 0, 0, true},
                                      {"HighestLevel", "Highest Level", "-", 1, 0, false},
                                      {"FaceCount", "Face Count", "-", 0, 2, true},
                                      {"MemoryUsage", "Memory Used", "-", 1, 2, true}};
    for (const Cell &cell : kCells) {
        auto *caption = new QLabel(tr(cell.caption), this);
        // SetObject looks the caption up under this suffixed name to grey it together with its
        // value.
        caption->setObjectName(QLatin1String(cell.name) + QStringLiteral("_label"));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, cell.row, cell.column, Qt::AlignRight);
        auto *value = new QLabel(QLatin1String(cell.initial), this);
        value->setObjectName(QLatin1String(cell.name));
        if (cell.alignLeft)
            value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(value, cell.row, cell.column + 1);
    }
    layout->addSpacing(4);
    auto *second = new QGridLayout;
    second->setSpacing(6);
    second->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(second);
    // Must follow the loop, as it looks the labels up by name. It overwrites the initial texts, so
    // HighestLevel starts as 0 and not as a dash.
    SetObject(nullptr);
}

// A name that no child carries gives null, and the callers use the result unchecked: pass a name
// from the constructor's table, with or without "_label".
QLabel *ObjectInfo::Value(const char *name) const { return findChild<QLabel *>(QLatin1String(name)); }

void ObjectInfo::SetObject(Object *object)
{
    // While this is set, Update returns at once, so writing the labels cannot start another round
    // of refreshes.
    m_bUpdating = true;
    m_pObject = object;
    Value("ActiveLevel")->setEnabled(object != nullptr);
    Value("ActiveLevel_label")->setEnabled(object != nullptr);
    if (!object) {
        Value("FaceCount")->setText(QStringLiteral("-"));
        Value("MemoryUsage")->setText(QStringLiteral("-"));
        Value("HighestLevel")->setText(QStringLiteral("0"));
        Value("ActiveLevel")->setText(QStringLiteral("0"));
    } else {
        const ObjectFigures figures = ObjectFiguresOf(*object);
        Value("FaceCount")->setText(QStringLiteral("%1").arg(figures.visibleFaces));
        // Always two decimals: 12.3456 MiB reads 12.35.
        Value("MemoryUsage")->setText(QStringLiteral("%1").arg(figures.mib, 0, 'f', 2));
        Value("HighestLevel")->setText(QStringLiteral("%1").arg(figures.highestLevel));
        Value("ActiveLevel")->setText(QStringLiteral("%1").arg(figures.activeLevel));
    }
    m_bUpdating = false;
}

void ObjectInfo::Update()
{
    if (m_bUpdating)
        return;
    if (m_pObject) {
        InteractionHost().RefreshLayers();
        if (PropertiesDialog *first = PropertiesDialog::First())
            first->ShowNode(QStringLiteral("Geometry"), m_pObject);
    }
    Interface::Redraw();
}

void ObjectInfo::OnSetActiveLevel()
{
    // Text that is not a whole number leaves ok false, and the object stays on its level.
    bool ok = false;
    const int level = Value("ActiveLevel")->text().toInt(&ok);
    if (!ok || !m_pObject)
        return;
    // Records of another level's faces cannot be replayed on this one; the level shown now
    // keeps them.
    Scene *scene = Scene::GetCurrent();
    // Has to be taken before ChangeLevel, or the comparison below would have no earlier state to
    // compare with. Without a scene the level still changes and the history step is skipped.
    const Commands::LevelShape before = scene ? Commands::ShapeOfLevels(*scene) : Commands::LevelShape();
    m_pObject->ChangeLevel(level, false);
    if (scene)
        Commands::ClearHistoryIfChanged(*scene, before);
    Interface::Redraw();
    InteractionHost().RefreshLayers();
    SceneInfoDialog::RefreshAll();
}

MeshProperties::MeshProperties(PropertiesDialog *owner) : PropertyList(owner)
{
    QVBoxLayout *layout = MakePanelLayout(this);
    AddGroup(this, layout, QString());
    m_pInfo = new ObjectInfo(this, "ObjectInfo", false);
    layout->addWidget(m_pInfo, 0);
    m_pInfo->SetObject(AsObject(GetShownNode()));
}

// Asks for the shown node again instead of reusing the old pointer. A node that is no Object
// clears the figures.
void MeshProperties::Refresh()
{
    m_bUpdating = true;
    m_pInfo->SetObject(AsObject(GetShownNode()));
    m_bUpdating = false;
}

void MeshProperties::OnChangeTrans() { Interface::Redraw(); }

}  // namespace GUI
