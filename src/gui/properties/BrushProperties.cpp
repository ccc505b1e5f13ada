/*
 * Keeps the widgets of the brush page in step with the brush, the Interface controller and the
 * host's BrushPanelSettings. Refresh writes the stored state into the widgets; Update reads the
 * widgets back and ends with Refresh, and m_bUpdating stops signals set off by Refresh from
 * starting another Update. Tool() picks the brush to work on: the current one, or the one held by
 * a window locked to its object. Widgets are looked up by object name and may be missing, in which
 * case the stored value stays. Lengths are shown multiplied by Scene::LinearUnitScale().
 */
#include "gui/properties/BrushProperties.h"

#include "foundation/Diagnostics.h"
#include "foundation/Node.h"
#include "foundation/ShellServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/common/ImageChooser.h"
#include "gui/common/PanelServices.h"
#include "gui/common/Trays.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/CurveEditor.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/trays/MTray.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "interaction/commands/TopologicalSymmetry.h"
#include "operations/Operation.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "scene/Scene.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace GUI {

namespace {

// Angles convert with this value of pi throughout the panels.
constexpr float kPi = 3.1415f;
constexpr int kPreviewSide = 130;

using namespace Operations;

// The move tool's direction list and the directions its entries stand for.
constexpr int kMoveDirections[] = {9, 1, 10, 11, 12};

Interface *Controller() { return Interface::Get(); }
// The brush the controller has in use, null without a controller or a tool.
// BrushProperties::Tool() may answer with another one, held by a locked window.
Brush *CurrentTool() { return Controller() ? Controller()->m_pCurrentTool : nullptr; }

// Compares addresses only and never reads through `tool`, so it may be asked about a pointer whose
// brush has been deleted since.
bool IsTool(const Brush *tool)
{
    for (const std::unique_ptr<Brush> &each : Brush::Tools())
        if (each.get() == tool)
            return true;
    return false;
}

bool DirectionApplies(const Brush *tool)
{
    return !tool || tool->m_iType == kSoftBrush || tool->m_iType == kHardBrush || tool->m_iType == kMove ||
           tool->m_iType == kFlatten;
}

// A brush of the group "transform" takes no stamp even with m_bFlag1 set.
bool StampApplies(const Brush &tool) { return tool.m_bFlag1 && tool.m_sGroup != QLatin1String("transform"); }

// Takes null, as the other widget helpers here do, so that a widget the page lacks needs no test
// at each call.
void SetEnabled(QWidget *widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

void SetShown(QWidget *widget, bool on)
{
    if (widget)
        widget->setVisible(on);
}

void SetChecked(QCheckBox *box, bool on)
{
    if (box)
        box->setChecked(on);
}

void SetValue(TextSlider *slider, float value)
{
    if (slider)
        slider->setValue(value);
}

bool Checked(const QCheckBox *box, bool otherwise) { return box ? box->isChecked() : otherwise; }

// The slider's own value, not the text of its field.
float ValueOf(const TextSlider *slider, float otherwise) { return slider ? slider->GetValue() : otherwise; }

}  // namespace

// Makes the shown node take effect. In a window of type "Brush" the node's name selects a tool; in
// other windows it is an image path that becomes the stamp. After either change CheckTrayItem is
// told the new name, under "Tool" or "Stamp".
void BrushProperties::Adopt()
{
    Interface *controller = Controller();
    const General::Node *node = GetShownNode();
    PropertiesDialog *owner = GetOwner();
    if (!controller || !node || !owner)
        return;
    // The node's name says what it stands for: a tool's name, or a stamp's image path.
    const QString name = node->GetName();
    if (owner->GetTypeName() == QLatin1String("Brush")) {
        Brush *tool = Brush::Find(name);
        if (tool && tool != controller->m_pCurrentTool) {
            controller->ApplyTrayItem(tool, true);
            CheckTrayItem(QStringLiteral("Tool"), tool->m_sName);
        }
        return;
    }
    if (name.isEmpty() || name == controller->m_cStamp.GetFileName())
        return;
    controller->m_cStamp.Load(name);
    // Picking a stamp also switches it on. Its path goes to the controller's current tool, which
    // can differ from the brush a locked window holds.
    controller->m_cStamp.m_bEnabled = true;
    if (Brush *tool = controller->m_pCurrentTool)
        tool->m_sStampFile = name;
    CheckTrayItem(QStringLiteral("Stamp"), name);
}

// Gives the brush this page works on, or null. The first call after locking fixes the held brush,
// and later calls return it even when the controller changes tools; an unlocked window drops it
// and follows the current tool. Methods ask again at each event rather than keep the pointer,
// because the tool table can be read anew in between.
Brush *BrushProperties::Tool()
{
    const PropertiesDialog *owner = GetOwner();
    // A window locked to its object keeps the brush it showed when it was locked, as other
    // pages keep their node; a tool table read anew since lets go of it.
    if (!owner || owner->GetLockMode() != PropertiesDialog::kLockObject)
        m_pHeldTool = nullptr;
    else if (!m_pHeldTool || !IsTool(m_pHeldTool))
        m_pHeldTool = CurrentTool();
    return m_pHeldTool ? m_pHeldTool : CurrentTool();
}

// Carries the stored state into the widgets: first the brush's values, then the lists and host
// settings, then the stamp, and last what is enabled and visible. It follows changes that move a
// slider's end, and it closes Update, so the page shows what was really stored.
void BrushProperties::Refresh()
{
    // Setting a widget can emit its change signal. While the flag is set, Update, OnActive,
    // SetBrushSize and SetBrushStrength return at once, so half-filled widgets are not read back
    // into the brush.
    m_bUpdating = true;
    Brush *tool = Tool();
    if (PropertiesDialog *owner = GetOwner())
        owner->SetTitle(tool ? tool->m_sName : QString());
    // Without a tool only the stamp and the stroke preferences mean anything.
    for (CollapsableFrame *frame : findChildren<CollapsableFrame *>(Qt::FindDirectChildrenOnly)) {
        const QString group = frame->objectName();
        if (group != QLatin1String("Stamp") && group != QLatin1String("Stroke"))
            frame->setEnabled(tool != nullptr);
    }
    if (tool) {
        RefreshTool(*tool);
    } else {
        for (QWidget *widget : {static_cast<QWidget *>(m_pStampDrag), static_cast<QWidget *>(m_pStretchStamp)})
            SetEnabled(widget, false);
        // The last tool's curve may go with the tool table: the graph lets go of it.
        if (auto *curve = Find<CurveEditor>("FalloffCurve"))
            curve->Clear();
    }

    if (auto *direction = Find<QComboBox>("Direction")) {
        // The list is built anew because its entries depend on the tool: five that go through
        // kMoveDirections for a move tool or none, otherwise nine whose index is the direction
        // value itself.
        direction->clear();
        if (tool && tool->m_iType != kMove)
            direction->addItems({tr("Center Normal"), tr("Averaged Normal"), tr("Vertex Normal"), tr("Forward"),
                                 tr("Right"), tr("X"), tr("Y"), tr("Z"), tr("Camera")});
        else
            direction->addItems({tr("Screen"), tr("Averaged Normal"), tr("XY"), tr("XZ"), tr("YZ")});
        // A move tool with direction 10 finds it at place 2 and shows "XY"; with direction 0 the
        // search fails and -1 shows nothing.
        int entry = -1;
        if (tool && tool->m_iType == kMove) {
            // A direction the move list lacks shows no entry.
            for (int i = 0; i < 5; ++i)
                if (kMoveDirections[i] == tool->m_iDirection)
                    entry = i;
        } else if (tool) {
            entry = tool->m_iDirection;
        }
        direction->setCurrentIndex(entry < direction->count() ? entry : -1);
    }

    const BrushPanelSettings settings = PanelHost().GetBrushPanelSettings();
    if (auto *mirror = Find<QComboBox>("Mirror")) {
        // Entry 0 is no mirror, 1 to 3 are the axes x, y and z, 4 to 6 the same axes with
        // mirrorLocal, and 7 stands for a count of -1. Count 1, axis (0, 1, 0) and mirrorLocal
        // give 2 + 3 = 5. UpdateMirror does the reverse, so both must change together.
        int entry = 0;
        if (settings.stroke.mirrorCount == -1)
            entry = 7;
        else if (settings.stroke.mirrorCount != 0) {
            entry = settings.stroke.mirrorAxis.x != 0.0f ? 1 : settings.stroke.mirrorAxis.y != 0.0f ? 2 : 3;
            if (settings.stroke.mirrorCount == 1 && settings.mirrorLocal)
                entry += 3;
        }
        mirror->setCurrentIndex(entry);
    }
    SetValue(Find<TextSlider>("BuildupRate"), float(settings.buildupRate));
    // Jitters are stored as fractions and shown as percentages: 0.25 shows as 25, and Update
    // multiplies by 0.01 on the way back.
    SetValue(m_pScaleJitter, settings.stroke.scaleJitter * 100.0f);
    SetValue(m_pRotateJitter, settings.stroke.rotateJitter * 100.0f);
    SetValue(m_pPositionJitter, settings.stroke.positionJitter * 100.0f);
    SetValue(m_pStrengthJitter, settings.stroke.strengthJitter * 100.0f);
    SetChecked(m_pFlipX, settings.stroke.flipRandomizeX);
    SetChecked(m_pFlipY, settings.stroke.flipRandomizeY);
    SetChecked(m_pOrientToStroke, settings.stroke.orientToStroke);
    if (tool) {
        auto *selection = Find<QComboBox>("SelectionMode");
        if (selection && tool->m_iType == kSelectFace)
            selection->setCurrentIndex(settings.stroke.selectionMode);
        if (selection && tool->m_iType == kSelectObject)
            selection->setCurrentIndex(settings.stroke.objectSelectionMode);
    }

    RefreshStamp();
    if (tool) {
        RefreshStates(*tool);
        RefreshVisibility(*tool);
    }
    m_bUpdating = false;
}

// Fills the widgets whose values live in the brush, and a few whose values live in the controller.
// Lengths are multiplied by the unit scale here and divided by it again in the setters, so the
// brush keeps its own unit.
void BrushProperties::RefreshTool(Brush &tool)
{
    // Rebuilt on every refresh: a falloff picked from a tray replaces the points of the same
    // curve, which the editor's handles and drawing must follow.
    auto *curve = Find<CurveEditor>("FalloffCurve");
    if (curve)
        curve->SetCurve(&tool.m_falloff);
    const float unit = Scene::LinearUnitScale();
    // Both fields hold what a stroke on this scene can use; the slider ends stay within it.
    const float side = BrushBounds::SceneSide();
    const BrushBounds sizeBounds = BrushBounds::Size(tool, side), strengthBounds = BrushBounds::Strength(tool, side);
    if (auto *size = Find<TextSlider>("Size")) {
        // The field and its slider get different ends: the field takes the whole range of the
        // bounds, the slider stops at the tool's own maximum or the bound, whichever is lower.
        // With a maximum of 50, a bound of 20 and a scale of 1 the slider ends at 20.
        size->SetLimits(sizeBounds.lowest * unit, sizeBounds.highest * unit);
        size->GetSlider()->SetRange(0.0f, std::min(tool.m_fSizeMaximum, sizeBounds.highest) * unit);
    }
    if (auto *strength = Find<TextSlider>("Strength")) {
        strength->SetLimits(strengthBounds.lowest * unit, strengthBounds.highest * unit);
        strength->GetSlider()->SetRange(0.0f, std::min(tool.m_fStrengthMaximum, strengthBounds.highest) * unit);
    }
    SetValue(Find<TextSlider>("Size"), tool.GetSize() * unit);
    SetValue(Find<TextSlider>("Strength"), tool.GetStrength() * unit);
    LogSliders();
    SetValue(Find<TextSlider>("MinSize"), float(tool.m_iMinSizePercent));
    SetValue(Find<TextSlider>("MinStrength"), float(tool.m_iMinStrengthPercent));
    // The box says the opposite of m_bSmoothLayer, as "RememberSize" does of m_bSharedSize; Update
    // turns both round again.
    SetChecked(Find<QCheckBox>("AffectAllLayers"), !tool.m_bSmoothLayer);
    SetChecked(Find<QCheckBox>("PreventOverlap"), tool.m_bSpacedDab);
    SetValue(Find<TextSlider>("RadiusPercentage"), float(tool.m_iSpacing));
    if (const Interface *controller = Controller()) {
        SetChecked(Find<QCheckBox>("SnapToCurve"), controller->m_bCurveSnapping);
        SetValue(Find<TextSlider>("SnapDistance"), float(controller->m_iCurveSnapDistance));
        // A smaller spacing reads as a higher quality: 0.005 gives 101 - 1 = 100, and 0.5 gives
        // 101 - 100 = 1.
        SetValue(Find<TextSlider>("StrokeQuality"), 101.0f - 200.0f * controller->m_fStrokeSpacing);
    }
    SetChecked(Find<QCheckBox>("CurvedStroke"), tool.m_bSmoothStroke);
    if (auto *surface = Find<QCheckBox>("OrientToSurface")) {
        surface->setChecked(tool.m_bOrientToSurface);
        surface->setEnabled(!tool.m_bWindowSpace);
    }
    SetChecked(Find<QCheckBox>("ProjectThrough"), tool.m_bProjectThrough);
    SetChecked(Find<QCheckBox>("RememberSize"), !tool.m_bSharedSize);
    if (auto *snap = Find<QCheckBox>("Snap"); snap && curve)
        snap->setChecked(curve->m_bSnap);

    // The plane settings belong to the flatten tool alone; other tools keep what they hold.
    const bool flatten = tool.m_iType == kFlatten;
    if (auto *plane = Find<QCheckBox>("UpdatePlane")) {
        plane->setEnabled(flatten);
        if (flatten)
            plane->setChecked(tool.m_bPlaneUpdate);
    }
    if (auto *whole = Find<QCheckBox>("WholeStroke")) {
        whole->setEnabled(flatten);
        if (flatten)
            whole->setChecked(tool.m_bSurface);
    }
    SetEnabled(Find<QCheckBox>("ProjectThrough"), !flatten);

    SetChecked(m_pStampDrag, tool.m_bDeferredStroke);
    SetChecked(m_pStretchStamp, tool.m_bStretchStamp);
    SetChecked(m_pInvert, tool.m_bInvert);
    SetChecked(Find<QCheckBox>("SmoothValues"), tool.m_bSmoothValues1);
    SetChecked(Find<QCheckBox>("SmoothAndPaint"), tool.m_bSmoothValues2);
}

void BrushProperties::RefreshStamp()
{
    const Interface *controller = Controller();
    if (!controller)
        return;
    const AlphaImage &stamp = controller->m_cStamp;
    // The box means "off", so it disagrees with the stamp just when its check equals m_bEnabled;
    // only then is it set.
    if (m_pStampOff && m_pStampOff->isChecked() == stamp.m_bEnabled)
        m_pStampOff->setChecked(!stamp.m_bEnabled);
    // Radians become degrees with kPi, and Update turns them back with the same constant, so a
    // pass through the slider is not shifted by two values of pi.
    SetValue(Find<TextSlider>("StampRotate"), stamp.m_fRotation * 180.0f / kPi);
    SetValue(Find<TextSlider>("StampVisibility"), stamp.GetFactor() * 100.0f);

    // The picture is read from the file only when the stamp changed since it was made, so
    // slider drags never touch the disk.
    const bool present = stamp.IsPresent();
    // Three cases call for a new picture: none was made yet, the file name differs, or the pixel
    // serial changed under the same name.
    const bool stale = !m_bPreviewMade || m_sPreviewFile != stamp.GetFileName() ||
                       m_iPreviewSerial != stamp.GetPixelSerial();
    if (stale) {
        // The state is noted whether or not the read below works, so an unreadable file is tried
        // once and not at every refresh.
        m_bPreviewMade = true;
        m_sPreviewFile = stamp.GetFileName();
        m_iPreviewSerial = stamp.GetPixelSerial();
        auto *image = Find<QLabel>("Image");
        auto *name = Find<QLineEdit>("ImageName");
        QPixmap preview;
        if (present) {
            ++m_iPreviewReads;
            const QImage read(stamp.GetFileName());
            if (!read.isNull())
                preview = QPixmap::fromImage(read.scaled(kPreviewSide, kPreviewSide, Qt::IgnoreAspectRatio,
                                                         Qt::FastTransformation));
        }
        if (image)
            image->setPixmap(preview);
        if (name)
            name->setText(present ? QFileInfo(stamp.GetFileName()).baseName() : QString());
    }
    SetEnabled(m_pStampOff, present);
}

// Greys widgets by the tool's type and flags and leaves hiding to RefreshVisibility, which goes
// mainly by the group. Some names appear in both, so such a widget can be used only if the two
// agree.
void BrushProperties::RefreshStates(const Brush &tool)
{
    const int type = tool.m_iType;
    const bool stampOn = StampApplies(tool);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_pStampDrag, m_pScaleJitter, m_pRotateJitter, m_pPositionJitter, m_pStrengthJitter, m_pScaleJitterLabel,
             m_pRotateJitterLabel, m_pPositionJitterLabel, m_pStrengthJitterLabel, m_pFlipX, m_pFlipY,
             m_pOrientToStroke, Find<QWidget>("stamp_label"), Find<QWidget>("StampRotate_label"),
             Find<QWidget>("ImportButton"), m_pStampStore, Find<QWidget>("StampRotate")})
        SetEnabled(widget, stampOn);
    SetEnabled(m_pStretchStamp, tool.m_bDeferredStroke && stampOn);
    for (const char *name : {"StampVisibility_label", "StampVisibility"})
        SetEnabled(Find<QWidget>(name), tool.m_bDeferredStroke);
    for (const char *name : {"Strength", "Strength_label"})
        SetEnabled(Find<QWidget>(name), tool.m_bFlag2);
    for (const char *name : {"Size", "Size_label"})
        SetEnabled(Find<QWidget>(name), type != kSelectObject);
    SetEnabled(Find<QWidget>("AffectAllLayers"), type == kSmooth);
    SetEnabled(Find<QWidget>("PreventOverlap"), type == kSoftBrush);
    // The spacing counts only for a soft brush with "PreventOverlap" on. As Update ends with
    // Refresh, a change of that box reaches the slider at once.
    for (const char *name : {"RadiusPercentage_label", "RadiusPercentage"})
        SetEnabled(Find<QWidget>(name), type == kSoftBrush && tool.m_bSpacedDab);
    for (const char *name : {"BuildupRate_label", "BuildupRate"})
        SetEnabled(Find<QWidget>(name), type == kSoftBrush);
    for (const char *name : {"FloodFromCamera", "Flood", "InvertFunction"})
        SetEnabled(Find<QWidget>(name), type != kMove);
    for (const char *name : {"MinSize", "MinSize_label", "MinStrength", "MinStrength_label"})
        SetEnabled(Find<QWidget>(name), type != kMove && type != kSelectObject && type != kSelectFace);
    for (const char *name : {"StrokeQuality_label", "StrokeQuality"})
        SetEnabled(Find<QWidget>(name), tool.m_bSmoothStroke);
    const bool snapping = Controller() && Controller()->m_bCurveSnapping;
    for (const char *name : {"SnapDistance", "SnapDistance_label"})
        SetEnabled(Find<QWidget>(name), snapping);
    SetEnabled(Find<QWidget>("UpdatePlane"), type == kFlatten);
    for (const char *name : {"Direction_label", "Direction"})
        SetEnabled(Find<QWidget>(name), DirectionApplies(&tool));
}

