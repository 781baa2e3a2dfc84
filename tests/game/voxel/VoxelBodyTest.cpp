// A whole car body from content: hit at random points until destroyed, then repaired to full, with its
// meshes and boxes checked against the alive voxels at every step; and destroyed with every kind of job
// still in flight. Run under the sanitizer lanes, these are where a race or a job outliving its buffers
// would show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/random/Random.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tests/engine/jobs/AssertCounter.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

using test::Body;
using test::BodySettings;
using test::MakeBody;

std::shared_ptr<const VoxelCloudSO> Content(const char* name) {
    return VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/" + name + ".zvox");
}

BodySettings CarSettings() {
    BodySettings s;
    s.minimumVoxelRatio = 0.2f;
    s.horizontalDivisions = 5;
    s.verticalDivisions = 9;
    s.boundsCoverage = {2.6f, 4.8f};
    return s;
}

using Centre = std::tuple<int, int, int>;  // in 1e-4 world units, clear of the lattice's half steps

Centre Key(glm::vec3 p) {
    return {static_cast<int>(std::lround(p.x * 10000.0f)), static_cast<int>(std::lround(p.y * 10000.0f)),
            static_cast<int>(std::lround(p.z * 10000.0f))};
}

// Every group's mesh draws exactly its alive voxels; every box covers exactly its cell's alive cubes.
void ExpectBodyFollowsItsVoxels(const Body& body, const std::string& when) {
    const VoxelStructure& s = *body.structure;
    for (const auto& builder : body.builder->builders()) {
        std::multiset<Centre> expected, drawn;
        for (const std::int32_t v : s.subStructures[static_cast<std::size_t>(builder->subStructureIndex())].n_indices)
            if (s.n_States[v]) expected.insert(Key(glm::vec3(s.n_localPositions[v])));
        const Mesh& mesh = *builder->targetMesh();
        ASSERT_EQ(mesh.indexCount(), 36 * static_cast<int>(expected.size())) << when;
        std::vector<VoxelVertexData> vertices(static_cast<std::size_t>(mesh.vertexCount()));
        if (!vertices.empty()) std::memcpy(vertices.data(), mesh.GetVertexBufferData(0).data(), vertices.size() * sizeof(VoxelVertexData));
        for (std::size_t first = 0; first < vertices.size(); first += 24) {
            glm::vec3 sum(0.0f);
            for (std::size_t k = 0; k < 24; ++k) sum += vertices[first + k].position;
            drawn.insert(Key(sum / 24.0f));
        }
        EXPECT_EQ(drawn, expected) << when << ", group " << builder->subStructureIndex();
    }
    const auto& cells = body.colliders->calculators();
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const BoundsData& cell = cells[n]->maxBounds;
        bool any = false;
        BoundsData fit;
        for (int v = 0; v < s.VoxelCount(); ++v) {
            const glm::vec4 p = s.n_localPositions[v];
            if (!s.n_States[v] || !(cell.minX < p.x && p.x < cell.maxX && cell.minY < p.z && p.z < cell.maxY)) continue;
            const BoundsData cube{p.x - 0.0695f, p.x + 0.0695f, p.z - 0.0695f, p.z + 0.0695f};
            if (any) fit.Merge(cube);
            else fit = cube;
            any = true;
        }
        const GameObject& box = body.colliders->boundsTransforms()[n]->gameObject();
        ASSERT_EQ(box.activeSelf(), any) << when << ", cell " << n;
        if (any) {
            EXPECT_EQ(cells[n]->calculatedBounds, fit) << when << ", cell " << n;
        }
    }
}

class VoxelBodyTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { Jobs::SetWorkerCount(GetParam()); }
    World world;
};

