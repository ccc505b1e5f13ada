/*
 * Passes the choices made in the trays on to the controller and reads back which stamp and stencil
 * are on. No state is kept here: every function that needs the controller looks it up anew on each
 * call. Picking a falloff does the most, comparing the current tool's setting before and after the
 * controller has acted to decide which message to show.
 */
#include "interaction/TrayTargets.h"

#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "scene/Brush.h"

#include <QCoreApplication>

namespace TrayTargets {

void ApplyTool(Brush *tool)
{
    Interface *controller = Interface::Get();
    if (!tool || !controller)
        return;
    // The button pressed has marked itself already.
    controller->ApplyTrayItem(tool, false);
    Interface::Redraw();
}

QString FalloffName(int index) { return QCoreApplication::translate("Interface", "Falloff %1").arg(index + 1); }

void SelectFalloff(int index)
{
    Interface *controller = Interface::Get();
    if (!controller)
        return;
    const Brush *tool = controller->m_pCurrentTool;
    // Has to be read before SelectFalloff, because afterwards a fresh pick and a repeated one look
    // the same. With setting 2, picking index 2 counts as already picked. Picking index 4 counts
    // as picked if the setting then reads 4, and otherwise as a falloff that does not exist.
    const bool already = tool && tool->m_iFinalSetting == index;
    controller->SelectFalloff(index);
    Interface::Redraw();
    // A tool just picked marks its own falloff: its words stay.
    if (controller->m_bMarkingTrays)
        return;
    const auto say = [](const char *text) { return QCoreApplication::translate("Interface", text); };
    if (!tool)
        General::Shell().SetStatusMessage(say("No falloff picked: no tool is current."), 1);
    else if (already)
        General::Shell().SetStatusMessage(
            say("%1 is already picked for %2.").arg(FalloffName(index), tool->m_sName), 0);
    else if (tool->m_iFinalSetting == index)
        General::Shell().SetStatusMessage(say("%1 picked for %2.").arg(FalloffName(index), tool->m_sName), 0);
    else
        General::Shell().SetStatusMessage(say("No falloff picked: there is no %1.").arg(FalloffName(index)), 1);
}

void SetStamp(const QString &file)
{
    if (Interface *controller = Interface::Get()) {
        controller->SetStamp(file);
        Interface::Redraw();
    }
}

void SetStencil(const QString &file)
{
    if (Interface *controller = Interface::Get())
        controller->SetStencil(file);
}

QString CurrentStamp()
{
    const Interface *controller = Interface::Get();
    // The condition covers both tests, so the file name is read only when there is a controller
    // and its stamp is on.
    return controller && controller->m_cStamp.m_bEnabled ? controller->m_cStamp.GetFileName() : QString();
}

QString CurrentStencil()
{
    const Interface *controller = Interface::Get();
    return controller && controller->m_cStencil.m_bState ? controller->m_cStencil.m_cPlacement.m_sFileName : QString();
}

}  // namespace TrayTargets
