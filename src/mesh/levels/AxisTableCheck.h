#pragma once
// Whether a topological axis table read from a file is one a walk could have made.

#include "foundation/Containers.h"

// Each entry of `table` (one per face of a level with `corners` corners a face) names no
// mirror, or a face of the level and a corner, and the entry of that face names this face and
// the same corner back: mirroring is an involution.
bool AxisTablePairs(const General::Store<unsigned int> &table, unsigned corners);
