#pragma once
// The window system as the lower layers reach it through General::ShellServices: the
// progress bar in the status bar's holder, the status and memory labels, the busy flag
// around events run from inside a long operation, the cancel request and the message and
// question boxes on the main window.

#include "gui/progress/ProgressShell.h"
#include "gui/progress/Throttle.h"

class Tevrin;

class WindowShell : public GUI::ProgressShell {
public:
    explicit WindowShell(Tevrin &window);

    void ProcessEvents() override;
    // Whether the next call of ProcessEvents runs a pass: its pause after the last one, which
    // grows with what that one cost, has gone by.
    bool PassDue() const { return m_cPasses.Due(); }
    bool TakeCancelRequest() override;
    // Safe from any thread: other threads' texts reach the labels through the event loop.
    void SetMemoryLabel(const QString &text) override;
    void SetStatusMessage(const QString &text, int state) override;
    QString GetStatusMessage(int &state) const override;
    void CriticalMessage(const QString &text) override;
    void ShowMessage(MessageKind kind, const QString &title, const QString &text) override;
    int AskQuestion(const QString &title, const QString &text, const QStringList &buttons, int byDefault,
                    int escape) override;
    QString TempFolder() const override;
    // The application's override cursor; a test standing in for the boxes hears of it too.
    void SetBusyCursor(bool busy) override;
    // The properties windows let go of the dying node (nodes of other threads are never shown).
    void ReleaseNode(General::Node *node) override;
    // Called on the GUI thread only: the log hands other threads' lines over to it.
    void AppendLogWindow(const QString &text) override;
    // The failed check's log line says what failed; a test standing in for the boxes counts it.
    void AssertionFailed() override
    {
        if (s_pModal)
            s_pModal->AssertionFailed();
    }

    // From Hold until Release, warnings are gathered (each text once) and Release shows them
    // as one box: the files refused while the window is built are named together once it shows.
    void HoldWarnings() { m_bHolding = true; }
    void ReleaseWarnings();

    // Sends the boxes to `modal` instead of showing them (tests answer them); null shows them.
    static void SetModalOverride(General::ShellServices *modal) { s_pModal = modal; }

private:
    static void DropCancelRequest();
    // When a step is over: says once that keys pressed while it ran were not taken, and
    // closes the window if that was asked for meanwhile.
    void StepOver();
    void TellRefusedKeys();
    // Puts a failure box's words on the status line in red.
    void SayFailureOf(const QString &box);

    Tevrin &m_rWindow;
    int m_iCommands = 0;  // busy cursors shown and not yet taken away
    GUI::Throttle m_cPasses;
    bool m_bHolding = false;
    QStringList m_lHeld;
    QString m_sBoxWords;  // the words SayFailureOf last put on the status line
    QString m_sRedBefore;  // the red words on the status line as the last command started
    static inline General::ShellServices *s_pModal = nullptr;
};
