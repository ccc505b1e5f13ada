#pragma once
// Reads a benchmark script word by word: keywords and numbers are whitespace-delimited
// words, a quoted field runs to the end of its line. A field that is no number reads as 0
// (and is consumed), so a damaged line never stalls the reader; the check before playback
// (BenchmarkScript) refuses such a script, so playback never meets one.

#include <QString>
#include <QStringList>

#include <utility>

class ScriptReader {
public:
    explicit ScriptReader(QString text) : m_sText(std::move(text)) {}

    bool AtEnd();
    QString NextWord();
    int NextInt();
    float NextFloat();
    // The rest of the current line, without its line break.
    QString RestOfLine();
    // The line (from 1) the next word is on.
    int LineNumber();

    // How many number words follow a keyword as playback reads them (keypress 3, inputmove 7,
    // inputbutton 8, sectionend and other words 0); -1 for the keywords that take the rest of
    // their line (importobj, loadtev, sectionstart).
    static int NumbersAfter(const QString &word);
    // The keyword a word that is none was most likely meant to be, or empty: a word that is a
    // keyword in other letter case, or one within a typing slip of a keyword (a letter left
    // out, added or changed, or two neighbours swapped; two slips on the keywords of nine
    // letters or more). Other words are comments.
    static QString NearKeyword(const QString &word);
    // Whether `field` reads as the number that playback takes as number `index` after `word`:
    // a whole number, or for the pressure and the pointer position of inputmove and
    // inputbutton (numbers 3 to 5) any decimal number.
    static bool IsNumberField(const QString &word, int index, const QString &field);

    // From a rest of line: the text between the first two double quotes (empty without
    // them), and the whitespace-separated words after the closing quote.
    static QString Quoted(const QString &line);
    static QStringList AfterQuote(const QString &line);

private:
    void SkipSpace();
    QString m_sText;
    qsizetype m_iPos = 0;
    qsizetype m_iCounted = 0;
    int m_iLine = 1;
};
