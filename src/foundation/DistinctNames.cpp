#include "foundation/DistinctNames.h"

namespace General {

QString ReadName(const QString &name) { return name.trimmed(); }

QString FreeName(const QString &wanted, FreeNameShape shape, const std::function<bool(const QString &)> &taken)
{
    const QString base = ReadName(wanted);
    QString name = base;
    for (int n = shape == FreeNameShape::kBracketed ? 2 : 1; taken(name); ++n)
        // One pass of arg(): a "%2" in the name itself stays as it is.
        name = (shape == FreeNameShape::kBracketed ? QStringLiteral("%1 (%2)") : QStringLiteral("%1_%2"))
                   .arg(base, QString::number(n));
    return name;
}

}  // namespace General
