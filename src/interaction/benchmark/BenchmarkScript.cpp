#include "interaction/benchmark/BenchmarkScript.h"

#include "interaction/benchmark/ScriptReader.h"
#include "platform/WholeFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kMaxScriptBytes = 64 << 20;
constexpr qint64 kMaxScriptLine = 4096;

QString Tr(const char *text) { return QCoreApplication::translate("Benchmark", text); }

// Why the file a line opens cannot be read, or empty. Relative names are taken from the
// current folder, as the playback opens them.
QString UnreadableFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return Tr("it names no file in double quotes");
    if (!info.exists())
        return Tr("there is no such file");
    if (!info.isFile())
        return Tr("it is not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return {};
}

// Why `text` cannot be played or its sections give no report, or empty. The words are taken
// as the playback takes them, so a number or a quoted path that reads like a keyword is no
// section. A number that is none would play as 0 (key 0, a pointer in the corner) and a file
// that cannot be opened would leave the sections timing nothing: both are refused, naming
// the line.
QString ScriptProblem(const QString &name, const QString &text, QStringList &warnings)
{
    ScriptReader reader(text);
    QString open;
    int openLine = 0;
    bool anyWord = false;
    while (!reader.AtEnd()) {
        const int line = reader.LineNumber();
        const QString word = reader.NextWord();
        anyWord = true;
        const int numbers = ScriptReader::NumbersAfter(word);
        if (numbers < 0) {
            const QString rest = reader.RestOfLine();
            if (word == QLatin1String("importobj") || word == QLatin1String("loadtev")) {
                const QString path = ScriptReader::Quoted(rest);
                if (const QString why = UnreadableFile(path); !why.isEmpty())
                    return Tr("the %1 on line %2 opens \"%3\", which cannot be read: %4").arg(word).arg(line).arg(path, why);
                for (const QString &field : ScriptReader::AfterQuote(rest))
                    if (!ScriptReader::IsNumberField(word, 0, field))
                        return Tr("the %1 on line %2 holds \"%3\" where a number belongs").arg(word).arg(line).arg(field);
            }
            if (word != QLatin1String("sectionstart"))
                continue;
            if (openLine > 0)
                return Tr("the section \"%1\" begun on line %2 does not end before the section on line %3 begins")
                    .arg(open)
                    .arg(openLine)
                    .arg(line);
            open = ScriptReader::Quoted(rest);
            openLine = line;
            continue;
        }
        for (int i = 0; i < numbers; ++i) {
            const QString field = reader.NextWord();
            if (field.isEmpty())
                return Tr("the %1 on line %2 lacks its numbers: the script ends").arg(word).arg(line);
            if (!ScriptReader::IsNumberField(word, i, field))
                return Tr("the %1 on line %2 holds \"%3\" where a number belongs").arg(word).arg(line).arg(field);
        }
        if (word != QLatin1String("sectionend")) {
            // A mistyped keyword plays as a comment, and the score changes without a word.
            if (const QString meant = ScriptReader::NearKeyword(word); !meant.isEmpty())
                warnings << Tr("Warning: the benchmark script %1, line %2: \"%3\" is no keyword and is skipped "
                               "(\"%4\" was perhaps meant).")
                                .arg(name)
                                .arg(line)
                                .arg(word, meant);
            continue;
        }
        if (openLine == 0)
            return Tr("the sectionend on line %1 ends no section").arg(line);
        openLine = 0;
    }
    if (!anyWord)
        return Tr("it is empty");
    if (openLine > 0)
        return Tr("the section \"%1\" begun on line %2 never ends (no sectionend follows it)").arg(open).arg(openLine);
    return {};
}
}  // namespace

BenchmarkScript ReadBenchmarkScript(const QString &name)
{
    BenchmarkScript script;
    // Bounds: a recorded script of an hour's input is a few megabytes; a line is one event
    // or one section's name. A FIFO or folder is refused without waiting on it.
    const SmallFile file = ReadSmallFile(name, kMaxScriptBytes, kMaxScriptLine);
    QString why;
    if (file.outcome == SmallFile::Refused) {
        script.error = file.error;
        return script;
    }
    if (file.outcome == SmallFile::Missing)
        why = Tr("there is no such file");
    else
        why = NotTextReason(file.bytes);
    if (why.isEmpty()) {
        script.text = QString::fromUtf8(file.bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        why = ScriptProblem(name, script.text, script.warnings);
    }
    if (!why.isEmpty()) {
        script.text.clear();
        script.warnings.clear();
        script.error = Tr("The benchmark script %1 cannot be played: %2.").arg(name, why);
    }
    return script;
}
