#pragma once
// The stroke stamps written over while a journal is kept on a mesh, each as it was before
// the first write. A stroke keeps one for its undo: a walk stamps the vertices it moves and
// those around them, and an undo that left them stamped would have the next carry-down copy
// their given-back positions onto the levels below as if they were sculpted.

#include "foundation/Containers.h"

#include <cstdint>
#include <type_traits>
#include <vector>

struct StampRecord {
    int32_t m_iVertex;
    int32_t m_iStamp;
};
static_assert(sizeof(StampRecord) == 8 && std::is_trivially_copyable_v<StampRecord>,
              "stamps are 8-byte records in the undo history");

class StampJournal {
public:
    // The first note of a vertex wins; later ones are ignored.
    void Note(unsigned vertex, int32_t stamp)
    {
        if (vertex >= m_aNoted.size())
            m_aNoted.resize(size_t(vertex) + 1 + m_aNoted.size() / 2, false);
        if (m_aNoted[vertex])
            return;
        // A stamp that cannot be held is left to the next carry-down, as before journals.
        if (m_aRecords.Add(StampRecord{int32_t(vertex), stamp}) >= 0)
            m_aNoted[vertex] = true;
    }
    void Clear()
    {
        m_aRecords.Clear();
        m_aNoted.clear();
    }

    General::Store<StampRecord> m_aRecords{"stamp journal"};

private:
    std::vector<bool> m_aNoted;
};