// Shows or hides widgets by the tool's group. A "transform" tool hides the frames at the end,
// after the single widgets were decided. For other groups that last step brings back the frames
// named "" and "Advanced", which nothing else here shows again; "Falloff", "Stamp", "Stroke" and
// "Pen Pressure" have been set by then, and showing them there would undo it.
void BrushProperties::RefreshVisibility(const Brush &tool)
{
    const QString &group = tool.m_sGroup;
    const bool selection = group == QLatin1String("selection");
    const bool deform = group == QLatin1String("deform");
    SetShown(Find<QWidget>("Falloff"), !selection);
    for (const char *name : {"Stamp", "Stroke", "Pen Pressure"})
        SetShown(Find<QWidget>(name), !selection && !deform);
    SetShown(m_pInvert, !deform);
    for (const char *name : {"Strength", "Strength_label"})
        SetShown(Find<QWidget>(name), !selection);

    const bool sculpting = group == QLatin1String("sculpting");
    for (const char *name : {"BuildupRate_label", "BuildupRate", "AffectAllLayers", "PreventOverlap",
                             "RadiusPercentage", "RadiusPercentage_label", "CurvedStroke", "StrokeQuality",
                             "StrokeQuality_label", "UpdatePlane", "StampDrag", "StretchStamp"})
        SetShown(Find<QWidget>(name), sculpting);
    for (const char *name : {"Direction", "Direction_label"})
        SetShown(Find<QWidget>(name), DirectionApplies(&tool));
    const bool selects = tool.m_iType == kSelectObject || tool.m_iType == kSelectFace;
    for (const char *name : {"SelectionMode_label", "SelectionMode"})
        SetShown(Find<QWidget>(name), selects);
    const bool propPaint = group == QLatin1String("propPaint");
    for (const char *name : {"SmoothValues", "SmoothAndPaint"})
        SetShown(Find<QWidget>(name), propPaint);

    // A transform tool has nothing to set here: the page shows empty.
    if (group == QLatin1String("transform"))
        for (CollapsableFrame *frame : findChildren<CollapsableFrame *>(Qt::FindDirectChildrenOnly))
            frame->hide();
    else
        for (const char *name : {"", "Advanced"})
            for (CollapsableFrame *frame : findChildren<CollapsableFrame *>(Qt::FindDirectChildrenOnly))
                if (frame->objectName() == QLatin1String(name))
                    frame->show();
}

