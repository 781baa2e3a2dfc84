// The part databases as the car parts manifest makes them: every chassis with every bumper becomes a
// car body through the game's template (all 78 clouds, meshes and boxes built); every tire has its
// wheel; a manifest that leaves a part type without art is refused whole, naming what is missing; the
// first entry of a type wins, and a missing bumper leaves the chassis cloud alone.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "game/car/CarTemplates.h"
#include "game/car/CarVoxelDatabaseSO.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/framework/Pooling.h"
#include "game/voxel/VoxelCloudSO.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"
#include "support/PhysicsTestWorld.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

// The manifest is parsed anew on each call, so a refusal case can damage its own copy and the next
// case still starts from the shipped one.
OrderedJson Manifest() {
    std::ifstream in(std::string(ZEMBA_CONTENT_DIR) + "/" + CarVoxelDatabaseSO::MANIFEST);
    return OrderedJson::parse(in);
}

// ---- every chassis with every bumper, through the template ----

struct Pair {
    ChassisType chassis;
    BumperType bumper;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print a case's parameter when
// a check fails.
void PrintTo(const Pair& p, std::ostream* os) { *os << PartTypeName(p.chassis) << "+" << PartTypeName(p.bumper); }

// Casting each number from 0 to the count relies on the enum members being numbered consecutively
// from 0. The chassis is the outer loop, so the cases of one chassis run next to each other.
std::vector<Pair> AllPairs() {
    std::vector<Pair> out;
    for (int c = 0; c < PartTypeCount<ChassisType>(); ++c)
        for (int b = 0; b < PartTypeCount<BumperType>(); ++b) out.push_back({static_cast<ChassisType>(c), static_cast<BumperType>(b)});
    return out;
}

class EveryCarBody : public ::testing::TestWithParam<Pair> {};

// The log capture opens before the clouds are fetched and the car is built, so a warning or error
// from either step fails the last check.
TEST_P(EveryCarBody, LoadsAndBuildsItsMeshAndBoxesThroughTheTemplate) {
    test::LogCapture log;
    const CarVoxelDatabaseSO& db = *CarVoxelDatabaseSO::Shared();
    std::shared_ptr<const VoxelCloudSO> chassis, bumper;
    // Both clouds come back through the two out parameters, and a null one means the database has
    // no such part.
    db.GetVoxelClouds(GetParam().chassis, GetParam().bumper, chassis, bumper);
    ASSERT_TRUE(chassis && bumper);
    for (const auto& cloud : {chassis, bumper}) {
        // The bounds hold for each cloud by itself, not for the sum: chassis and bumper must both
        // lie between 1000 and 4000 voxels.
        EXPECT_GE(cloud->VoxelCount(), 1000) << cloud->name;
        EXPECT_LE(cloud->VoxelCount(), 4000) << cloud->name;
    }

    PhysicsTestWorld w;
    // Being static, the template is built once and shared by all the pairs that run in this
    // process. The pair reaches the car only through the config, so one blueprint has to serve
    // every combination.
    static const Prefab carTemplate = CarAssembly::Template(CarTemplates::Blueprint("Car", CarDriver::None));
    CarConfig config;
    config.chassisType = GetParam().chassis;
    config.bumperType = GetParam().bumper;
    const Car car = CarAssembly::Spawn(carTemplate, config, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    w.Step(2);
    ASSERT_TRUE(car.body && car.body->IsInitialized());
    // The body holds the two clouds end to end. With a chassis of 1500 voxels and a bumper of 1200
    // the count is 2700, and the bumper's first voxel sits at index 1500, which is what the next
    // two checks read.
    ASSERT_EQ(car.body->VoxelCount(), chassis->VoxelCount() + bumper->VoxelCount());
    EXPECT_EQ(car.body->n_localPositions[0], chassis->localPositions[0]) << "chassis first";
    EXPECT_EQ(car.body->n_localPositions[chassis->VoxelCount()], bumper->localPositions[0]) << "then the bumper";
    // These are the parts the shared voxel helper needs to compare the mesh and the boxes with the
    // voxel states.
    test::Body body{&car.body->gameObject(), car.body.Get(), car.body->gameObject().GetComponent<VoxelMeshBuilder>(),
                    car.body->gameObject().GetComponent<VoxelStateManipulator>(),
                    car.body->gameObject().GetComponent<VoxelColliderGenerator>()};
    ASSERT_TRUE(body.builder && body.colliders);
    EXPECT_FALSE(body.builder->builders().empty());
    test::ExpectBodyFollowsItsVoxels(body, "as built");
    int activeBoxes = 0;
    // Only boxes whose own object is switched on are counted, so entries of the list that are off
    // cannot make up the number. At least nine have to be on.
    for (const BoxCollider* box : body.colliders->boxColliders()) activeBoxes += box->gameObject().activeSelf() ? 1 : 0;
    EXPECT_GT(activeBoxes, 8);
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
}

// The generator turns each pair into a test name such as ChassisA_BumperA. GoogleTest requires
// these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Manifest, EveryCarBody, ::testing::ValuesIn(AllPairs()), [](const auto& p) {
    return std::string(PartTypeName(p.param.chassis)) + "_" + std::string(PartTypeName(p.param.bumper));
});

