#pragma once
// The topological axis tables of levels across a delete. A table pairs faces by their places,
// which a delete changes: the delete takes it from the level (the axis is set again on what is
// left), its undo gives back the table the level had before, and a redo the one set after the
// delete, which pairs the same faces again. Every level's own symmetry map, made from a table,
// is made again when next asked for.

#include "foundation/Containers.h"

#include <cstdint>
#include <utility>
#include <vector>

class Stream;
class SubdivLevel;

namespace Operations {

class AxisTables {
public:
    // Exchanges the level's table with the one kept for it (none the first time) and drops the
    // symmetry maps of every level of its object. True when the level had a table.
    bool Exchange(SubdivLevel &level, int32_t meshId);
    // Table count (4 bytes); per table its mesh id (4 bytes), item count (4 bytes) and items (4
    // bytes each). A damaged record sets the stream's error flag and leaves no table.
    void Serialize(Stream &stream);

private:
    std::vector<std::pair<int32_t, General::Store<unsigned int>>> m_aKept;
};

}  // namespace Operations