// Reads the whole page back, whichever widget changed. This works because the closing Refresh
// leaves the widgets holding the stored values, so untouched ones write back what was there. The
// brush and the controller are tested separately, as either can be missing.
void BrushProperties::Update()
{
    if (m_bUpdating)
        return;
    Brush *tool = Tool();
    Interface *controller = Controller();
    if (tool) {
        tool->m_bSpacedDab = Checked(Find<QCheckBox>("PreventOverlap"), tool->m_bSpacedDab);
        tool->m_iSpacing = int(ValueOf(Find<TextSlider>("RadiusPercentage"), float(tool->m_iSpacing)));
        // Two negations: the box is the inverse of the field, and the fallback is inverted too, so
        // a missing box gives back the field unchanged.
        tool->m_bSmoothLayer = !Checked(Find<QCheckBox>("AffectAllLayers"), !tool->m_bSmoothLayer);
    }
    if (controller) {
        controller->m_bCurveSnapping = Checked(Find<QCheckBox>("SnapToCurve"), controller->m_bCurveSnapping);
        controller->m_iCurveSnapDistance =
            int(ValueOf(Find<TextSlider>("SnapDistance"), float(controller->m_iCurveSnapDistance)));
    }
    if (tool)
        tool->m_bSmoothStroke = Checked(Find<QCheckBox>("CurvedStroke"), tool->m_bSmoothStroke);
    // The reverse of the formula in RefreshTool: quality 100 gives (101 - 100) / 200 = 0.005 and
    // quality 1 gives 0.5. Without the slider the fallback cancels out to the stored spacing.
    if (controller)
        controller->m_fStrokeSpacing =
            (101.0f - ValueOf(Find<TextSlider>("StrokeQuality"), 101.0f - 200.0f * controller->m_fStrokeSpacing)) /
            200.0f;
    if (tool) {
        tool->m_bOrientToSurface = Checked(Find<QCheckBox>("OrientToSurface"), tool->m_bOrientToSurface);
        // The flatten tool's widget is disabled: its own value stays.
        if (tool->m_iType != kFlatten)
            tool->m_bProjectThrough = Checked(Find<QCheckBox>("ProjectThrough"), tool->m_bProjectThrough);
        // The plane settings are the flatten tool's; other tools never see those widgets' values.
        if (tool->m_iType == kFlatten) {
            tool->m_bPlaneUpdate = Checked(Find<QCheckBox>("UpdatePlane"), tool->m_bPlaneUpdate);
            tool->m_bSurface = Checked(Find<QCheckBox>("WholeStroke"), tool->m_bSurface);
        }
        tool->m_bSmoothValues1 = Checked(Find<QCheckBox>("SmoothValues"), tool->m_bSmoothValues1);
        tool->m_bSmoothValues2 = Checked(Find<QCheckBox>("SmoothAndPaint"), tool->m_bSmoothValues2);
        tool->m_iMinSizePercent = int(ValueOf(Find<TextSlider>("MinSize"), float(tool->m_iMinSizePercent)));
        tool->m_iMinStrengthPercent =
            int(ValueOf(Find<TextSlider>("MinStrength"), float(tool->m_iMinStrengthPercent)));
        tool->m_bInvert = Checked(m_pInvert, tool->m_bInvert);
        const bool shared = !Checked(Find<QCheckBox>("RememberSize"), !tool->m_bSharedSize);
        if (shared != tool->m_bSharedSize) {
            // The tool goes on with the size in effect: one it remembers from an older scene
            // would not fit this one.
            const float size = tool->GetSize();
            tool->m_bSharedSize = shared;
            // With sharing just turned on the brush takes what GetSize gives under the new flag;
            // with sharing turned off it carries on with the size read before the flag changed.
            BrushBounds::SetSize(*tool, shared ? tool->GetSize() : size, BrushBounds::SceneSide(),
                                 BrushBounds::PastMaximum::Widens);
        }
    }

    // A copy is read, changed and stored whole, so the fields this method does not touch, such as
    // the mirror, keep their values.
    BrushPanelSettings settings = PanelHost().GetBrushPanelSettings();
    settings.buildupRate = int(ValueOf(Find<TextSlider>("BuildupRate"), float(settings.buildupRate)));
    if (auto *curve = Find<CurveEditor>("FalloffCurve"))
        curve->m_bSnap = Checked(Find<QCheckBox>("Snap"), curve->m_bSnap);
    settings.stroke.positionJitter = ValueOf(m_pPositionJitter, settings.stroke.positionJitter * 100.0f) * 0.01f;
    settings.stroke.strengthJitter = ValueOf(m_pStrengthJitter, settings.stroke.strengthJitter * 100.0f) * 0.01f;
    settings.stroke.scaleJitter = ValueOf(m_pScaleJitter, settings.stroke.scaleJitter * 100.0f) * 0.01f;
    settings.stroke.rotateJitter = ValueOf(m_pRotateJitter, settings.stroke.rotateJitter * 100.0f) * 0.01f;
    settings.stroke.flipRandomizeX = Checked(m_pFlipX, settings.stroke.flipRandomizeX);
    settings.stroke.flipRandomizeY = Checked(m_pFlipY, settings.stroke.flipRandomizeY);
    settings.stroke.orientToStroke = Checked(m_pOrientToStroke, settings.stroke.orientToStroke);
    PanelHost().SetBrushPanelSettings(settings);

    if (tool) {
        tool->m_bDeferredStroke = Checked(m_pStampDrag, tool->m_bDeferredStroke);
        tool->m_bStretchStamp = Checked(m_pStretchStamp, tool->m_bStretchStamp);
    }
    if (controller) {
        AlphaImage &stamp = controller->m_cStamp;
        // Degrees go back to radians: 90 becomes 90 * 3.1415 / 180 = 1.57075.
        stamp.m_fRotation = ValueOf(Find<TextSlider>("StampRotate"), stamp.m_fRotation * 180.0f / kPi) * kPi / 180.0f;
        stamp.SetFactor(ValueOf(Find<TextSlider>("StampVisibility"), stamp.GetFactor() * 100.0f) / 100.0f);
    }
    if (tool)
        SetEnabled(Find<QCheckBox>("OrientToSurface"), !tool->m_bWindowSpace);
    Refresh();
}

