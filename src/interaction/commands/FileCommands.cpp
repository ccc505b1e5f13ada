// The file, map and window commands: each forwards to the controller's file functions or
// to the main window, on activation by key or menu only.
#include "interaction/commands/Commands.h"

#include "interaction/Interface.h"
#include "interaction/files/FileServices.h"
#include "interaction/handlers/EventHandler.h"

#include <functional>

namespace Commands {

void InstallFileCommands(EventHandler &handlers, Interface &controller)
{
    Interface *c = &controller;
    // Each writer reads back the levels it writes itself, and an open or a new scene replaces
    // them: an object whose level files the drive lost stops none of these for the rest. An
    // import onto an object's levels needs them whole. The bake and displacement windows
    // only open: a bake reads back the levels when it runs, and a displacement works on the
    // shown level.
    constexpr auto kOwn = EventHandler::Reach::kShownOnly, kWhole = EventHandler::Reach::kInstalling;
    const struct {
        const char *name;
        std::function<void()> call;
        EventHandler::Reach reach;
    } commands[] = {
        {"Open", [c] { c->OpenFile(false, QString(), 0); }, kOwn},
        {"Save scene", [c] { c->SaveScene(false); }, kOwn},
        {"Save scene as", [c] { c->SaveScene(true); }, kOwn},
        {"Import", [c] { c->OpenFile(true, QString(), 0); }, kOwn},
        {"Import as layer", [c] { c->OpenFile(true, QString(), 1); }, kWhole},
        {"Import UV", [c] { c->OpenFile(true, QString(), 2); }, kWhole},
        {"Export faces", [c] { c->Export(false); }, kOwn},
        {"Export levels", [c] { c->Export(true); }, kOwn},
        {"New scene", [c] { c->NewScene(); }, kOwn},
        {"Texture bake", [] { FileHost().ShowTextureBake(); }, kOwn},
        {"Mesh displace", [] { FileHost().ShowMeshDisplace(); }, kOwn},
        {"Full screen", [] { FileHost().ToggleFullScreen(); }, kOwn},
        {"Quit", [] { FileHost().Quit(); }, kOwn},
    };
    for (const auto &command : commands)
        handlers.SetBody(
            command.name,
            [call = command.call](int event) -> Function * {
                if (event == eventActivate || event == eventMenuCommand)
                    call();
                return nullptr;
            },
            command.reach, EventHandler::Acts::kOnPress);
}

}  // namespace Commands
