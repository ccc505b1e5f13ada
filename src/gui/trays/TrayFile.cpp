/*
 * Turns tray items into lines of text and back, and writes and reads them as files. A written file
 * has a marker line, then one line per item with type, name, icon and label separated by ";". The
 * marker picks the reading rules: marked files are unescaped and checked for damaged lines,
 * unmarked ones are taken loosely as they stand. ReadTrayFile hands lines on only after its checks
 * of the text, the types and the item count.
 */
#include "gui/trays/TrayFile.h"

#include "platform/WholeFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace GUI {

namespace {

// After this no field holds a raw ";" or line end, so a reader can split the file first and
// unescape afterwards. The name "a;b" is written as "a\sb".
QString Escape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char(';'))
            out += QLatin1String("\\s");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

// Works in one pass, taking each backslash together with the character after it. Replacing the
// codes one after another would go wrong: an escaped backslash followed by a plain "s" would turn
// into a ";".
QString Unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A lone backslash at the end has no partner and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar next = field[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(';');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += next;
    }
    return out;
}

QString WithoutLineEnds(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

// Stateless makes a character cut off at the end count as an error too. The conversion runs when
// its result becomes a QString, so hasError has to be asked after that. A lone byte E9, which is
// no valid UTF-8, makes the whole line read as Latin-1 and gives "é".
QString Decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A text editor may save the file with a UTF-8 byte-order mark in front: it is no part of
// the first line.
QByteArray WithoutByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// The line (from 1) at which a file this program wrote is damaged, or 0. Such a file is
// written whole: every item line holds its four fields, so a line without them was cut off
// or changed since. The last line may lack its line feed, as many editors save a file.
// Older unmarked files keep their looser form.
int DamagedLine(const QByteArray &bytes)
{
    QList<QByteArray> raw = bytes.split('\n');
    if (raw.isEmpty() || raw.first().trimmed() != TrayFileMarker())
        return 0;
    if (raw.last().isEmpty())
        raw.removeLast();
    for (qsizetype i = 1; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && line.count(';') != 3)
            return int(i + 1);
    }
    return 0;
}

}  // namespace

QByteArray FormatTrayFile(const std::vector<TrayLine> &lines)
{
    QString text = QString::fromLatin1(TrayFileMarker()) + QLatin1Char('\n');
    for (const TrayLine &line : lines)
        text += Escape(line.type) + QLatin1Char(';') + Escape(line.name) + QLatin1Char(';') + Escape(line.icon) +
                QLatin1Char(';') + Escape(line.label) + QLatin1Char('\n');
    return text.toUtf8();
}

std::vector<TrayLine> ParseTrayFile(const QByteArray &bytes)
{
    std::vector<TrayLine> result;
    QList<QByteArray> raw = WithoutByteOrderMark(bytes).split('\n');
    // The last line feed ends the last line; it starts none.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    const bool marked = !raw.isEmpty() && raw.first().trimmed() == TrayFileMarker();
    if (marked)
        raw.removeFirst();
    for (const QByteArray &bytesOfLine : raw) {
        QString line = marked ? QString::fromUtf8(bytesOfLine) : Decode(bytesOfLine);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        TrayLine entry;
        // Missing fields come out empty and those past the fourth are ignored: an unmarked
        // "Kind;Name" gets no icon and no label.
        const auto field = [&](int i) {
            const QString text = i < fields.size() ? fields[i] : QString();
            return marked ? Unescape(text) : WithoutLineEnds(text);
        };
        entry.type = field(0);
        // A line without any ";" names no kind, whatever its text.
        if (fields.size() < 2)
            entry.type += QLatin1Char('\n');
        entry.name = field(1);
        entry.icon = field(2);
        entry.label = field(3);
        result.push_back(entry);
    }
    return result;
}

QString TrayFilePath(const QString &folder, const QString &tray)
{
    return folder + QStringLiteral("/trays/") + tray + QStringLiteral(".txt");
}

bool WriteTrayFile(const QString &path, const std::vector<TrayLine> &lines, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SaveWholeFile(path, FormatTrayFile(lines), error);
}

// The checks run in order and the first failure gives the reason. An empty result can also be a
// tray without items, so callers need `error` to tell the two apart. `notTray` is set only when
// the content is refused, not when reading fails or there are too many items, and it is never
// reset here.
std::vector<TrayLine> ReadTrayFile(const QString &path, QString *error, bool *notTray, const QStringList &knownTypes)
{
    const SmallFile file = ReadSmallFile(path, kMaxTrayFileBytes, kMaxTrayLine);
    if (file.outcome != SmallFile::Read) {
        if (error)
            *error = file.error;
        return {};
    }
    const QByteArray bytes = WithoutByteOrderMark(file.bytes);
    // Files written before the marker may hold Latin-1; marked ones are UTF-8.
    QString why = NotTextReason(bytes, bytes.startsWith(TrayFileMarker()));
    if (const int damaged = why.isEmpty() ? DamagedLine(bytes) : 0)
        why = QCoreApplication::translate("TrayFile", "line %1 is cut off or damaged").arg(damaged);
    std::vector<TrayLine> lines = why.isEmpty() ? ParseTrayFile(bytes) : std::vector<TrayLine>();
    // One known type is enough; lines of other types are still returned. Without lines or without
    // known types there is nothing to compare.
    if (why.isEmpty() && !lines.empty() && !knownTypes.isEmpty() &&
        std::none_of(lines.begin(), lines.end(), [&](const TrayLine &line) { return knownTypes.contains(line.type); }))
        why = QCoreApplication::translate("TrayFile", "no line names a kind of tray item");
    if (!why.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("TrayFile", "%1 was not read: %2.").arg(path, why);
        if (notTray)
            *notTray = true;
        return {};
    }
    if (lines.size() > kMaxTrayItems) {
        if (error)
            *error = QCoreApplication::translate("TrayFile", "%1 holds more than %2 items and was not read.")
                         .arg(path)
                         .arg(kMaxTrayItems);
        return {};
    }
    return lines;
}

// A slash or backslash could lead TrayFilePath into another folder. A dot would not survive the
// way back through TrayNameOfFile: "v1.2" would be saved as "v1.2.txt" and return as "v1".
bool IsValidTrayName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.') ||
            c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString TrayNameOfFile(const QString &fileName) { return fileName.section(QLatin1Char('.'), 0, 0); }

}  // namespace GUI