void BrushProperties::OnActive()
{
    Interface *controller = Controller();
    if (m_bUpdating || !controller || !m_pStampOff)
        return;
    controller->m_cStamp.m_bEnabled = !m_pStampOff->isChecked();
    Log("Stamp %s\n", controller->m_cStamp.m_bEnabled ? "activated" : "deactivated");
    Interface::Redraw();
}

void BrushProperties::OnSizeReset()
{
    if (Brush *tool = Tool()) {
        BrushBounds::NarrowSize(*tool, BrushBounds::SceneSide());
        Refresh();
    }
}

void BrushProperties::OnStrengthReset()
{
    if (Brush *tool = Tool()) {
        // For a brush whose strength is a share, a message explains why the end does not move; its
        // number is in the displayed unit, with four digits.
        if (!tool->StrengthIsALength())
            General::Shell().SetStatusMessage(
                tr("%1 reads its strength as a share of the slider's end (%2): the end stays.")
                    .arg(tool->m_sName)
                    .arg(double(tool->m_fStrengthMaximum * Scene::LinearUnitScale()), 0, 'g', 4),
                0);
        BrushBounds::NarrowStrength(*tool, BrushBounds::SceneSide());
        Refresh();
    }
}

// `end` comes in the displayed unit: with a scale of 10 an end of 25 is stored as 2.5.
void BrushProperties::OnSizeWidened(float end)
{
    if (Brush *tool = Tool()) {
        // The maximum is held within the tool's bounds as the value is set again through them.
        tool->m_fSizeMaximum = end / Scene::LinearUnitScale();
        // The size is set again with Stops, since the end was just given and leads here;
        // SetBrushSize, where the value leads, uses Widens.
        BrushBounds::SetSize(*tool, tool->GetSize(), BrushBounds::SceneSide(), BrushBounds::PastMaximum::Stops);
        Refresh();
    }
}

