// The merged voxel set of a car body: clouds end to end, groups re-indexed, per-voxel materials, its
// events, and the order it imposes on the jobs that read and write its flags.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "tests/engine/jobs/AssertCounter.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

using test::MakeCloud;

class VoxelStructureTest : public testing::Test {
protected:
    World world;
    VoxelStructure* NewStructure() { return GameObject::Create("Body")->AddComponent<VoxelStructure>(); }
};

std::vector<int> Indices(const VoxelStructure::VoxelSubStructure& sub) {
    return std::vector<int>(sub.n_indices.begin(), sub.n_indices.end());
}

TEST_F(VoxelStructureTest, MergesCloudsEndToEnd) {
    auto first = MakeCloud(test::Row(3), {{"A", {0, 2}}, {"B", {1}}});
    auto second = MakeCloud(test::Row(2, 5.0f), {{"C", {0, 1}}});
    VoxelStructure* s = NewStructure();
    int initialized = 0;
    s->VoxelStructureInitializedEvent.Add([&](VoxelStructure* raised) {
        EXPECT_EQ(raised, s);
        ++initialized;
    });
    s->Initialize(std::vector{first, second});

    EXPECT_EQ(initialized, 1);
    ASSERT_EQ(s->VoxelCount(), 5);
    ASSERT_EQ(s->subStructures.size(), 3u);
    EXPECT_EQ(Indices(s->subStructures[0]), (std::vector<int>{0, 2}));
    EXPECT_EQ(Indices(s->subStructures[1]), (std::vector<int>{1}));
    EXPECT_EQ(Indices(s->subStructures[2]), (std::vector<int>{3, 4}));
    for (int v = 0; v < 5; ++v) EXPECT_TRUE(s->n_States[v]) << v;
    EXPECT_EQ(s->materials, (std::vector<std::string_view>{"A", "B", "A", "C", "C"}));
    EXPECT_EQ(s->n_localPositions[3], glm::vec4(5.0f, 0.5f, 0.0f, 0.0f));  // the second cloud's first voxel
}

TEST_F(VoxelStructureTest, CloudWithoutGroupsStillBringsItsVoxels) {
    auto grouped = MakeCloud(test::Row(2));
    auto bare = MakeCloud(test::Row(3, 2.0f), {});
    VoxelStructure* s = NewStructure();
    s->Initialize(std::vector{grouped, bare});
    EXPECT_EQ(s->VoxelCount(), 5);
    EXPECT_EQ(s->subStructures.size(), 1u);
    EXPECT_EQ(s->materials[3], std::string_view{});
    EXPECT_TRUE(s->n_States[4]);
}

TEST_F(VoxelStructureTest, MarkAsChangedReachesEveryListenerAndNeedsNone) {
    VoxelStructure* s = NewStructure();
    s->Initialize(std::vector{MakeCloud(test::Row(1))});
    s->MarkAsChanged();  // nobody listens: nothing happens
    int calls = 0;
    s->VoxelStructureDataChangedEvent.Add([&](VoxelStructure*) { ++calls; });
    s->VoxelStructureDataChangedEvent.Add([&](VoxelStructure*) { ++calls; });
    s->MarkAsChanged();
    EXPECT_EQ(calls, 2);
}

// Listeners see the voxels a change names only while that change is announced.
TEST_F(VoxelStructureTest, ChangeNamesItsVoxelsOnlyWhileItIsAnnounced) {
    VoxelStructure* s = NewStructure();
    s->Initialize(std::vector{MakeCloud(test::Row(4))});
    const std::vector<std::int32_t> named{1, 3};
    std::vector<std::vector<std::int32_t>> seen;  // {-1} for a change that names none
    bool nest = true;
    s->VoxelStructureDataChangedEvent.Add([&](VoxelStructure* raised) {
        const auto changed = raised->ChangedVoxels();
        seen.push_back(changed ? std::vector<std::int32_t>(changed->begin(), changed->end()) : std::vector<std::int32_t>{-1});
        if (std::exchange(nest, false)) {
            raised->MarkAsChanged();  // a listener's own change, inside the named one
            const auto resumed = raised->ChangedVoxels();
            seen.push_back(resumed ? std::vector<std::int32_t>(resumed->begin(), resumed->end()) : std::vector<std::int32_t>{-1});
        }
    });
    s->MarkAsChanged(named);
    EXPECT_FALSE(s->ChangedVoxels().has_value());
    s->MarkAsChanged();
    EXPECT_EQ(seen, (std::vector<std::vector<std::int32_t>>{{1, 3}, {-1}, {1, 3}, {-1}}));
}

