// Recording the user's input as a benchmark script and playing such a script back, with
// timed sections and a score.
#include "interaction/Interface.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/benchmark/BenchmarkRecorder.h"
#include "interaction/benchmark/BenchmarkReport.h"
#include "interaction/benchmark/BenchmarkScript.h"
#include "interaction/benchmark/ScriptReader.h"
#include "scene/Scene.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

// The numbers after a quoted path; missing ones (older scripts) read as -1.
int FieldAfterQuote(const QStringList &fields, int index)
{
    if (index >= fields.size())
        return -1;
    bool ok = false;
    const int value = fields[index].toInt(&ok);
    return ok ? value : 0;
}

int ObjectCount()
{
    const Scene *scene = Scene::GetCurrent();
    return scene ? scene->GetObjectCount() : 0;
}

// A file whose open added nothing to the scene: it could not be read, and the sections after
// it would time work on what is not there.
QString FileFailure(const QString &script, const QString &word, int line, const QString &path)
{
    return QCoreApplication::translate("Benchmark",
                                       "The benchmark script %1 cannot be played: the %2 on line %3 opens \"%4\", "
                                       "which cannot be read.")
        .arg(script, word)
        .arg(line)
        .arg(path);
}
}  // namespace

bool Interface::StartRecording(const QString &file)
{
    m_pRecorder = std::make_unique<BenchmarkRecorder>(file);
    if (m_pRecorder->IsOpen()) {
        m_cRandom.Seed(m_iStrokeSeed);
        return true;
    }
    m_pRecorder.reset();
    return false;
}

QString Interface::PlayBenchmark(const QString &name, bool *refused)
{
    // The whole script is checked before any of it plays: one that cannot give a report is
    // refused and changes nothing.
    const BenchmarkScript script = ReadBenchmarkScript(name);
    if (!script.error.isEmpty()) {
        Log("%s\n", script.error.toUtf8().constData());
        if (refused)
            *refused = true;
        return script.error + QLatin1Char('\n');
    }
    ScriptReader reader(script.text);
    BenchmarkReport report;
    QElapsedTimer clock;
    clock.start();
    m_bPlayback = true;
    m_iStrokesBegun = 0;
    m_bStrokeMetMesh = false;
    m_cRandom.Seed(m_iStrokeSeed);
    InteractionServices &host = InteractionHost();
    QString failure;
    while (!reader.AtEnd()) {
        const int lineNumber = reader.LineNumber();
        const QString word = reader.NextWord();
        if (word == QLatin1String("keypress") || word == QLatin1String("keyrelease")) {
            const bool press = word == QLatin1String("keypress");
            const int repeat = reader.NextInt();
            const int modifiers = reader.NextInt();
            const int key = reader.NextInt();
            const QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key,
                                  Qt::KeyboardModifiers::fromInt(modifiers), QString(), repeat == 1, 1);
            if (press) {
                OnKeyPress(event);
            } else {
                OnKeyRelease(event);
                m_iCurrentKey = 0;
            }
            report.Act();
        } else if (word == QLatin1String("inputbutton") || word == QLatin1String("inputmove")) {
            // The event loop does not run here: the frame a session would have drawn since
            // the last line (after an import the view has moved) is drawn now, so the pick
            // meets the mesh where the recorded pointer met it.
            host.PaintViewNow();
            InputState state;
            state.left = reader.NextInt() == 1;
            state.middle = reader.NextInt() == 1;
            state.right = reader.NextInt() == 1;
            state.pressure = reader.NextFloat();
            state.x = reader.NextFloat() * float(host.GetViewWidth());
            state.y = reader.NextFloat() * float(host.GetViewHeight());
            state.modifiers = uint32_t(reader.NextInt());
            if (word == QLatin1String("inputmove"))
                OnInputMove(state);
            else
                OnInputButton(state, reader.NextInt() == 1);
            report.Act();
        } else if (word == QLatin1String("importobj")) {
            const QString line = reader.RestOfLine();
            const QString path = ScriptReader::Quoted(line);
            const QStringList fields = ScriptReader::AfterQuote(line);
            const bool import = FieldAfterQuote(fields, 0) == 1;
            const bool layer = FieldAfterQuote(fields, 1) == 1;
            // Older scripts have no mode: their layer flag stands for it.
            int mode = FieldAfterQuote(fields, 2);
            if (mode < 0)
                mode = layer ? 1 : 0;
            // As the open command did it: the active object and the view follow the import.
            const int before = ObjectCount();
            OpenFile(mode != 0 || import, path, mode);
            if (mode == 0 && import && ObjectCount() <= before) {
                failure = FileFailure(name, word, lineNumber, path);
                break;
            }
            report.Act();
        } else if (word == QLatin1String("loadtev")) {
            const QString line = reader.RestOfLine();
            const bool merge = FieldAfterQuote(ScriptReader::AfterQuote(line), 0) == 1;
            const int before = ObjectCount();
            OpenFile(merge, ScriptReader::Quoted(line), 0);
            if (merge && ObjectCount() <= before) {
                failure = FileFailure(name, word, lineNumber, ScriptReader::Quoted(line));
                break;
            }
            report.Act();
        } else if (word == QLatin1String("sectionstart")) {
            report.Start(ScriptReader::Quoted(reader.RestOfLine()), clock.elapsed());
            host.SetSceneCaption(report.SectionName());
        } else if (word == QLatin1String("sectionend")) {
            report.End(clock.elapsed());
        }
        // Any other word is skipped; the next word is read. (The script's check before the
        // playback takes the words the same way: ScriptReader::NumbersAfter.)
        General::Shell().ProcessEvents();
    }
    m_bPlayback = false;
    // A file the script opens was checked before the playback; one that opened but could
    // not be read leaves the sections after it timing what was not there.
    if (!failure.isEmpty()) {
        Log("%s\n", failure.toUtf8().constData());
        if (refused)
            *refused = true;
        return failure + QLatin1Char('\n');
    }
    // Strokes that met no mesh timed an empty view: such a score would measure nothing.
    if (m_iStrokesBegun > 0 && !m_bStrokeMetMesh) {
        const QString why = QCoreApplication::translate("Benchmark",
                                                        "The benchmark script %1 cannot be scored: none of its %2 "
                                                        "strokes met a mesh, so nothing was sculpted or measured.")
                                .arg(name)
                                .arg(m_iStrokesBegun);
        Log("%s\n", why.toUtf8().constData());
        if (refused)
            *refused = true;
        return why + QLatin1Char('\n');
    }
    return report.Finish();
}