void BrushProperties::OnStrengthWidened(float end)
{
    Brush *tool = Tool();
    // A share tool's end is never narrowed: its strokes divide by it.
    if (!tool || !tool->StrengthIsALength())
        return;
    tool->m_fStrengthMaximum = end / Scene::LinearUnitScale();
    BrushBounds::SetStrength(*tool, tool->GetStrength(), BrushBounds::SceneSide(), BrushBounds::PastMaximum::Stops);
    Refresh();
}

// Works out the size or strength one step up or down, in the displayed unit, and stores nothing:
// the caller has to set the result. Without a brush the row's present value comes back, or 0 if
// there is no row.
float BrushProperties::SteppedValue(bool size, bool up)
{
    const float unit = Scene::LinearUnitScale();
    const Brush *tool = Tool();
    if (!tool) {
        const TextSlider *row = Find<TextSlider>(size ? "Size" : "Strength");
        return row ? row->GetValue() : 0.0f;
    }
    const float stepped = size ? BrushBounds::Step(tool->GetSize(), tool->m_fSetting1, tool->m_fSizeMaximum, up)
                               : BrushBounds::Step(tool->GetStrength(), tool->m_fSetting2, tool->m_fStrengthMaximum, up);
    return stepped * unit;
}

void BrushProperties::OnFlood()
{
    if (Interface *controller = Controller())
        controller->Flood(false);
}

