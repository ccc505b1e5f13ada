#include "interaction/benchmark/ScriptReader.h"

#include <QStringList>

#include <cmath>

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

bool ScriptReader::IsNumberField(const QString &word, int index, const QString &field)
{
    bool ok = false;
    const bool decimal = (word == QLatin1String("inputmove") || word == QLatin1String("inputbutton")) && index >= 3 &&
                         index <= 5;
    if (decimal)
        return std::isfinite(field.toFloat(&ok)) && ok;
    field.toInt(&ok);
    return ok;
}

QString ScriptReader::Quoted(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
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
