#include "app/services/WindowShell.h"

#include "app/startup/CommandSwitches.h"
#include "app/startup/Splash.h"
#include "app/window/Tevrin.h"
#include "app/window/WindowSettings.h"
#include "foundation/Diagnostics.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/LogWindow.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "interaction/Interface.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace {
// Runs `call` now on the GUI thread, or queued from any other thread.
template <class Call>
void OnGuiThread(Call call)
{
    if (QThread::currentThread() == qApp->thread())
        call();
    else
        QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection);
}
}  // namespace

WindowShell::WindowShell(Tevrin &window) : m_rWindow(window) {}

void WindowShell::ProcessEvents()
{
    // A pass flushes whatever changed, the labels of the status bar among them, and a flush
    // composes the whole window with its OpenGL view: paced, so a fast operation stays fast.
    if (!m_cPasses.Due())
        return;
    const bool wasBusy = m_rWindow.IsBusy();
    m_rWindow.SetBusy(true);
    m_cPasses.Run([this] { ProgressShell::ProcessEvents(); });
    m_rWindow.SetBusy(wasBusy);
    // Outside a command, the pass is the step.
    if (m_iCommands == 0 && !wasBusy)
        StepOver();
}

void WindowShell::StepOver()
{
    TellRefusedKeys();
    m_rWindow.CloseAfterStep();
}

void WindowShell::TellRefusedKeys()
{
    if (!m_rWindow.TakeRefusedKeys())
        return;
    const QString text =
        QStringLiteral("Keys pressed during the last step were not taken: only Escape acts while a step runs");
    // In the log too: a script that drives the program presses such keys again.
    Log("%s\n", qPrintable(text));
    Tevrin::SetStatusMessage(1, text);
}

void WindowShell::SetBusyCursor(bool busy)
{
    // Commands run on the GUI thread; the cursor belongs to it.
    if (QThread::currentThread() != qApp->thread())
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    // An Escape asks the command it was pressed during to stop. A command that never asks
    // for it (a subdivision) must not hand it on to the next one that does (an import, a
    // bake): the request ends with the outermost command, and none is pending when one starts.
    const bool outermost = busy ? m_iCommands++ == 0 : --m_iCommands == 0;
    // Red words on the line as a command starts are an earlier command's: a box of this one replaces them.
    if (outermost && busy)
        m_sRedBefore = m_rWindow.GetStatusState() == 2 ? m_rWindow.GetStatusMessage() : QString();
    // A script that drives the program waits for each step to end before its next key.
    if (outermost && CommandSwitches::s_bTest)
        Log(busy ? "Step started\n" : "Step done\n");
    if (outermost)
        DropCancelRequest();
    if (outermost && !busy)
        StepOver();
    if (s_pModal)
        s_pModal->SetBusyCursor(busy);
}

void WindowShell::DropCancelRequest()
{
    if (Interface *controller = Interface::Get())
        controller->m_bCancel = false;
}

bool WindowShell::TakeCancelRequest()
{
    Interface *controller = Interface::Get();
    if (!controller || !controller->m_bCancel)
        return false;
    DropCancelRequest();
    return true;
}

void WindowShell::SetMemoryLabel(const QString &text)
{
    OnGuiThread([text] {
        if (Tevrin *window = Tevrin::Get())
            window->SetMemoryText(text);
    });
}

void WindowShell::SetStatusMessage(const QString &text, int state)
{
    OnGuiThread([text, state] { Tevrin::SetStatusMessage(state, text); });
}

QString WindowShell::GetStatusMessage(int &state) const
{
    state = m_rWindow.GetStatusState();
    return m_rWindow.GetStatusMessage();
}

void WindowShell::SayFailureOf(const QString &box)
{
    // Every failure a box tells of (a save, an export, an open, an unknown format, a wrong
    // extension, any command's, in a warning box or a critical one) is the road to
    // red: the status line keeps the box's words, in the colour of a failure, once it closes,
    // unless the command already said its failure there in red in words of its own (the box
    // then holds the longer story). An earlier box's red words give way, and so do those of an
    // earlier command.
    OnGuiThread([this, box] {
        const QString shown = m_rWindow.GetStatusMessage();
        if (m_rWindow.GetStatusState() == 2 && shown != m_sBoxWords && shown != m_sRedBefore)
            return;
        m_sBoxWords = box;
        Tevrin::SetStatusMessage(2, box);
    });
}

void WindowShell::CriticalMessage(const QString &text)
{
    if (!s_pModal)
        return ShowMessage(kCritical, QString::fromLatin1(General::ProgramTitle()), text);
    SayFailureOf(text);
    s_pModal->CriticalMessage(text);
}

void WindowShell::ShowMessage(MessageKind kind, const QString &title, const QString &text)
{
    if (m_bHolding && kind == kWarning) {
        if (!m_lHeld.contains(text))
            m_lHeld << text;
        return;
    }
    // A warning box tells of a failure as a critical one does.
    if (kind != kInformation)
        SayFailureOf(text);
    // The splash stays on top of every window: it must not hide what a person is to read.
    Splash::Finish(nullptr);
    if (s_pModal)
        return s_pModal->ShowMessage(kind, title, text);
    // Nobody would close the box: the console gets it instead.
    if (CommandSwitches::s_bUnattended) {
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return;
    }
    const QMessageBox::Icon icon = kind == kCritical  ? QMessageBox::Critical
                                   : kind == kWarning ? QMessageBox::Warning
                                                      : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, &m_rWindow);
    GUI::Modals().Run(box);
}

void WindowShell::ReleaseWarnings()
{
    m_bHolding = false;
    if (m_lHeld.isEmpty())
        return;
    const QString text = m_lHeld.join(QStringLiteral("\n\n"));
    m_lHeld.clear();
    ShowMessage(kWarning, QString::fromLatin1(General::ProgramTitle()), text);
}

int WindowShell::AskQuestion(const QString &title, const QString &text, const QStringList &buttons, int byDefault,
                             int escape)
{
    Splash::Finish(nullptr);
    if (s_pModal)
        return s_pModal->AskQuestion(title, text, buttons, byDefault, escape);
    if (CommandSwitches::s_bUnattended) {
        std::fprintf(stderr, "%s: %s (not asked: unattended)\n", title.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return escape;
    }
    return GUI::Modals().AskQuestion(&m_rWindow, title, text, buttons, byDefault, escape);
}

QString WindowShell::TempFolder() const { return WindowSettings::Current().tempFolder; }

void WindowShell::AppendLogWindow(const QString &text) { GUI::LogWindow::AppendEverywhere(text); }

void WindowShell::ReleaseNode(General::Node *node)
{
    if (QThread::currentThread() == qApp->thread())
        GUI::PropertiesDialog::ReleaseNodeEverywhere(node);
}