void BrushProperties::OnFloodFromCamera()
{
    if (Interface *controller = Controller())
        controller->Flood(true);
}

// The brush's curve is not changed: the editor is handed it again and starts over from its points.
void BrushProperties::ResetFalloff()
{
    Brush *tool = Tool();
    auto *curve = Find<CurveEditor>("FalloffCurve");
    if (tool && curve)
        curve->SetCurve(&tool->m_falloff);
}

void BrushProperties::KeepFalloff()
{
    Brush *tool = Tool();
    if (!tool)
        return;
    // A copy is kept, so later edits of the brush's falloff do not reach it; the list owns it from
    // here on.
    auto copy = std::make_unique<General::NURBSCurve>(3);
    *copy = tool->m_falloff;
    Brush::Falloffs().push_back(std::move(copy));
    RepaintTrayItems(QStringLiteral("Falloff"));
}

// The reverse of the entry worked out in Refresh. Entry 5 is local, becomes 2 and gives count 1
// with the axis (0, 1, 0); entry 7 gives count -1 and, like entry 0, a zero axis. The local test
// must come before 3 is taken off.
void BrushProperties::UpdateMirror(int index)
{
    BrushPanelSettings settings = PanelHost().GetBrushPanelSettings();
    settings.mirrorLocal = index >= 4 && index <= 6;
    if (settings.mirrorLocal)
        index -= 3;
    settings.stroke.mirrorCount = index == 0 ? 0 : index == 7 ? -1 : 1;
    settings.stroke.mirrorAxis = index == 1   ? General::Vector(1, 0, 0)
                          : index == 2 ? General::Vector(0, 1, 0)
                          : index == 3 ? General::Vector(0, 0, 1)
                                       : General::Vector(0, 0, 0);
    PanelHost().SetBrushPanelSettings(settings);
}

