#pragma once
// A benchmark script read whole and checked before anything plays or any window is built:
// one that cannot be played (missing, empty, no text, a section that never ends or an end
// without a section, a keyword whose numbers are not numbers, a file to open that cannot be
// read) is refused with one line that names it, the line and why. Words that are no keyword
// are skipped, as comments; a recording without sections plays, untimed.

#include <QString>

struct BenchmarkScript {
    QString text;   // line breaks as "\n"
    QString error;  // why it cannot be played, naming the script; empty when it can
};

BenchmarkScript ReadBenchmarkScript(const QString &name);
