#pragma once
// What the foundation and the mesh model need of the window system: the progress
// display, the busy flag, the status bar, message boxes and the log windows.
// The application installs its implementation at start-up; until then every call is
// a quiet no-op.

#include "foundation/Installable.h"
#include <QString>
#include <QStringList>

#include <cstdint>

namespace General {

class Node;

class ShellServices : public Installable<ShellServices> {
public:
    class Quiet;
    virtual ~ShellServices() = default;

    // Progress display: Start restarts (or creates) the one bar.
    virtual void ProgressStart(const QString &text, uint64_t total) = 0;
    // Ignored unless 0 <= value <= total.
    virtual void ProgressSet(uint64_t value) = 0;
    virtual void ProgressEnd() = 0;

    // Lets the event loop run once; the main window's busy flag is set meanwhile.
    virtual void ProcessEvents() = 0;
    // True once after the user asked the running job to stop (asking again clears it).
    virtual bool TakeCancelRequest() = 0;

    // The memory label of the status bar.
    virtual void SetMemoryLabel(const QString &text) = 0;
    // State 0 normal, 1 yellow, 2 red (errors).
    virtual void SetStatusMessage(const QString &text, int state) = 0;
    // What the status line says now, and its state: work that runs after a command and shows
    // its own progress there gives the command's words back afterwards.
    virtual QString GetStatusMessage(int &state) const = 0;
    // A critical message box with the program's title and one OK button.
    virtual void CriticalMessage(const QString &text) = 0;
    // A message box with the title and one OK button.
    enum MessageKind { kInformation, kWarning, kCritical };
    virtual void ShowMessage(MessageKind kind, const QString &title, const QString &text) = 0;
    // A question box with the buttons in order: the index of the one chosen, `escape`
    // when the box was closed without a choice (and without a window to ask in).
    virtual int AskQuestion(const QString &title, const QString &text, const QStringList &buttons, int byDefault,
                            int escape) = 0;
    // Appends to every open log window.
    virtual void AppendLogWindow(const QString &text) = 0;
    // Every properties window that shows this node (which is being destroyed) lets go of it.
    virtual void ReleaseNode(Node *node) = 0;
    // Called once for each failed consistency check, on the thread it failed on, before its log line.
    // Kept: the program has nothing to add, the failed check's log line follows.
    virtual void AssertionFailed() {}

    // The busy cursor over the program while a command runs: each true is matched by a
    // false; calls nest. Kept: without a window there is no cursor to show.
    virtual void SetBusyCursor(bool busy) { (void)busy; }

    // Folder of temporary and swap files.
    virtual QString TempFolder() const = 0;
};

// No window: every call is a quiet no-op, questions answer `escape`.
class ShellServices::Quiet : public ShellServices {
public:
    void ProgressStart(const QString &, uint64_t) override {}
    void ProgressSet(uint64_t) override {}
    void ProgressEnd() override {}
    void ProcessEvents() override {}
    bool TakeCancelRequest() override { return false; }
    void SetMemoryLabel(const QString &) override {}
    void SetStatusMessage(const QString &, int) override {}
    QString GetStatusMessage(int &state) const override
    {
        state = 0;
        return QString();
    }
    void CriticalMessage(const QString &) override {}
    void ShowMessage(MessageKind, const QString &, const QString &) override {}
    int AskQuestion(const QString &, const QString &, const QStringList &, int, int escape) override { return escape; }
    void AppendLogWindow(const QString &) override {}
    void ReleaseNode(Node *) override {}
    // The system's temporary folder.
    QString TempFolder() const override;
};

// The installed services (a do-nothing instance until one is installed).
inline ShellServices &Shell() { return ShellServices::Get(); }
// Installs `services` (not owned); null restores the do-nothing instance.
inline void InstallShell(ShellServices *services) { ShellServices::Install(services); }

// Shows the busy cursor for the length of one scope, through the installed services.
class BusyScope {
public:
    BusyScope() { Shell().SetBusyCursor(true); }
    ~BusyScope() { Shell().SetBusyCursor(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// The program's title in message boxes.
inline const char *ProgramTitle() { return "Orvexa Tevrin 1.0"; }

}  // namespace General
