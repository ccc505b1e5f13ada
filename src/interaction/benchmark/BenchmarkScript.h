#pragma once
// A benchmark script read whole and checked before anything plays or any window is built:
// one that cannot be played (missing, empty, no text, a section that never ends or an end
// without a section, a keyword whose numbers are not numbers, a file to open that cannot be
// read) is refused with one line that names it, the line and why. Words that are no keyword
// are skipped, as comments; one that looks like a mistyped keyword (ScriptReader::NearKeyword)
// is skipped too, with a warning that names its line. A recording without sections plays,
// untimed.

#include <QString>
#include <QStringList>

struct BenchmarkScript {
    QString text;   // line breaks as "\n"
    QString error;  // why it cannot be played, naming the script; empty when it can
    QStringList warnings;  // one line for each word skipped that looks like a mistyped keyword
};

BenchmarkScript ReadBenchmarkScript(const QString &name);
