/*
 * Records each call by appending to lists and answers questions from replies a test queues
 * beforehand. Lists filled by the same call stay in step, so one index reads a box and its kind;
 * the question lists count questions only, not messages. StartTest() builds on Clear(), which
 * leaves the assertion fields alone.
 */
#include "support/RecordingShell.h"

#include <QDir>
#include <QTemporaryDir>

void RecordingShell::ProgressStart(const QString &text, uint64_t total)
{
    progressTexts << text;
    progressTotals.push_back(total);
}

void RecordingShell::SetStatusMessage(const QString &text, int state)
{
    statusMessages << text;
    statusStates.push_back(state);
}

QString RecordingShell::GetStatusMessage(int &state) const
{
    state = statusStates.empty() ? 0 : statusStates.back();
    return statusMessages.isEmpty() ? QString() : statusMessages.back();
}

void RecordingShell::ShowMessage(MessageKind kind, const QString &title, const QString &text)
{
    boxes << title + QStringLiteral(": ") + text;
    boxKinds.push_back(kind);
}

int RecordingShell::AskQuestion(const QString &title, const QString &text, const QStringList &buttons, int byDefault,
                                int escape)
{
    boxes << title + QStringLiteral(": ") + text;
    questionButtons.push_back(buttons);
    // An index outside the list, such as -1, gives an empty label.
    escapeLabels << buttons.value(escape);
    defaultLabels << buttons.value(byDefault);
    // Keeps boxKinds aligned with boxes, since a question brings no kind of its own.
    boxKinds.push_back(kInformation);
    if (answers.empty())
        return escape;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

// Test processes run side by side: each gets a temporary folder of its own, so that swap
// and scratch files of one never meet those of another.
QString RecordingShell::TempFolder() const
{
    // Created on the first call and kept until the process exits, so its tests share it and
    // Clear() leaves its files.
    static QTemporaryDir s_processFolder(QDir::temp().filePath(QStringLiteral("tevrin-test-XXXXXX")));
    return tempFolder.isEmpty() ? s_processFolder.path() : tempFolder;
}

void RecordingShell::Clear()
{
    log.clear();
    progressTexts.clear();
    progressTotals.clear();
    progressValues.clear();
    progressEnds = 0;
    eventPasses = 0;
    // Zero would cancel at once, as 0 passes already satisfy 0 >= 0.
    cancelAfterPasses = -1;
    memoryLabel.clear();
    memoryLabelSets = 0;
    tempFolder.clear();
    messages.clear();
    statusMessages.clear();
    statusStates.clear();
    releasedNodes.clear();
    busyCursor.clear();
    // A callback left set could reach into locals of a finished test.
    onBusyCursor = nullptr;
    boxes.clear();
    boxKinds.clear();
    answers.clear();
    questionButtons.clear();
    escapeLabels.clear();
    defaultLabels.clear();
}

void RecordingShell::StartTest()
{
    Clear();
    m_assertionFailures = 0;
    m_assertionsExpected = false;
}

RecordingShell &Recorder()
{
    static RecordingShell shell;
    return shell;
}