void BrushProperties::UpdateSelection(int index)
{
    const Brush *tool = Tool();
    if (!tool || (tool->m_iType != kSelectFace && tool->m_iType != kSelectObject))
        return;
    BrushPanelSettings settings = PanelHost().GetBrushPanelSettings();
    (tool->m_iType == kSelectFace ? settings.stroke.selectionMode : settings.stroke.objectSelectionMode) = index;
    PanelHost().SetBrushPanelSettings(settings);
}

// Takes an entry of the list that Refresh built. For a move tool entry 3 is looked up and stores
// 11; an entry outside 0 to 4 leaves its direction alone.
void BrushProperties::UpdateDir(int index)
{
    Brush *tool = Tool();
    if (!tool)
        return;
    if (tool->m_iType != kMove)
        tool->m_iDirection = index;
    else if (index >= 0 && index < 5)
        tool->m_iDirection = kMoveDirections[index];
}

void BrushProperties::UpdateOperation(int index)
{
    // The order is that of the entries `index` counts: 3 makes the brush a kMove. An index outside
    // 0 to 6 changes nothing.
    static constexpr int kTypes[] = {kSoftBrush,  kHardBrush,   kSmooth,        kMove,
                                     kSelectFace, kPaintFreeze, kPaintLayerMask};
    Brush *tool = Tool();
    if (tool && index >= 0 && index < 7)
        tool->m_iType = kTypes[index];
}

