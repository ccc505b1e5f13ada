/*
 * Keeps one face table per mesh id and trades it with the level's own on every call, so the same
 * call serves a delete, its undo and its redo.
 */
#include "operations/objects/AxisTables.h"

#include "foundation/Stream.h"
#include "mesh/levels/SubdivLevel.h"
#include "operations/Operation.h"

namespace Operations {

bool AxisTables::Exchange(SubdivLevel &level, int32_t meshId)
{
    auto kept = m_aKept.begin();
    while (kept != m_aKept.end() && kept->first != meshId)
        ++kept;
    if (kept == m_aKept.end()) {
        m_aKept.emplace_back(meshId, General::Store<unsigned int>("object symmetry"));
        kept = m_aKept.end() - 1;
    }
    // Asked before the swap, since a first call hands the level the new, empty entry.
    const bool had = level.m_aObjectSymmetry.HasItems();
    std::swap(level.m_aObjectSymmetry, kept->second);
    for (SubdivLevel *each = level.GetBaseLevel(); each; each = each->m_pNext)
        each->m_aSymmetry.Clear();
    return had;
}

void AxisTables::Serialize(Stream &stream)
{
    unsigned count = unsigned(m_aKept.size());
    // Each table takes at least its id and its item count.
    if (!SerializeCount(stream, count, 8)) {
        m_aKept.clear();
        return;
    }
    // Loading makes the entries first so that one loop serves both directions; the loop overwrites
    // the -1 ids.
    if (!stream.IsStoring()) {
        m_aKept.clear();
        for (unsigned i = 0; i < count; ++i)
            m_aKept.emplace_back(-1, General::Store<unsigned int>("object symmetry"));
    }
    for (auto &[id, table] : m_aKept) {
        stream.Serialize(id);
        unsigned items = table.GetItemCount();
        if (!SerializeCount(stream, items, 4) || (!stream.IsStoring() && !table.SetItemCount(items, false))) {
            m_aKept.clear();
            return;
        }
        if (items)
            stream.Transfer(table.GetBuffer(), uint64_t(items) * sizeof(unsigned int));
    }
    // Catches a read that failed inside the last table's items, which no count check follows.
    if (!stream.IsStoring() && stream.HasError())
        m_aKept.clear();
}

}  // namespace Operations