TEST(TireInfoDatabase, EveryTireTypeHasItsWheel) {
    const TireInfoDatabaseSO& db = *TireInfoDatabaseSO::Shared();
    // The asserts stop the test before a missing entry or mesh is dereferenced; the plain
    // expectations let the remaining types still be checked.
    for (int t = 0; t < PartTypeCount<TireType>(); ++t) {
        const TireInfo* info = db.GetTireInfo(static_cast<TireType>(t));
        ASSERT_NE(info, nullptr) << t;
        ASSERT_TRUE(info->mesh.tire && info->mesh.rim);
        EXPECT_GT(info->mesh.tire->indexCount(), 0);
        EXPECT_GT(info->mesh.rim->indexCount(), 0);
        EXPECT_FALSE(info->tireMaterial.empty());
        EXPECT_GE(info->scale, 0.5f);
        EXPECT_LE(info->scale, 1.3f);
    }
}

// ---- refusals ----

struct Refusal {
    const char* name;
    // Edits the parsed manifest in place, before the loader sees it.
    std::function<void(OrderedJson&)> breakIt;
    std::vector<const char*> named;  // in the error line
    bool tires = false;              // the tire database's manifest, not the voxel one's
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ManifestRefusal : public ::testing::TestWithParam<Refusal> {};

// The manifest is damaged first and the capture opened after, so the captured lines come from the
// load alone. Other error lines may precede the refusal, but the refusal itself has to be the last
// one and must carry the file's name, the word "refused" and each expected part.
TEST_P(ManifestRefusal, IsWholeWithOneLineNamingWhatIsMissing) {
    OrderedJson manifest = Manifest();
    GetParam().breakIt(manifest);
    test::LogCapture log;
    // "parts.json" is only the label the loader is to repeat in its error; the manifest is passed
    // in already parsed. The tire loader also gets the real shapes from the content folder, so a
    // tire case can fail only through what was changed in the manifest.
    const bool loaded = GetParam().tires ? TireInfoDatabaseSO::FromJson(manifest, "parts.json", TireMesh::LoadShapes(
                                                                             std::string(ZEMBA_CONTENT_DIR) + "/data/tires.json"))
                                                 .has_value()
                                         : CarVoxelDatabaseSO::FromJson(manifest, "parts.json").has_value();
    EXPECT_FALSE(loaded);
    const auto errors = log.Lines(LogType::Error);
    ASSERT_FALSE(errors.empty());
    const std::string& refusal = errors.back();
    EXPECT_NE(refusal.find("parts.json"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("refused"), std::string::npos) << refusal;
    for (const char* name : GetParam().named) EXPECT_NE(refusal.find(name), std::string::npos) << name << " in: " << refusal;
}

// Returns a reference into the manifest, so an edit of the result changes the manifest itself. An
// unknown type throws, which fails the case instead of letting it run on a manifest that was never
// damaged.
OrderedJson& ChassisEntry(OrderedJson& m, const char* type) {
    for (OrderedJson& c : m["chassisPairs"])
        if (c["type"] == type) return c;
    throw std::runtime_error(type);
}

// Cases that erase by index rest on the order of the shipped manifest: entry 12 of the chassis
// list has to be E_ChassisJ and entry 2 of the tires TireC. Reordering the manifest means
// adjusting these numbers or the expected names.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestRefusal,
    ::testing::Values(
        Refusal{"AChassisLeftOut", [](OrderedJson& m) { m["chassisPairs"].erase(12); }, {"E_ChassisJ"}},
        Refusal{"TwoBumpersOfOneChassisLeftOut",
                [](OrderedJson& m) {
                    OrderedJson& bumpers = ChassisEntry(m, "ChassisC")["bumperPairs"];
                    // The higher index goes first. Erasing 1 first would move BumperE from index 4
                    // to 3, and the second erase would miss it.
                    bumpers.erase(4);
                    bumpers.erase(1);
                },
                {"ChassisC (BumperB, BumperE)"}},
        Refusal{"ATypeNoMember", [](OrderedJson& m) { ChassisEntry(m, "E_ChassisG")["type"] = "E_ChassisH"; }, {"E_ChassisG"}},
        Refusal{"ACloudThatIsNotThere", [](OrderedJson& m) { ChassisEntry(m, "ChassisD")["bumperPairs"][2]["cloud"] = "bumpers/hotrod/none"; },
                {"ChassisD (BumperC)"}},
        // A name that leads out of content/voxels is never opened.
        Refusal{"ACloudOutsideTheContent", [](OrderedJson& m) { ChassisEntry(m, "ChassisA")["cloud"] = "../../../etc/passwd"; },
                {"ChassisA"}},
        Refusal{"NoChassisPairsAtAll", [](OrderedJson& m) { m.erase("chassisPairs"); }, {"ChassisA", "E_ChassisJ"}},
        Refusal{"ATireLeftOut", [](OrderedJson& m) { m["tireInfos"].erase(2); }, {"TireC"}, true},
        Refusal{"ATireOfNoShape", [](OrderedJson& m) { m["tireInfos"][4]["mesh"] = "slick"; }, {"TireE"}, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CarVoxelDatabase, TheFirstEntryOfATypeWinsAndAMissingBumperLeavesTheChassisAlone) {
    // Three separate clouds, so the pointer comparisons below tell exactly which entry an answer
    // came from.
    const auto a = test::MakeCloud(test::Row(3));
    const auto b = test::MakeCloud(test::Row(4));
    const auto c = test::MakeCloud(test::Row(5));
    CarVoxelDatabaseSO db;
    // Each call appends another entry for the same chassis type, which makes the second call a
    // duplicate of the first.
    auto add = [&](std::shared_ptr<const VoxelCloudSO> cloud, std::vector<BumperPair> bumpers) {
        ChassisPair& pair = db.chassisPairs.emplace_back();
        pair.type = ChassisType::ChassisB;
        pair.cloud = std::move(cloud);
        pair.bumperPairs = std::move(bumpers);
    };
    add(a, {{BumperType::BumperA, b}});
    add(c, {{BumperType::BumperA, c}, {BumperType::BumperD, c}});
    // Both pointers start out on c, the cloud of the losing entry, so a lookup that left them
    // untouched would fail the checks.
    std::shared_ptr<const VoxelCloudSO> chassis = c, bumper = c;
    db.GetVoxelClouds(ChassisType::ChassisB, BumperType::BumperA, chassis, bumper);
    EXPECT_EQ(chassis, a);
    EXPECT_EQ(bumper, b);
    // Only the second entry has a BumperD. The lookup must stay with the first entry and return no
    // bumper, not go on searching or mix the two entries.
    db.GetVoxelClouds(ChassisType::ChassisB, BumperType::BumperD, chassis, bumper);
    EXPECT_EQ(chassis, a) << "the first chassis entry, which has no BumperD";
    EXPECT_EQ(bumper, nullptr);
    // A chassis cloud alone is not enough here: without the bumper the pair counts as having no
    // clouds.
    EXPECT_FALSE(db.HasClouds(ChassisType::ChassisB, BumperType::BumperD));
    // No entry has this chassis, so both results are cleared, even though BumperA exists under
    // another chassis.
    db.GetVoxelClouds(ChassisType::E_ChassisA, BumperType::BumperA, chassis, bumper);
    EXPECT_EQ(chassis, nullptr);
    EXPECT_EQ(bumper, nullptr);
}

}  // namespace
}  // namespace zemba
