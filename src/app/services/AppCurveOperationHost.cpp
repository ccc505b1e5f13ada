#include "app/services/AppCurveOperationHost.h"

#include "app/services/CurveEditing.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/OptionDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "operations/Operation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/picking/Picker.h"

#include <QApplication>

void AppCurveOperationHost::EndCurveEditing() { m_rEditing.End(); }

void AppCurveOperationHost::StartCurveEditing(General::NURBSCurve *curve) { m_rEditing.Start(curve); }

void AppCurveOperationHost::Redraw() { Interface::Redraw(); }

void AppCurveOperationHost::RefreshSceneInformation() { GUI::SceneInfoDialog::RefreshAll(); }

void AppCurveOperationHost::ShowCurveProperties()
{
    Scene *scene = Scene::GetCurrent();
    if (GUI::PropertiesDialog *first = GUI::PropertiesDialog::First())
        first->ShowNode(QStringLiteral("Curve"), scene ? scene->m_pCurrentCurve : nullptr);
}

QString AppCurveOperationHost::CannotFollowCurve() const
{
    const Interface *controller = Interface::Get();
    const Brush *tool = controller ? controller->m_pCurrentTool : nullptr;
    // Every stamp of a curve feeds one stroke, and Move drags what its first sample grabbed.
    if (tool && tool->m_iType == Operations::kMove)
        return QStringLiteral("Move cannot follow a curve: pick another tool for Stroke On Curve.");
    return {};
}

bool AppCurveOperationHost::RunDrawOnCurveDialog(DrawOptions &options)
{
    GUI::DrawOnCurveOptions dialog(QApplication::activeWindow());
    if (!GUI::Modals().Run(dialog))
        return false;
    options.stamps = dialog.m_iStamps;
    options.equalSpacing = dialog.m_bEqualSpacing;
    return true;
}

void AppCurveOperationHost::BeginCurveStroke(bool)
{
    Interface *controller = Interface::Get();
    if (!controller)
        return;
    // The stamps are samples of one stroke: no repaint between them, one at the end.
    m_fSavedPressure = controller->m_fPressure;
    m_bSavedRedraw = controller->m_bRedrawDuringAction;
    controller->m_bRedrawDuringAction = false;
    m_bStroking = true;
}

void AppCurveOperationHost::Stamp(General::NURBSCurve &curve, const General::Vector &point, float pressure)
{
    Interface *controller = Interface::Get();
    if (!controller || !m_bStroking)
        return;
    // Curves are drawn over the view: the curve's screen matrix gives the view pixel to pick.
    const General::Vector screen = curve.GetTransform().Transform(point, 1.0f);
    Picker picker;
    InteractionHost().PickInto(picker, screen.x, screen.y);
    controller->m_fPressure = pressure;
    // Until a stamp met the mesh no brush operation runs: the first that does begins the stroke.
    controller->ProcessStroke(picker, controller->GetBrushOperation() == nullptr, 0);
}

bool AppCurveOperationHost::FinishCurveStroke()
{
    Interface *controller = Interface::Get();
    // A brush operation runs once a stamp met a surface it may act on.
    if (!controller || !controller->GetBrushOperation())
        return false;
    controller->FinishOperation();
    return true;
}

void AppCurveOperationHost::EndCurveStroke()
{
    Interface *controller = Interface::Get();
    if (!controller || !m_bStroking)
        return;
    controller->m_fPressure = m_fSavedPressure;
    controller->m_bRedrawDuringAction = m_bSavedRedraw;
    // A curve that met no mesh says so itself; no later stroke's end repeats it.
    controller->m_bStrokeAwaitsMesh = false;
    m_bStroking = false;
    Interface::Redraw();
}
