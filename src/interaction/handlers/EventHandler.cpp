#include "interaction/handlers/EventHandler.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/Commands.h"
#include "interaction/handlers/Function.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <cstring>
#include <vector>

namespace {

std::vector<Object *> SceneObjects(Scene &scene)
{
    std::vector<Object *> objects;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        objects.push_back(object);
    return objects;
}

}  // namespace

EventHandler::EventHandler(Interface &owner) : m_rOwner(owner) { InstallDefaultBodies(); }

EventHandler::~EventHandler()
{
    // Keys held as the window goes: their levels go back to the drive, of objects still there.
    Scene *scene = Scene::GetCurrent();
    for (auto &held : m_mHeld)
        held.second->KeepOnly(scene ? SceneObjects(*scene) : std::vector<Object *>{});
}

Function *EventHandler::OnUserEvent(int event, const char *name)
{
    if (m_pCurrentTool) {
        // The tool owns the mouse until its handler goes; no body runs meanwhile.
        if (event == eventMouseMove) {
            m_pCurrentTool->OnMove(m_rOwner.m_fMouseX, m_rOwner.m_fMouseY);
        } else if (event == eventDeactivate) {
            Function *tool = m_pCurrentTool;
            m_pCurrentTool = nullptr;
            tool->OnEnd(m_rOwner.m_fMouseX, m_rOwner.m_fMouseY);
            m_rOwner.ToolEnded(tool);
            if (name)
                ReleaseHeld(name, nullptr);
        }
        return nullptr;
    }
    if (event == eventRegister) {
        Register();
        return nullptr;
    }
    if (!name)
        return nullptr;
    const auto entry = m_mBodies.find(name);
    if (entry == m_mBodies.end() || !entry->second.body)
        return nullptr;
    // Copied: a body may install or remove bodies, this one too.
    const Entry called = entry->second;
    const bool continuing = event == eventMouseMove || event == eventRepeat;
    if (continuing)
        return called.body(event);
    // A command can run for seconds (a subdivision to millions of faces, levels read back
    // from the drive): the cursor shows the program busy until the body returns.
    const General::BusyScope busy;
    Scene *scene = Scene::GetCurrent();
    const bool acts = event == eventActivate     ? called.acts != Acts::kOnRelease
                      : event == eventDeactivate ? called.acts != Acts::kOnPress
                                                 : true;
    if (called.reach == Reach::kShownOnly || !scene || !acts)
        return called.body(event);
    // The one gate of the commands: levels on the hard drive come back whole for the body and
    // go back after it, on the objects the scene holds then. A body that acts at either end of
    // a key is one command from the press to the release: the levels come back once, at the
    // press, and go back at the release. An object whose level files the drive lost keeps
    // its other levels parked and is worked on as shown, as a stroke works on it: the rest of
    // the scene is not held hostage to it. What needs that object's levels whole (a level
    // step, a subdivision, a delete, a save) holds its own gate and refuses it alone.
    if (event == eventDeactivate && m_mHeld.contains(name))
        return ReleaseHeld(name, called.body(event));
    std::vector<Object *> reached = SceneObjects(*scene);
    if (called.needs)
        std::erase_if(reached, [&](const Object *object) { return !called.needs(*object); });
    auto whole = std::make_unique<LevelsInMemory>(reached);
    whole->CheckWhole();  // tells the status line of an object left parked
    Function *tool = called.body(event);
    if (event == eventActivate && called.acts == Acts::kOnPressAndRelease && whole->Moved()) {
        m_mHeld[name] = std::move(whole);
        return tool;
    }
    ParkAgain(std::move(whole));
    return tool;
}

Function *EventHandler::ReleaseHeld(const char *name, Function *tool)
{
    auto entry = m_mHeld.find(name);
    if (entry == m_mHeld.end())
        return tool;
    std::unique_ptr<LevelsInMemory> whole = std::move(entry->second);
    m_mHeld.erase(entry);
    ParkAgain(std::move(whole));
    return tool;
}

void EventHandler::ParkAgain(std::unique_ptr<LevelsInMemory> whole)
{
    const bool moved = whole->Moved();
    // Objects the command deleted are not parked again.
    if (Scene *now = Scene::GetCurrent())
        whole->KeepOnly(SceneObjects(*now));
    else
        whole->KeepOnly({});
    whole.reset();
    if (!moved)
        return;
    // The body showed the scene with its levels read back, and the parking ran the event
    // loop on its way: the view, the panels and the pick under the mouse (the status line)
    // show the scene as it stands now.
    Interface::Redraw();
    InteractionHost().RefreshObjectList();
    InteractionHost().RefreshLayers();
    m_rOwner.Repick();
}

