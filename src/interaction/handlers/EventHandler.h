#pragma once
// The table of named handlers and the dispatcher between input and command bodies.
// Key input activates the handler bound to the held chord; a body either acts at once
// or returns a tool that then takes the mouse until the handler is released.

#include "foundation/Containers.h"
#include "interaction/handlers/Handler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class Function;
class Interface;
class LevelsInMemory;
class Object;

class EventHandler {
public:
    // A command body: answers the events it cares about; returns a tool only for
    // eventActivate of a tool handler, else null.
    using Body = std::function<Function *(int event)>;

    explicit EventHandler(Interface &owner);
    ~EventHandler();
    EventHandler(const EventHandler &) = delete;
    EventHandler &operator=(const EventHandler &) = delete;

    // Routes one event. While a tool is current it takes moves and the release and
    // swallows everything else; eventRegister fills and sorts the table.
    Function *OnUserEvent(int event, const char *name);

    // Runs the body with eventActivate, keeps a returned tool and starts it, and holds the
    // record as the sticky or the active handler. Nothing for null or a record with code 0.
    void ActivateHandler(Handler *handler);
    // Releases the active handler and, with alsoSticky, the sticky one.
    void DeactivateHandlers(bool alsoSticky);
    void ActivateByCode(uint32_t code);

    // The first record in table order with that code (names sorted: the first name wins a tie).
    Handler *FindHandlerByKey(uint32_t code);
    Handler *FindHandlerByName(const char *name);

    // What a body reaches. Every command reaches the objects' levels whole unless it is
    // installed as acting only on what is shown (the view, the camera, tools and strokes,
    // and the commands on the shown faces of the active level: the faces on the drive are
    // never shown): levels on the hard drive are read back for the command, once from a
    // key's press to its release, and parked again after it. Commands that change one
    // object's levels read back that object's alone, through the object's own calls, and
    // undo and redo read back the objects their records number whole.
    enum class Reach { kInstalling, kWholeLevels, kShownOnly };
    // Which objects' levels a body reaches beyond what is shown, asked each time it acts (a
    // command that drops every selection reaches the faces on the drive only where one of
    // them keeps a selection).
    using Needs = std::function<bool(const Object &)>;

    // When a body acts: at a key's press, at its release, or at either (a menu run is both).
    // A body that reaches the levels whole reads them back only when it acts: a quick key's
    // release then comes while the program is idle, not while it reads the levels back at
    // the press (the busy window passes no input on).
    enum class Acts { kOnPressAndRelease, kOnPress, kOnRelease };

    // Installs (or with an empty body removes) the body of a named handler; the command
    // layers fill in theirs as they are built. kInstalling takes the reach of the group
    // being installed (whole levels unless a ShownOnly scope says otherwise).
    void SetBody(const char *name, Body body, Reach reach = Reach::kInstalling, Acts acts = Acts::kOnPressAndRelease);
    // Installs a body that reaches the levels of the objects `needs` picks.
    void SetBody(const char *name, Body body, Needs needs, Acts acts);

    // While it lives, bodies installed reach only what is shown.
    class ShownOnly {
    public:
        explicit ShownOnly(EventHandler &handlers) : m_rHandlers(handlers) { m_rHandlers.m_eInstalling = Reach::kShownOnly; }
        ~ShownOnly() { m_rHandlers.m_eInstalling = Reach::kWholeLevels; }
        ShownOnly(const ShownOnly &) = delete;
        ShownOnly &operator=(const ShownOnly &) = delete;

    private:
        EventHandler &m_rHandlers;
    };

    unsigned GetHandlerCount() const { return m_aHandlers.GetItemCount(); }
    Handler &GetHandler(unsigned index) { return m_aHandlers[index]; }
    Function *GetCurrentTool() const { return m_pCurrentTool; }

    Handler *m_pActiveHandler = nullptr;
    Handler *m_pStickyHandler = nullptr;

private:
    void Register();
    void InstallDefaultBodies();
    // Parks again the levels a key's press read back, after its release's body.
    Function *ReleaseHeld(const char *name, Function *tool);
    // Parks the levels the gate read back and shows the scene as it then stands.
    void ParkAgain(std::unique_ptr<LevelsInMemory> whole);

    Interface &m_rOwner;
    General::Store<Handler> m_aHandlers{"eventhandlers"};
    Function *m_pCurrentTool = nullptr;
    struct Entry {
        Body body;
        Reach reach;
        Acts acts;
        Needs needs;  // empty: every object
    };
    std::unordered_map<std::string, Entry> m_mBodies;
    Reach m_eInstalling = Reach::kWholeLevels;
    // The levels read back at the press of the keys held now, by handler name.
    std::map<std::string, std::unique_ptr<LevelsInMemory>, std::less<>> m_mHeld;
};
