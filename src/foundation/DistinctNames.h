#pragma once
// The names a person tells apart in a list (meshes, their layers, selection sets): read as a
// person reads them, and a free one found when a name is taken.

#include <QString>

#include <functional>

namespace General {

// A name as it reads: spaces at its ends do not count and are not kept.
QString ReadName(const QString &name);

// How a free name is numbered: "Layer 0 (2)", "Layer 0 (3)", ... or "Q_1", "Q_2", ...
enum class FreeNameShape { kBracketed, kUnderscored };

// `wanted` read, when `taken` says no to it, else the first numbered one in `shape` it says no to.
QString FreeName(const QString &wanted, FreeNameShape shape, const std::function<bool(const QString &)> &taken);

}  // namespace General
