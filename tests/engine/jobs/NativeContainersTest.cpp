// Native arrays and lists on the main thread: allocation, fixed capacity, the stack use of the carved
// list, and every misuse asserting while staying memory-safe (the ASan lane runs these).
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "tests/engine/jobs/AssertCounter.h"

namespace zemba {
namespace {

// An array owns its block and must be disposed once, so a copy would leave two owners of the same
// memory. Moving has to stay possible without throwing.
static_assert(!std::is_copy_constructible_v<NativeArray<int>> &&
              std::is_nothrow_move_constructible_v<NativeArray<int>>);
static_assert(!std::is_copy_constructible_v<NativeList<int>> && std::is_nothrow_move_constructible_v<NativeList<int>>);
// A slice may gain const on its way into a read-only job but may not lose it, so a read-only view
// cannot be turned back into a writable one.
static_assert(std::is_convertible_v<NativeSlice<int>, NativeSlice<const int>>);
static_assert(!std::is_convertible_v<NativeSlice<const int>, NativeSlice<int>>);

struct VertexLike {
    float position[3];
    float normal[3];
};

// ---- NativeArray -----------------------------------------------------------------------------------

TEST(NativeArray, ClearMemoryZeroFillsEveryElement) {
    // No option is passed here, so this also pins down that clearing is the default; the array
    // below asks for it by name.
    NativeArray<VertexLike> vertices(24 * 300);
    NativeArray<bool> flags(1001, NativeArrayOptions::ClearMemory);
    int nonZero = 0;
    for (const VertexLike& v : vertices)
        for (int k = 0; k < 3; ++k) nonZero += (v.position[k] != 0.0f) + (v.normal[k] != 0.0f);
    for (bool f : flags) nonZero += f;
    EXPECT_EQ(nonZero, 0);
    EXPECT_EQ(vertices.Length(), 7200);
    EXPECT_EQ(flags.Length(), 1001);
    vertices.Dispose();
    flags.Dispose();
}

TEST(NativeArray, UninitializedMemoryHasItsLengthAndTakesWrites) {
    NativeArray<int> sorted(500, NativeArrayOptions::UninitializedMemory);
    // Every element is written before it is read, since the initial contents are unspecified with
    // this option.
    for (int i = 0; i < sorted.Length(); ++i) sorted[i] = i;
    EXPECT_EQ(sorted.Length(), 500);
    EXPECT_EQ(sorted[499], 499);
    sorted.Dispose();
}

TEST(NativeArray, CreatedOnlyBetweenConstructionAndDispose) {
    NativeArray<int> never;
    // Length zero still counts as created, so this array needs its Dispose like the others, unlike
    // the default-constructed one above.
    NativeArray<int> empty(0);
    NativeArray<int> source(8);
    source[3] = 7;
    // Pointer and slice are both taken before the move, so the checks below can tell whether the
    // block stayed where it was.
    const int* block = source.data();
    NativeSlice<int> slice = source.AsSlice();
    NativeArray<int> moved(std::move(source));

    EXPECT_FALSE(never.IsCreated());
    EXPECT_TRUE(empty.IsCreated());
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_FALSE(source.IsCreated());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(moved.IsCreated());
    EXPECT_EQ(moved.data(), block);  // a move never copies the block, so views taken before stay valid
    EXPECT_EQ(slice[3], 7);

    // Only the arrays that are still created are disposed. Calling Dispose on never or on the
    // moved-from source would assert.
    empty.Dispose();
    moved.Dispose();
    EXPECT_FALSE(moved.IsCreated());
    EXPECT_EQ(moved.Length(), 0);
}

TEST(NativeArray, ReleaseMisuseAsserts) {
    // Declared outside the inner block so that it still counts when the arrays in there are
    // destroyed.
    test::AssertCounter asserts;
    {
        NativeArray<int> twice(4);
        twice.Dispose();
        twice.Dispose();
        EXPECT_EQ(asserts.Count(), 1) << "second Dispose";

        NativeArray<int> never;
        never.Dispose();
        EXPECT_EQ(asserts.Count(), 2) << "Dispose of an array never created";

        // Asserts in its destructor at the closing brace. The two arrays above are no longer
        // created by then and add nothing, so the count goes from 2 to 3.
        NativeArray<int> forgotten(16);
    }
    EXPECT_EQ(asserts.Count(), 3) << "destroyed without Dispose";

    NativeArray<int> target(4);
    // After the assignment target owns the block of two elements, which still needs the Dispose at
    // the end.
    target = NativeArray<int>(2);  // the first block is dropped without Dispose
    EXPECT_EQ(asserts.Count(), 4) << "overwritten without Dispose";
    EXPECT_EQ(target.Length(), 2);
    target.Dispose();
}

TEST(NativeArray, UseAfterDisposeAssertsAndTouchesNoFreedMemory) {
    test::AssertCounter asserts;
    NativeArray<int> released(64);
    released.Dispose();
    // Index 0 was valid while the array lived, so it is the released state that must be caught
    // here. The write, the read and the view request give one assertion each.
    released[0] = 5;
    const int read = released[63];
    (void)read;
    NativeSlice<const int> view = released.AsReadOnly();
    EXPECT_EQ(asserts.Count(), 3);
    // The view must come back empty, not pointing at the released block with the old length of 64.
    EXPECT_EQ(view.Length(), 0);
    EXPECT_NE(asserts.LastMessage().find("not created or already released"), std::string::npos);
}

TEST(NativeArray, OutOfRangeIndexAssertsAndLeavesTheArrayAlone) {
    // The nearest misses on both sides of 0 to 9, then the extremes of int, where a range check
    // that does arithmetic on the index could overflow.
    const int indices[] = {-1, 10, 11, 1000, INT_MIN, INT_MAX};
    for (int index : indices) {
        // A fresh counter for each index, so one assertion is expected every time and the totals
        // do not add up across the loop.
        test::AssertCounter asserts;
        NativeArray<int> values(10);
        values[index] = 99;  // lands on scratch, not past the block (the ASan lane would say so)
        int sum = 0;
        // The array starts out zeroed, so any other sum means that the 99 landed inside it.
        for (int v : values) sum += v;
        EXPECT_EQ(asserts.Count(), 1) << "index " << index;
        EXPECT_EQ(sum, 0) << "index " << index;
        values.Dispose();
    }
}

// ---- NativeList ------------------------------------------------------------------------------------

TEST(NativeList, CapacityIsFixedAndAnOverflowIsDropped) {
    test::AssertCounter asserts;
    NativeList<int> list(3);
    // Compared again after the overflow and after Clear: the list must neither grow into a new
    // block nor give this one up.
    const int* block = list.data();
    EXPECT_TRUE(list.Add(10));
    EXPECT_TRUE(list.Add(11));
    EXPECT_TRUE(list.Add(12));
    // The fourth value finds three slots taken: Add returns false, asserts once and leaves the
    // length at 3.
    EXPECT_FALSE(list.Add(13));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(list.Length(), 3);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list.data(), block);
    EXPECT_EQ(list[2], 12);

