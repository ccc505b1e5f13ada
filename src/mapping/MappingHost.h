#pragma once
// What map extraction needs of the interaction controller beyond the shell services: the
// outcome of a run. The user's cancel request comes through General::ShellServices like
// every other long operation's. The application installs its implementation; until then
// a run's outcome is shown nowhere.

#include "foundation/Installable.h"

#include <QString>

namespace MapExtraction {

class MappingHost : public General::Installable<MappingHost> {
public:
    class Quiet;
    virtual ~MappingHost() = default;
    // The outcome of a run started from its gate: an information box, or a warning box.
    virtual void ShowResult(const QString &title, const QString &text, bool warning) = 0;
};

class MappingHost::Quiet : public MappingHost {
public:
    void ShowResult(const QString &, const QString &, bool) override {}
};

}  // namespace MapExtraction
