/*
 * Holds the bookkeeping of two containers. Blocks link themselves into one global list as they are
 * built, newest first, and unlink as they are destroyed. A map sorts its pairs by either member
 * and remembers which in m_iSortMode; Find searches by that order, so the mode must match the
 * pairs.
 */
#include "foundation/Containers.h"

namespace General {

// A constant initialiser, so it is set before the constructor of any global block runs.
Block *Block::s_pHead = nullptr;

Block::Block(unsigned itemSize) : m_pNext(s_pHead), m_iItemSize(itemSize)
{
    if (s_pHead)
        s_pHead->m_pPrev = this;
    s_pHead = this;
}

Block::~Block()
{
    if (m_pNext) {
        TV_ASSERT(m_pNext->m_pPrev == this);
        m_pNext->m_pPrev = m_pPrev;
    }
    if (m_pPrev) {
        TV_ASSERT(m_pPrev->m_pNext == this);
        m_pPrev->m_pNext = m_pNext;
    } else {
        TV_ASSERT(s_pHead == this);
        s_pHead = m_pNext;
    }
}

namespace {
// Compares without forming a - b, which overflows for keys far apart. An object, not a
// function: the sorts and searches of large maps inline it.
template <int IntPair::*Field>
struct LessBy {
    bool operator()(const IntPair &a, const IntPair &b) const { return a.*Field < b.*Field; }
};
using ByFirst = LessBy<&IntPair::first>;
using BySecond = LessBy<&IntPair::second>;
}  // namespace

void Map::Sort(int mode)
{
    // The pairs are not looked at, so code that disturbs their order must reset the mode too.
    if (mode == m_iSortMode)
        return;
    m_iSortMode = mode;
    // Maps are often filled in order already; one pass finds that.
    if (mode == kByFirst) {
        if (!std::is_sorted(begin(), end(), ByFirst()))
            std::sort(begin(), end(), ByFirst());
    } else if (!std::is_sorted(begin(), end(), BySecond())) {
        std::sort(begin(), end(), BySecond());
    }
}

void Map::TakeSortMode(int mode)
{
    // The claimed order is checked first, since a wrong mode would make Find miss pairs.
    const bool holds = (mode == kByFirst && std::is_sorted(begin(), end(), ByFirst())) ||
                       (mode == kBySecond && std::is_sorted(begin(), end(), BySecond()));
    m_iSortMode = holds ? mode : kUnsorted;
}

IntPair *Map::Find(const IntPair *key)
{
    IntPair *found = m_iSortMode == kByFirst ? std::lower_bound(begin(), end(), *key, ByFirst())
                                             : std::lower_bound(begin(), end(), *key, BySecond());
    // The search stops at the first pair not less than the key: 5 among 2, 4, 7 stops at 7, which
    // the comparison below rejects.
    if (found == end())
        return nullptr;
    const bool equal = m_iSortMode == kByFirst ? found->first == key->first : found->second == key->second;
    return equal ? found : nullptr;
}

int Map::FindKey(int value)
{
    // Reorders the map, so pointers from an earlier Find may then show other pairs.
    Sort(kBySecond);
    const IntPair key{0, value};
    const IntPair *found = Find(&key);
    return found ? found->first : -1;
}

}  // namespace General