void EventHandler::ActivateHandler(Handler *handler)
{
    if (!handler || handler->m_iKey == 0)
        return;
    // With the "test" switch, which chord reached which handler: scripts that drive the
    // program with real input read it from the log.
    if (InteractionHost().TestSwitch())
        Log("Handler %s (0x%x)\n", handler->m_sID, handler->m_iKey);
    m_rOwner.m_fActivationX = m_rOwner.m_fMouseX;
    m_rOwner.m_fActivationY = m_rOwner.m_fMouseY;
    // Clears any text the previous command left.
    General::Shell().SetStatusMessage(QString(), 0);
    m_pCurrentTool = OnUserEvent(eventActivate, handler->m_sID);
    if (m_pCurrentTool)
        m_pCurrentTool->OnBegin(m_rOwner.m_fMouseX, m_rOwner.m_fMouseY);
    if (handler->m_bSticky)
        m_pStickyHandler = handler;
    else
        m_pActiveHandler = handler;
}

void EventHandler::DeactivateHandlers(bool alsoSticky)
{
    if (m_pActiveHandler) {
        Handler *handler = m_pActiveHandler;
        m_pActiveHandler = nullptr;
        if (OnUserEvent(eventDeactivate, handler->m_sID) != nullptr)
            AssertFailed("EventHandler", 89, "OnUserEvent( eventDeactivate, m_pActiveHandler->m_sID ) == 0", nullptr);
    }
    if (alsoSticky && m_pStickyHandler) {
        Handler *handler = m_pStickyHandler;
        m_pStickyHandler = nullptr;
        if (OnUserEvent(eventDeactivate, handler->m_sID) != nullptr)
            AssertFailed("EventHandler", 94, "OnUserEvent( eventDeactivate, m_pStickyHandler->m_sID ) == 0", nullptr);
    }
}

void EventHandler::ActivateByCode(uint32_t code) { ActivateHandler(FindHandlerByKey(code)); }

Handler *EventHandler::FindHandlerByKey(uint32_t code)
{
    for (unsigned i = 0; i < m_aHandlers.GetItemCount(); ++i)
        if (m_aHandlers[i].m_iKey == code)
            return &m_aHandlers[i];
    return nullptr;
}

Handler *EventHandler::FindHandlerByName(const char *name)
{
    if (!name)
        return nullptr;
    for (unsigned i = 0; i < m_aHandlers.GetItemCount(); ++i)
        if (std::strcmp(m_aHandlers[i].m_sID, name) == 0)
            return &m_aHandlers[i];
    return nullptr;
}

void EventHandler::SetBody(const char *name, Body body, Reach reach, Acts acts)
{
    if (body)
        m_mBodies[name] = {std::move(body), reach == Reach::kInstalling ? m_eInstalling : reach, acts, {}};
    else
        m_mBodies.erase(name);
}

void EventHandler::SetBody(const char *name, Body body, Needs needs, Acts acts)
{
    m_mBodies[name] = {std::move(body), Reach::kWholeLevels, acts, std::move(needs)};
}

void EventHandler::InstallDefaultBodies()
{
    // Tool slots: a tap switches the tool, holding the key switches it only while held. Like
    // the view, the camera, tools and strokes, they act on what is shown: the levels stay
    // where they are.
    static const char *const kToolSlots[] = {"Tool slot 1", "Tool slot 2", "Tool slot 3",
                                             "Tool slot 4", "Tool slot 5", "Tool slot 6",
                                             "Tool slot 7", "Tool slot 8", "Tool slot 9"};
    for (int slot = 1; slot <= 9; ++slot) {
        SetBody(
            kToolSlots[slot - 1],
            [slot](int event) -> Function * {
                const QString tray = QStringLiteral("My Tools");
                if (event == eventActivate || event == eventMenuCommand)
                    Commands::PickTraySlot(tray, slot);
                if (event == eventRepeat)
                    InteractionHost().MarkTraySelectionTemporary(tray);
                if (event == eventDeactivate || event == eventMenuCommand)
                    InteractionHost().RestoreTraySelection(tray);
                return nullptr;
            },
            Reach::kShownOnly);
    }
    Commands::InstallObjectCommands(*this, m_rOwner);
    {
        const ShownOnly shown(*this);
        Commands::InstallViewToggleCommands(*this, m_rOwner);
        Commands::InstallCameraCommands(*this, m_rOwner);
    }
    // Selection growth, symmetry and the rebuilds reach the levels whole; the mirror, the
    // focus, undo and redo are installed as reaching what is shown.
    Commands::InstallSymmetryCommands(*this, m_rOwner);
    const ShownOnly shown(*this);
    Commands::InstallCurveCommands(*this);
    Commands::InstallManipulatorCommands(*this, m_rOwner);
    Commands::InstallBrushCommands(*this, m_rOwner);
}
