/*
 * Walks a script text with one forward position: word and number calls skip whitespace and consume
 * a word, while RestOfLine starts right where the last word ended. Line counting keeps a second
 * position that catches up with the first. The static helpers touch neither; they judge a word or
 * a line handed to them.
 */
#include "interaction/benchmark/ScriptReader.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// NearKeyword searches this table, but NumbersAfter and IsNumberField spell the words out
// themselves, so a keyword added here may need adding there too.
const char *const kKeywords[] = {"keypress",  "keyrelease", "inputmove",    "inputbutton",
                                 "importobj", "loadtev",    "sectionstart", "sectionend"};

// The typing slips between two words: letters left out, added or changed, and two
// neighbours swapped (each counts one).
qsizetype Slips(const QString &a, const QString &b)
{
    const qsizetype n = a.size(), m = b.size();
    // d[i][j] is the slips between the first i letters of a and the first j of b; against an empty
    // word each letter counts one.
    std::vector<std::vector<qsizetype>> d(size_t(n + 1), std::vector<qsizetype>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        d[size_t(i)][0] = i;
    for (qsizetype j = 0; j <= m; ++j)
        d[0][size_t(j)] = j;
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype changed = a[i - 1] == b[j - 1] ? 0 : 1;
            qsizetype &cell = d[size_t(i)][size_t(j)];
            cell = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                             d[size_t(i - 1)][size_t(j - 1)] + changed});
            // A swap steps back two letters in both words: for "laodtev" and "loadtev", cell (3,3)
            // becomes d[1][1] + 1 = 1, where changing both letters would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                cell = std::min(cell, d[size_t(i - 2)][size_t(j - 2)] + 1);
        }
    return d[size_t(n)][size_t(m)];
}
}  // namespace

void ScriptReader::SkipSpace()
{
    while (m_iPos < m_sText.size() && m_sText[m_iPos].isSpace())
        ++m_iPos;
}

bool ScriptReader::AtEnd()
{
    SkipSpace();
    return m_iPos >= m_sText.size();
}

QString ScriptReader::NextWord()
{
    SkipSpace();
    const qsizetype start = m_iPos;
    while (m_iPos < m_sText.size() && !m_sText[m_iPos].isSpace())
        ++m_iPos;
    return m_sText.mid(start, m_iPos - start);
}

int ScriptReader::NextInt()
{
    bool ok = false;
    const int value = NextWord().toInt(&ok);
    return ok ? value : 0;
}

float ScriptReader::NextFloat()
{
    bool ok = false;
    const float value = NextWord().toFloat(&ok);
    return ok ? value : 0.0f;
}

QString ScriptReader::RestOfLine()
{
    // No whitespace is skipped here: with nothing left on the line, skipping would run on into the
    // next one. The line break stays unread for the next SkipSpace.
    const qsizetype start = m_iPos;
    while (m_iPos < m_sText.size() && m_sText[m_iPos] != QLatin1Char('\n'))
        ++m_iPos;
    QString line = m_sText.mid(start, m_iPos - start);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

int ScriptReader::LineNumber()
{
    // Moving to the next word first makes the breaks before it count. Ask before taking a word;
    // afterwards the answer belongs to the word that follows.
    SkipSpace();
    // Counted on from where the last call stopped: the reader only moves forward.
    for (; m_iCounted < m_iPos; ++m_iCounted)
        if (m_sText[m_iCounted] == QLatin1Char('\n'))
            ++m_iLine;
    return m_iLine;
}

int ScriptReader::NumbersAfter(const QString &word)
{
    if (word == QLatin1String("keypress") || word == QLatin1String("keyrelease"))
        return 3;
    if (word == QLatin1String("inputmove"))
        return 7;
    if (word == QLatin1String("inputbutton"))
        return 8;
    if (word == QLatin1String("importobj") || word == QLatin1String("loadtev") || word == QLatin1String("sectionstart"))
        return -1;
    return 0;
}

QString ScriptReader::NearKeyword(const QString &word)
{
    // A correct keyword gives the empty answer, so it is not taken for a slip of itself.
    for (const char *keyword : kKeywords)
        if (word == QLatin1String(keyword))
            return {};
    const QString lower = word.toLower();
    for (const char *keyword : kKeywords) {
        const QLatin1String name(keyword);
        // One slip on the short keywords, two on the long ones: "loaded" is no "loadtev".
        const qsizetype most = name.size() >= 9 ? 2 : 1;
        // Only words of a like length can be near: a long comment word is not compared.
        if (std::abs(lower.size() - name.size()) <= most && Slips(lower, name) <= most)
            return name;
    }
    return {};
}

bool ScriptReader::IsNumberField(const QString &word, int index, const QString &field)
{
    bool ok = false;
    const bool decimal = (word == QLatin1String("inputmove") || word == QLatin1String("inputbutton")) && index >= 3 &&
                         index <= 5;
    // toFloat must run first, as it sets the ok read on the right. It also accepts "nan" and
    // "inf", which isfinite turns away.
    if (decimal)
        return std::isfinite(field.toFloat(&ok)) && ok;
    field.toInt(&ok);
    return ok;
}

QString ScriptReader::Quoted(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
    // A missing quote and an empty pair of quotes both give an empty string, so the caller cannot
    // tell them apart here.
    return close < 0 ? QString() : line.mid(open + 1, close - open - 1);
}

QStringList ScriptReader::AfterQuote(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return {};
    return line.mid(close + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
