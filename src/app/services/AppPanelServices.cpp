/*
 * Connects the scene panels to the curve edit, the brush preferences and the stencil. Reads build
 * a fresh settings value from the stored fields, and writes copy a whole value back, so a panel
 * has to read, change and write the full set. Mirror values take a detour through
 * AppViewCommandHost, and stencil values are written to the controller as well as to the
 * preferences. Without preferences the brush calls fall back to defaults or do nothing, while the
 * stencil calls carry on with the controller alone.
 */
#include "app/services/AppPanelServices.h"

#include "app/services/AppViewCommandHost.h"
#include "app/services/CurveEditing.h"
#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"
#include "interaction/Interface.h"
#include "viewport/view/SceneView.h"

General::Color AppPanelServices::GetObjectListColor() const
{
    return Preferences::InForce(m_rWindow.GetPreferences()).ObjectListBg;
}

bool AppPanelServices::IsCurveEditingOn() const
{
    const SceneView *view = m_rWindow.GetView();
    return view && view->m_cToggles.m_bShowCurves;
}

General::NURBSCurve *AppPanelServices::GetEditedCurve() const
{
    const CurveEdit *edit = m_rEditing.Get();
    return edit ? edit->GetCurve() : nullptr;
}

// The running edit ends in either case, so a null curve simply leaves nothing being edited.
void AppPanelServices::EditCurve(General::NURBSCurve *curve)
{
    m_rEditing.End();
    if (curve)
        m_rEditing.Start(curve);
}

GUI::BrushPanelSettings AppPanelServices::GetBrushPanelSettings() const
{
    const Preferences *p = Preferences::Get();
    if (!p)
        return GUI::BrushPanelSettings();
    GUI::BrushPanelSettings settings;
    // The stroke part comes from the same call that serves the controller, so the panel shows the
    // values strokes are made with.
    settings.stroke = InteractionServices::Get().GetStrokePreferences();
    settings.mirrorLocal = p->MirrorLocal;
    settings.buildupRate = p->BuildupRate;
    return settings;
}

void AppPanelServices::SetBrushPanelSettings(const GUI::BrushPanelSettings &settings)
{
    Preferences *p = Preferences::Get();
    if (!p)
        return;
    const StrokePreferences &stroke = settings.stroke;
    // The mirror plane goes where the symmetry command puts it, so strokes and picks agree.
    AppViewCommandHost().SetMirror(stroke.mirrorCount, stroke.mirrorAxis);
    // SetMirror leaves the local flag alone, so it is stored here along with the rest.
    p->MirrorLocal = settings.mirrorLocal;
    p->ScaleJitter = stroke.scaleJitter;
    p->RotateJitter = stroke.rotateJitter;
    p->PositionJitter = stroke.positionJitter;
    p->StrengthJitter = stroke.strengthJitter;
    p->FlipRandomizeX = stroke.flipRandomizeX;
    p->FlipRandomizeY = stroke.flipRandomizeY;
    p->OrientToStroke = stroke.orientToStroke;
    p->BuildupRate = settings.buildupRate;
    p->SelectionMode = stroke.selectionMode;
    p->SelectionOption = stroke.objectSelectionMode;
}

namespace {

// Each stencil preference with the stencil setting it stands for; `copy` runs on each pair.
template <class Prefs, class Settings, class Copy>
void StencilPairs(Prefs &p, Settings &settings, Copy copy)
{
    // Both directions run through this one list, so a new stencil setting needs only one more line
    // here. The side being read is const in each caller, which makes a copy in the wrong direction
    // fail to compile.
    copy(p.StencilInvert, settings.invert);
    copy(p.StencilVisibility, settings.visibility);
    copy(p.StencilMultiplier, settings.multiplier);
    copy(p.StencilOffset, settings.offset);
    copy(p.StencilFlipHorizontal, settings.flipHorizontal);
    copy(p.StencilFlipVertical, settings.flipVertical);
    copy(p.StencilHideWhenSculpt, settings.hideWhenSculpt);
}

}  // namespace

StencilSettings AppPanelServices::GetStencilSettings() const
{
    const Preferences *p = m_rWindow.GetPreferences();
    if (!p) {
        // The controller's stencil also receives each set value, so it can answer here; with no
        // controller either, the defaults do.
        const Interface *controller = Interface::Get();
        return controller ? controller->m_cStencil.m_cSettings : StencilSettings();
    }
    StencilSettings settings;
    StencilPairs(*p, settings, [](const auto &stored, auto &setting) { setting = stored; });
    return settings;
}

void AppPanelServices::SetStencilSettings(const StencilSettings &settings)
{
    if (Preferences *p = m_rWindow.GetPreferences())
        StencilPairs(*p, settings, [](auto &stored, const auto &setting) { stored = setting; });
    if (Interface *controller = Interface::Get())
        controller->m_cStencil.m_cSettings = settings;
}
