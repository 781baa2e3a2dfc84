// The authored collision matrix: what it reads, and one log line with the fallback for each bad field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/CollisionMatrix.h"

namespace zemba {
namespace {

// Builds matrices from JSON text or from a file, then checks both the resulting layer pairs and
// the shared Debug log. That log is global, so the fixture empties it before each test and mutes
// its echo to stderr until the test ends. This lets a test count warnings from zero. The table of
// bad fields runs on the same fixture, one malformed document per case.
class CollisionMatrixTest : public ::testing::Test {
protected:
    CollisionMatrixTest() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    ~CollisionMatrixTest() override { Debug::SetEchoToStderr(true); }
    // Takes the newest entry whatever its type, so it is the warning only if nothing was logged
    // after it. An empty log gives an empty string, which makes the find checks fail instead of
    // reading past the end.
    static std::string LastWarning() {
        auto entries = Debug::Entries();
        return entries.empty() ? std::string() : entries.back().text;
    }
};

TEST_F(CollisionMatrixTest, ReadsNamesAndIgnoredPairsSymmetrically) {
    auto m = CollisionMatrix::FromJson(nlohmann::ordered_json::parse(R"({
        "layers": {"8": "Car", "10": "LooseWheel"},
        "ignore": [["Car", "LooseWheel"], [11, 12]]
    })"), "layers.json");
    EXPECT_EQ(m.NameToLayer("Car"), 8);
    EXPECT_FALSE(m.Collides(8, 10));
    EXPECT_FALSE(m.Collides(10, 8));
    EXPECT_FALSE(m.Collides(12, 11));
    // Ignoring 8 with 10 must leave the rest of row 8 alone, its own diagonal included.
    EXPECT_TRUE(m.Collides(8, 8));
    EXPECT_EQ(m.Row(8) & (1u << 10), 0u);
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u);
}

struct BadField {
    const char* json;
    const char* field;  // the log line must name it
};

class BadFields : public CollisionMatrixTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadFields, LogOnceNamingTheFileAndFieldAndFallBack) {
    auto m = CollisionMatrix::FromJson(nlohmann::ordered_json::parse(GetParam().json), "layers.json");
    EXPECT_EQ(Debug::Count(LogType::Warning), 1u);
    EXPECT_NE(LastWarning().find("layers.json"), std::string::npos);
    EXPECT_NE(LastWarning().find(GetParam().field), std::string::npos) << LastWarning();
    // Layer 9 is the valid half of two bad pairs, ["Nope", 9] and [9, 40], so a partly applied
    // pair would show up here.
    for (int a = 0; a < 32; ++a) EXPECT_TRUE(m.Collides(a, 9));  // nothing half-applied
}

// Each text is valid JSON, since parse runs before FromJson and would throw on bad syntax. The
// faults are in the content: 40 lies outside layers 0 to 31, 7 is no name, and a pair has three
// entries.
INSTANTIATE_TEST_SUITE_P(Table, BadFields,
                         ::testing::Values(BadField{R"({"layers": {"40": "Far"}})", "layers.40"},
                                           BadField{R"({"layers": {"x": "Bad"}})", "layers.x"},
                                           BadField{R"({"layers": {"3": 7}})", "layers.3"},
                                           BadField{R"({"layers": []})", "layers"},
                                           BadField{R"({"ignore": {"a": 1}})", "ignore"},
                                           BadField{R"({"ignore": [["Nope", 9]]})", "ignore[0]"},
                                           BadField{R"({"ignore": [[1, 2, 3]]})", "ignore[0]"},
                                           BadField{R"({"ignore": [[9, 40]]})", "ignore[0]"},
                                           BadField{R"([1, 2])", "(root)"}));

TEST_F(CollisionMatrixTest, AMissingFileFallsBackToEverythingColliding) {
    auto m = CollisionMatrix::Load("/nonexistent/physics_layers.json");
    EXPECT_EQ(Debug::Count(LogType::Warning), 1u);
    EXPECT_NE(LastWarning().find("physics_layers.json"), std::string::npos);
    EXPECT_TRUE(m.Collides(10, 11));
}

TEST_F(CollisionMatrixTest, TheShippedMatrixLoadsCleanly) {
    auto m = CollisionMatrix::Load(std::string(ZEMBA_CONTENT_DIR) + "/data/physics_layers.json");
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u) << LastWarning();
    // These numbers are pinned to the content file, so renumbering a layer there must be matched
    // here.
    EXPECT_EQ(m.NameToLayer("LooseWheel"), 10);
    EXPECT_EQ(m.NameToLayer("VoxelBox"), 11);
    EXPECT_EQ(m.NameToLayer("VoxelMesh"), 12);
}

}  // namespace
}  // namespace zemba