// A part whose file is missing or refused: the game's default assert handler would abort, so this is
// a warning and the car goes on without the part.
TEST_F(VoxelStructureTest, MissingCloudIsLeftOutWithAWarning) {
    test::AssertCounter asserts;
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    VoxelStructure* s = NewStructure();
    s->Initialize(std::vector<std::shared_ptr<const VoxelCloudSO>>{nullptr, MakeCloud(test::Row(2), {{"A", {0, 1}}})});
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
    ASSERT_EQ(Debug::Count(LogType::Warning), 1u);
    EXPECT_NE(Debug::Entries().back().text.find("'Body': cloud 1 of 2 is missing; that part is left out"), std::string::npos)
        << Debug::Entries().back().text;
    EXPECT_EQ(s->VoxelCount(), 2);
    ASSERT_EQ(s->subStructures.size(), 1u);
    EXPECT_EQ(Indices(s->subStructures[0]), (std::vector<int>{0, 1}));
}

TEST_F(VoxelStructureTest, DestroyingTheBodyReleasesEveryArrayOnce) {
    test::AssertCounter asserts;  // a double release or an array dropped unreleased would assert
    test::Body body = test::MakeBody({MakeCloud(test::Row(40))});
    world.Frame(0.02);
    Object::Destroy(body.object);
    world.Frame(0.02);
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// Readers wait for the carve in flight; a carve waits for the readers in flight; the version counts
// every write, scheduled or done.
struct FlagWriteJob {
    NativeSlice<bool> flags;
    void Execute() {
        for (bool& f : flags) f = !f;
    }
};
struct FlagReadJob {
    NativeSlice<const bool> flags;
    int* alive;
    void Execute() {
        int n = 0;
        for (bool f : flags) n += f ? 1 : 0;
        *alive = n;
    }
};

class VoxelStructureOrdering : public testing::TestWithParam<int> {
protected:
    void SetUp() override { Jobs::SetWorkerCount(GetParam()); }
    World world;
};

TEST_P(VoxelStructureOrdering, ReadersAndWritersNeverOverlap) {
    VoxelStructure* s = GameObject::Create("Body")->AddComponent<VoxelStructure>();
    s->Initialize(std::vector{MakeCloud(test::Row(64))});
    std::vector<int> seen(40, -1);
    for (int round = 0; round < 20; ++round) {
        const std::uint64_t version = s->StateVersion();
        const JobHandle write = Jobs::Schedule(FlagWriteJob{s->n_States.AsSlice()}, s->WriteDependency());
        s->SetWriter(write);
        EXPECT_EQ(s->StateVersion(), version + 1);
        const JobHandle read = Jobs::Schedule(FlagReadJob{s->n_States.AsReadOnly(), &seen[static_cast<std::size_t>(2 * round)]},
                                              s->ReadDependency());
        s->AddReader(read);
        const JobHandle again = Jobs::Schedule(
            FlagReadJob{s->n_States.AsReadOnly(), &seen[static_cast<std::size_t>(2 * round + 1)]}, s->ReadDependency());
        s->AddReader(again);
    }
    s->BeginMainThreadWrite();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], (i / 2) % 2 == 0 ? 0 : 64) << i;
}

INSTANTIATE_TEST_SUITE_P(Workers, VoxelStructureOrdering, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