void BrushProperties::OnImport()
{
    Interface *controller = Controller();
    if (!controller)
        return;
    QString folder = TrayServices::Get().GetImageFolder(QStringLiteral("Stamp"));
    const QString file = ChooseImageFile(this, folder);
    if (file.isEmpty())
        return;
    controller->m_cStamp.Load(file);
    if (Brush *tool = controller->m_pCurrentTool)
        tool->m_sStampFile = file;
    // Reached only when a file was chosen, so a cancelled dialog keeps the remembered folder.
    TrayServices::Get().SetImageFolder(QStringLiteral("Stamp"), folder);
    Refresh();
}

void BrushProperties::SetTopology()
{
    Scene *scene = Scene::GetCurrent();
    const int count = scene ? CountTopologicalAxes(*scene) : 0;
    Log("%d topological axes found.\n", count);
    General::Shell().SetStatusMessage(count > 0 ? tr("Topological axis found.") : tr("No topological axis found."), 0);
}

void BrushProperties::MakeSymmetrical()
{
    // Never offered: reaching it is a fault of the caller.
    TV_ASSERT(false);
}

void BrushProperties::DeleteCP()
{
    if (auto *curve = Find<CurveEditor>("FalloffCurve"))
        curve->DeleteSelectedPoint();
}

// Takes a value in the displayed unit. The flag test keeps values that RefreshTool puts into the
// slider from being stored back.
void BrushProperties::SetBrushSize(float value)
{
    Brush *tool = Tool();
    if (m_bUpdating || !tool)
        return;
    const bool widened = BrushBounds::SetSize(*tool, value / Scene::LinearUnitScale(), BrushBounds::SceneSide(),
                                              BrushBounds::PastMaximum::Widens);
    // Only a moved end changes the slider's range and needs the full Refresh, so an ordinary drag
    // step is spared it. RefreshTool logs the sliders as well, hence the separate call in the
    // other case.
    if (widened)
        Refresh();
    else
        LogSliders();
    Controller()->UpdateBrushCursor(0);
}

void BrushProperties::SetBrushStrength(float value)
{
    Brush *tool = Tool();
    if (m_bUpdating || !tool)
        return;
    BrushBounds::SetStrength(*tool, value / Scene::LinearUnitScale(), BrushBounds::SceneSide(),
                             BrushBounds::PastMaximum::Widens);
    Controller()->UpdateBrushCursor(0);
    Refresh();
}

void BrushProperties::LogSliders() const
{
    if (!InteractionHost().TestSwitch())
        return;
    QString line = QStringLiteral("Brush page:");
    for (const char *name : {"Size", "Strength"})
        if (const TextSlider *row = Find<TextSlider>(name))
            line += row->TestDescription(QLatin1String(name));
    Log("%s\n", line.toLocal8Bit().constData());
}

void BrushProperties::BrushChangeStart()
{
    if (Interface *controller = Controller())
        controller->RunCommand("Change brush");
}

void BrushProperties::BrushChangeEnd()
{
    if (Interface *controller = Controller())
        controller->m_cEventHandler.DeactivateHandlers(false);
}

// Turns a mouse press on one of the two store widgets into a tray menu, for the stamp or for the
// falloff. Other events go on to PropertyList.
bool BrushProperties::eventFilter(QObject *watched, QEvent *event)
{
    const bool stampStore = watched == m_pStampStore;
    if ((stampStore || watched == m_pFalloffStore) && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        Interface *controller = Controller();
        PropertiesDialog *owner = GetOwner();
        if (owner && controller && stampStore && controller->m_cStamp.IsPresent()) {
            // The stamp's record: its name is the stamp file.
            General::Node record(controller->m_cStamp.GetFileName());
            // The record is a local, so the pointer given here holds only until ShowMenu returns.
            owner->ShowMenu(at, QStringLiteral("Stamp"), &record, true);
        } else if (owner && !stampStore && Tool()) {
            owner->ShowMenu(at, QStringLiteral("Falloff"), &Tool()->m_falloff, true);
        }
        // The press is swallowed even when no menu opened, so the widget itself never acts on it.
        return true;
    }
    return PropertyList::eventFilter(watched, event);
}

}  // namespace GUI
