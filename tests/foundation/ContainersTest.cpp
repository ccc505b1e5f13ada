/*
 * Pins down the growth, bounds, removal and memory accounting rules of General::Store, the sort
 * modes of General::Map and the linking of blocks into one global list. The stores draw on a
 * process-wide memory count and limit, which one test narrows through a guard object and the guard
 * lifts again. Messages are read back from the shared Recorder, which is cleared before a check
 * that an earlier message could satisfy. The map tests depend on order: the current sort mode
 * decides what Find compares and whether Sort does any work.
 */
#include "foundation/Containers.h"
#include "support/RecordingShell.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {
std::vector<int> Items(General::Store<int> &store) { return {store.begin(), store.end()}; }

// Sets a memory limit for one test and restores "no limit" afterwards.
struct LimitGuard {
    // The limit is an absolute total, so the headroom is added to what is counted at this moment;
    // stores filled earlier do not use it up. The destructor lifts the limit altogether instead of
    // restoring the previous one, so guards do not nest.
    explicit LimitGuard(uint64_t headroom) { General::SetMemoryLimit(General::GetCountedMemory() + headroom); }
    ~LimitGuard() { General::SetMemoryLimit(~uint64_t(0)); }
};
}  // namespace

TEST(Store, GrowsCapacityAsTwiceAndOne)
{
    General::Store<int> store("test");
    // A full store grows to twice its capacity plus one: 0, 1, 3, 7, 15. The fourth Add finds 3 of
    // 3 places taken and gets 7.
    const unsigned expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(store.Add(i), i);
        EXPECT_EQ(store.GetCapacity(), expected[i]);
    }
    General::Store<int> sparse("test");
    // Index 10 needs 11 items. The capacity still comes from the growth series, whose first value
    // that fits is 15, while the count becomes exactly 11.
    ASSERT_TRUE(sparse.EnsureIndex(10));
    EXPECT_EQ(sparse.GetCapacity(), 15u);
    EXPECT_EQ(sparse.GetItemCount(), 11u);
}

TEST(Store, OutOfRangeIndexReportsAndStaysInsideTheStore)
{
    Recorder().ExpectAssertionFailures();
    General::Store<int> store("test");
    store.Add(41);
    store.Add(42);
    // A bad index is reported and then answered with item 0, so the caller reads 41 and nothing
    // past the end. The largest unsigned value takes the same path.
    EXPECT_EQ(store[2], 41);
    EXPECT_TRUE(Recorder().LogContains("The expression !(iIndex >= GetItemCount()) is false."));
    EXPECT_EQ(store[unsigned(-1)], 41);

    // An empty store has no item 0: the access must not touch memory it does not own.
    General::Store<int> empty("empty");
    // Without clearing, the message left by the first store would satisfy the next log check.
    Recorder().Clear();
    EXPECT_EQ(empty[0], 0);
    EXPECT_TRUE(Recorder().LogContains("!(iIndex >= GetItemCount())"));
    empty[5] = 7;  // writes to scratch, not to a null buffer
    EXPECT_EQ(empty.GetItemCount(), 0u);
}

TEST(Store, SetItemCountKeepsOrDropsItems)
{
    General::Store<int> store("test");
    for (int i = 1; i <= 3; ++i)
        store.Add(i);
    ASSERT_TRUE(store.SetItemCount(5, true));
    EXPECT_EQ(store[0], 1);
    EXPECT_EQ(store[2], 3);
    // An explicit count allocates exactly what is asked: 5 here, where growth by Add would have
    // gone from 3 to 7.
    EXPECT_EQ(store.GetCapacity(), 5u);

    ASSERT_TRUE(store.SetItemCount(2, false));  // below the count: only the count changes
    EXPECT_EQ(store.GetItemCount(), 2u);
    EXPECT_EQ(store.GetCapacity(), 5u);
    EXPECT_EQ(store[1], 2);

    ASSERT_TRUE(store.SetItemCount(9, false));
    EXPECT_EQ(store.GetItemCount(), 9u);
    EXPECT_EQ(store.GetCapacity(), 9u);
}

