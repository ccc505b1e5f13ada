#include "app/services/AppCommandHandlers.h"

#include "app/window/Tevrin.h"
#include "interaction/Interface.h"

void AppCommandHandlers::Activate(const QString &name) { Run(name, eventMenuCommand); }

void AppCommandHandlers::ActivateOption(const QString &name) { Run(name, eventMenuOption); }

void AppCommandHandlers::Run(const QString &name, int event)
{
    Interface *controller = Interface::Get();
    if (!controller || m_rWindow.IsBusy() || m_rWindow.IsQuitting())
        return;
    // A menu entry, a list or a page acts on what the person looks at there: the object the
    // pointer last crossed in the view is no longer "under it" (the pointer is on the menu).
    controller->m_cHit = PickHit();
    const QByteArray id = name.toLatin1();
    controller->m_cEventHandler.OnUserEvent(event, id.constData());
}
