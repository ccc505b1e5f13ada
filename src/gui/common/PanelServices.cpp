/*
 * Reads and writes the stencil settings straight in the controller's stencil; without a
 * controller, reading gives default settings and writing does nothing.
 */
#include "gui/common/PanelServices.h"

#include "interaction/Interface.h"

namespace GUI {

StencilSettings PanelServices::Quiet::GetStencilSettings() const
{
    const Interface *controller = Interface::Get();
    return controller ? controller->m_cStencil.m_cSettings : StencilSettings();
}

void PanelServices::Quiet::SetStencilSettings(const StencilSettings &settings)
{
    if (Interface *controller = Interface::Get())
        controller->m_cStencil.m_cSettings = settings;
}

}  // namespace GUI