TEST(Store, RemoveAndDuplicates)
{
    General::Store<int> store("test");
    for (int v : {3, 1, 3, 2, 1})
        store.Add(v);
    // Five items hold three distinct values, so two go. The rest comes back in ascending order,
    // not in the order of insertion.
    EXPECT_EQ(store.RemoveDuplicates(), 2u);
    EXPECT_EQ(Items(store), (std::vector<int>{1, 2, 3}));

    for (int v : {2, 5, 2})
        store.Add(v);
    // The store now holds 1, 2, 3, 2, 5, 2. All three 2s go in one call and the others keep their
    // relative order.
    EXPECT_EQ(store.Remove(2), 3u);
    EXPECT_EQ(Items(store), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(store.GetLast(), 5);

    General::Store<int> empty("test");
    EXPECT_EQ(empty.RemoveDuplicates(), 0u);
    EXPECT_EQ(empty.GetLast(), 0);
    General::Store<int *> pointers("test");
    EXPECT_EQ(pointers.GetLast(), nullptr);
}

TEST(Store, AddingAnItemOfTheStoreItselfSurvivesGrowth)
{
    General::Store<int> store("test");
    store.Add(7);
    // The argument refers into the store's own buffer, which is replaced when the store is full,
    // for example at 1, 3 and 7 items. The value has to outlive that replacement or later items
    // would be garbage.
    for (int i = 0; i < 20; ++i)
        store.Add(store[0]);
    for (int v : store)
        EXPECT_EQ(v, 7);
}

TEST(Store, NestedStoresMoveOnGrowthAndTake)
{
    General::Store<General::Store<int>> outer("outer");
    for (int i = 0; i < 10; ++i) {
        General::Store<int> inner("inner");
        inner.Add(i);
        inner.Add(i * 10);
        // Moving hands over the buffer and leaves the inner store empty. When the outer store
        // grows, the inner stores already in it have to keep their two items.
        outer.Add(std::move(inner));
        EXPECT_EQ(inner.GetItemCount(), 0u);
    }
    for (unsigned i = 0; i < 10; ++i) {
        ASSERT_EQ(outer[i].GetItemCount(), 2u);
        EXPECT_EQ(outer[i][1], int(i * 10));
    }

    General::Store<int> source("source");
    source.Add(1);
    source.Add(2);
    General::Store<int> target("target");
    // Take passes the buffer on without a copy: the counted memory stays equal, the capacity of 3
    // moves to the target and the source drops to 0.
    const uint64_t before = General::GetCountedMemory();
    target.Take(source);
    EXPECT_EQ(General::GetCountedMemory(), before);
    EXPECT_EQ(source.GetCapacity(), 0u);
    EXPECT_EQ(target.GetCapacity(), 3u);
    EXPECT_EQ(target[1], 2);
}

TEST(Store, RefusedGrowthLogsAndLeavesTheStoreUnchanged)
{
    General::Store<int> store("refused store");
    store.Add(1);
    LimitGuard limit(64);
    for (int i = 0; i < 10; ++i)
        if (store.Add(i) < 0)
            break;
    // Read only after the loop has hit the limit, so that the next Add needs a growth that is
    // refused and both numbers must stay as they are.
    const unsigned count = store.GetItemCount();
    const unsigned capacity = store.GetCapacity();
    Recorder().Clear();
    EXPECT_EQ(store.Add(99), -1);
    EXPECT_EQ(store.GetItemCount(), count);
    EXPECT_EQ(store.GetCapacity(), capacity);
    EXPECT_EQ(store[0], 1);
    const QString log = Recorder().log;
    // The message names the refused size, not the current one. At capacity 7 it would be 15 items
    // and 60 bytes, at four bytes an int.
    EXPECT_TRUE(log.contains(QString(" Cannot allocate array for %1 items. (%2 bytes)\n")
                                 .arg(capacity * 2 + 1)
                                 .arg((capacity * 2 + 1) * 4)))
        << log.toStdString();
    EXPECT_TRUE(log.contains("  ID is [refused store]\n"));
    EXPECT_TRUE(log.contains("==== Memory Blocks Begin ====\n"));
    EXPECT_TRUE(log.contains("name: refused store, at 0x"));
    EXPECT_TRUE(log.contains("==== Memory Blocks End ====\n"));
    EXPECT_FALSE(store.EnsureIndex(100));
    EXPECT_FALSE(store.SetItemCount(100, true));
    EXPECT_EQ(store.GetItemCount(), count);
}

TEST(Map, SortsFindsAndComparesWithoutOverflow)
{
    General::Map map;
    // The second values include both ends of the int range. Comparing by subtraction would
    // overflow on INT_MIN against INT_MAX and give the wrong order.
    const General::IntPair pairs[] = {{5, INT_MIN}, {1, INT_MAX}, {3, 0}, {7, -1}, {2, int(0x80000001)}};
    for (const auto &p : pairs)
        map.Add(p);
    map.Sort(General::Map::kBySecond);
    for (unsigned i = 1; i < map.GetItemCount(); ++i)
        EXPECT_LT(map[i - 1].second, map[i].second);
    // FindKey goes from a second value to its first one and returns -1 when there is none.
    EXPECT_EQ(map.FindKey(INT_MAX), 1);
    EXPECT_EQ(map.FindKey(INT_MIN), 5);
    EXPECT_EQ(map.FindKey(-1), 7);
    EXPECT_EQ(map.FindKey(42), -1);

    map.Sort(General::Map::kByFirst);
    // After sorting by first, only that half of the key counts: the key has second 0, yet the pair
    // found has -1.
    const General::IntPair key{7, 0};
    const General::IntPair *found = map.Find(&key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->second, -1);
    const General::IntPair missing{4, 0};
    EXPECT_EQ(map.Find(&missing), nullptr);

    // Sorting again in the same mode leaves the pairs alone, even when they were changed.
    map[0].first = 100;
    map.Sort(General::Map::kByFirst);
    EXPECT_EQ(map[0].first, 100);
}

// Pairs read from a file keep the order the file names only where they are in it: a map
// trusted as sorted when it is not would make Find miss what it holds.
TEST(Map, TakesASortModeOnlyWhereThePairsHoldIt)
{
    using M = General::Map;
    // `said` is the mode handed to the map and `taken` the one it ends up with. Pairs {1, 9}, {2,
    // 3} ascend by first but not by second, so kBySecond falls back to kUnsorted. An empty map
    // holds either order, and the unknown mode 7 is refused even for a single pair.
    const struct {
        std::vector<General::IntPair> pairs;
        int said, taken;
    } cases[] = {
        {{}, M::kByFirst, M::kByFirst},
        {{}, M::kBySecond, M::kBySecond},
        {{{1, 9}, {2, 3}}, M::kByFirst, M::kByFirst},
        {{{1, 9}, {2, 3}}, M::kBySecond, M::kUnsorted},
        {{{2, 3}, {1, 9}}, M::kBySecond, M::kBySecond},
        {{{2, 3}, {1, 9}}, M::kByFirst, M::kUnsorted},
        {{{1, 1}}, 7, M::kUnsorted},
        {{{1, 1}}, M::kUnsorted, M::kUnsorted},
    };
    for (const auto &c : cases) {
        M map;
        for (const auto &p : c.pairs)
            map.Add(p);
        map.TakeSortMode(c.said);
        EXPECT_EQ(map.GetSortMode(), c.taken) << c.pairs.size() << " pairs, said " << c.said;
    }
    M map;
    map.Add({2, 3});
    map.Add({1, 9});
    map.TakeSortMode(M::kByFirst);
    // Sort skips a map already in the requested mode. Had the refused kByFirst been kept, this
    // call would do nothing and Find would search 2, 1 as if it ascended.
    map.Sort(M::kByFirst);
    const General::IntPair key{1, 0};
    ASSERT_NE(map.Find(&key), nullptr) << "a refused order is sorted before the search";
}

TEST(BlockList, ArraysLinkAndUnlinkInAnyOrder)
{
    // A new block goes to the head of the list, so the chain runs c, b, a. Deleting b covers a
    // block with neighbours on both sides, deleting c covers the head.
    auto *a = new General::Store<int>("a");
    auto *b = new General::Store<int>("b");
    auto *c = new General::Store<int>("c");
    EXPECT_EQ(General::Block::Head(), c);
    delete b;
    EXPECT_EQ(c->GetNext(), a);
    delete c;
    EXPECT_EQ(General::Block::Head(), a);
    delete a;
    EXPECT_FALSE(Recorder().LogContains("Assertion failed"));
}