    list.Clear();
    EXPECT_EQ(list.Length(), 0);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_TRUE(list.Add(20));
    EXPECT_EQ(list[0], 20);
    EXPECT_EQ(list.data(), block);
    list.Dispose();
}

// The repair walk of the carved list: last carved comes back first.
TEST(NativeList, LastAndRemoveLastPopInReverseOrder) {
    NativeList<int> carved(8);
    for (int voxel : {4, 9, 2, 7}) carved.Add(voxel);
    std::vector<int> restored;
    // The emptiness check has to come first, because both Last and RemoveLast assert on an empty
    // list.
    while (!carved.IsEmpty()) {
        restored.push_back(carved.Last());
        carved.RemoveLast();
    }
    EXPECT_EQ(restored, (std::vector<int>{7, 2, 9, 4}));
    carved.Dispose();
}

TEST(NativeList, RemoveAtSwapBackMovesTheLastIntoTheGap) {
    NativeList<int> alive(5);
    // Holds 0, 10, 20, 30, 40. Removing index 1 moves 40 into the gap, giving 0, 40, 20, 30;
    // removing index 3 then just drops the 30, as there is nothing to move.
    for (int i = 0; i < 5; ++i) alive.Add(i * 10);
    alive.RemoveAtSwapBack(1);
    EXPECT_EQ(alive.Length(), 4);
    EXPECT_EQ(alive[1], 40);
    alive.RemoveAtSwapBack(3);  // the last one itself
    EXPECT_EQ(alive.Length(), 3);
    EXPECT_EQ(alive[0], 0);
    EXPECT_EQ(alive[2], 20);
    alive.Dispose();
}

TEST(NativeList, ReadOnlyViewShowsTheElementsAtTheTimeItIsTaken) {
    NativeList<int> list(4);
    list.Add(1);
    list.Add(2);
    // The length is fixed at 2 here. The later Add fits into the capacity of 4, so the block stays
    // put and the view remains readable.
    NativeList<int>::ReadOnly view = list.AsReadOnly();
    list.Add(3);
    EXPECT_EQ(view.Length(), 2);
    EXPECT_EQ(view[1], 2);
    EXPECT_EQ(list.AsReadOnly().Length(), 3);
    list.Dispose();
}

struct EmptyListCase {
    const char* name;
    void (*action)(NativeList<int>&);
};
void PrintTo(const EmptyListCase& c, std::ostream* out) { *out << c.name; }

class NativeListOnEmpty : public testing::TestWithParam<EmptyListCase> {};

// Each action must report once and leave the length at 0, in particular without letting it drop
// below zero.
TEST_P(NativeListOnEmpty, AssertsAndChangesNothing) {
    test::AssertCounter asserts;
    NativeList<int> list(4);
    GetParam().action(list);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(list.Length(), 0);
    list.Dispose();
}

// Two of the actions, Last and Index, write through the reference they get back, so even the
// failing call has to return something that can be written to.
INSTANTIATE_TEST_SUITE_P(
    Actions, NativeListOnEmpty,
    testing::Values(EmptyListCase{"Last", [](NativeList<int>& l) { l.Last() = 3; }},
                    EmptyListCase{"RemoveLast", [](NativeList<int>& l) { l.RemoveLast(); }},
                    EmptyListCase{"Index", [](NativeList<int>& l) { l[0] = 3; }},
                    EmptyListCase{"RemoveAtSwapBack", [](NativeList<int>& l) { l.RemoveAtSwapBack(0); }}),
    [](const testing::TestParamInfo<EmptyListCase>& param) { return std::string(param.param.name); });

TEST(NativeList, ReleasedListRefusesEveryUse) {
    test::AssertCounter asserts;
    NativeList<int> list(4);
    NativeList<int>::ParallelWriter early = list.AsParallelWriter();
    (void)early;
    list.Dispose();
    EXPECT_FALSE(list.Add(1));
    EXPECT_FALSE(list.AsParallelWriter().Add(1));
    list.Clear();
    list.Dispose();
    // Five calls follow the first Dispose, counting AsParallelWriter and the Add on its result
    // separately, and each one asserts once.
    EXPECT_EQ(asserts.Count(), 5);
    EXPECT_EQ(list.Length(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(NativeList, DestroyedWithoutDisposeAsserts) {
    test::AssertCounter asserts;
    { NativeList<int> forgotten(10); }
    EXPECT_EQ(asserts.Count(), 1);
}

// ---- NativeSlice -----------------------------------------------------------------------------------

TEST(NativeSlice, SubSlicesStayInsideTheirParent) {
    test::AssertCounter asserts;
    NativeArray<int> buffer(36);
    for (int i = 0; i < 36; ++i) buffer[i] = i;
    NativeSlice<int> all = buffer.AsSlice();

    // Covers elements 12 to 23 of the parent, so its index 0 is the parent's 12.
    NativeSlice<int> second = all.Slice(12, 12);
    EXPECT_EQ(second.Length(), 12);
    EXPECT_EQ(second[0], 12);
    // A start equal to the length is allowed as long as nothing is taken.
    EXPECT_EQ(all.Slice(36, 0).Length(), 0);
    EXPECT_EQ(asserts.Count(), 0);

    // Three ways to leave the parent: a start before it, an end past it (30 + 7 = 37 of 36), and a
    // negative length. Each asserts and yields an empty slice.
    EXPECT_TRUE(all.Slice(-1, 2).IsEmpty());
    EXPECT_TRUE(all.Slice(30, 7).IsEmpty());
    EXPECT_TRUE(all.Slice(0, -1).IsEmpty());
    second[12] = -1;  // one past the sub-slice: caught even though the parent has room
    EXPECT_EQ(asserts.Count(), 4);
    // Index 12 of the sub-slice would be element 24 of the buffer, which is valid memory, so this
    // comparison is what shows that the write was kept out.
    EXPECT_EQ(buffer[24], 24);
    buffer.Dispose();
}

}  // namespace
}  // namespace zemba