// Two frames per step: the hit is carved and rebuilt in the first, the boxes follow in the second.
TEST_P(VoxelBodyTest, HitUntilDestroyedThenRepairedToFull) {
    auto chassis = Content("chassis_hauler");
    auto bumper = Content("bumper_plow");
    ASSERT_TRUE(chassis && bumper);
    Body body = MakeBody({chassis, bumper}, CarSettings());
    body.object->transform().SetPosition(glm::vec3(3.0f, 0.0f, -2.0f));
    world.RunFrames(2, 0.02);
    ExpectBodyFollowsItsVoxels(body, "after set-up");

    RandomStream random(42);
    float health = 100.0f;
    int step = 0;
    while (health > 0.0f) {
        const float damage = random.Range(4.0f, 14.0f);
        health -= damage;
        const glm::vec3 hit = body.object->transform().position() +
                              glm::vec3(random.Range(-1.6f, 1.6f), random.Range(0.0f, 1.8f), random.Range(-2.4f, 3.2f));
        if (health > 0.0f) body.manipulator->CarveVoxels(hit, damage / 100.0f);
        else body.manipulator->CarveAllVoxels();
        world.RunFrames(2, 0.02);
        ExpectBodyFollowsItsVoxels(body, "hit " + std::to_string(++step));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(test::AliveCount(*body.structure), 0);

    while (test::AliveCount(*body.structure) < body.structure->VoxelCount()) {
        body.manipulator->RepairVoxels(random.Range(0.05f, 0.25f));
        world.RunFrames(2, 0.02);
        ExpectBodyFollowsItsVoxels(body, "repair after step " + std::to_string(++step));
        if (HasFatalFailure()) return;
    }
}

TEST_P(VoxelBodyTest, LateHitWhileTheFrameReadsTheFlagsIsDrawnOneRebuildLater) {
    Body body = MakeBody({Content("chassis_brawler"), Content("bumper_spikes")}, CarSettings());
    world.RunFrames(2, 0.02);
    // As a routine late in the frame would: meshes and boxes are being rebuilt, then a hit lands.
    body.structure->MarkAsChanged();
    body.manipulator->CarveVoxels(glm::vec3(0.5f, 0.8f, 1.6f), 0.3f);
    body.manipulator->RepairVoxels(0.1f);
    world.RunFrames(3, 0.02);
    ExpectBodyFollowsItsVoxels(body, "after the late hit");
}

// Stands for whatever runs after the car's own end-of-frame work (a preview rebuilt on a card press):
// it hits the car and asks for rebuilds just before the frame's destructions.
class LateSaboteur : public Component {
public:
    Body body;
    Routine HitAtEndOfFrame() {
        for (;;) {
            co_await WaitForEndOfFrame{};
            if (!body.object) continue;
            body.manipulator->CarveVoxels(glm::vec3(0.3f, 0.6f, 0.5f), 0.2f);
            body.structure->MarkAsChanged();
            body.manipulator->RepairVoxels(0.1f);
        }
    }
};

TEST_P(VoxelBodyTest, DestroyedWithJobsInFlightReleasesEverythingSafely) {
    test::AssertCounter asserts;
    auto* saboteur = GameObject::Create("Saboteur")->AddComponent<LateSaboteur>();
    for (int round = 0; round < 4; ++round) {
        saboteur->body = MakeBody({Content("chassis_scout"), Content("bumper_roller")}, CarSettings(), "Preview");
        if (round == 0) saboteur->StartRoutine(saboteur->HitAtEndOfFrame());
        // Round 0 goes at once, with its cell lists still filling; the others after a few frames.
        world.RunFrames(round, 0.02);
        Object::Destroy(saboteur->body.object);
        world.Frame(0.02);
        saboteur->body = {};
    }
    // And a whole world torn down (a scene load) with carves, rebuilds and refits in flight.
    Body last = MakeBody({Content("chassis_hauler"), Content("bumper_plow")}, CarSettings());
    world.RunFrames(2, 0.02);
    last.manipulator->CarveVoxels(glm::vec3(0.0f, 0.5f, 1.0f), 0.5f);
    last.structure->MarkAsChanged();
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
}

INSTANTIATE_TEST_SUITE_P(Workers, VoxelBodyTest, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
