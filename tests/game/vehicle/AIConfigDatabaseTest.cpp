// The AI brains as content: the shipped database reads cleanly and its brains differ where it
// matters; a bad value logs one line naming the file and the field and keeps the default of a new
// brain; the database never ends up without a brain; a bad brain index falls back to brain 0 with one
// warning; configuring a driver gives it its brain and both obstacle masks.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/storage/File.h"
#include "game/vehicle/AIConfigDatabaseSO.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "support/AITestWorld.h"

namespace zemba {
namespace {

// Checks how AI brains are read from JSON, mostly through the log, because the loader reports a
// bad value or shape as a warning and still returns a usable database. Tests that alter one value
// start from the shipped file parsed as plain JSON and pass it to FromJson. Tests of broken files
// write real text to disk and go through Load. The log is shared state: the fixture empties it
// before each test, so an exact warning count covers only what that test did.
class AIConfigDatabaseTest : public ::testing::Test {
protected:
    // Most of these tests provoke warnings on purpose, so echoing is off to keep them out of the
    // test output. Entries are still recorded, which the helpers below rely on.
    AIConfigDatabaseTest() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    // The echo switch outlives the fixture, so it is turned back on for whatever test runs next in
    // the same process.
    ~AIConfigDatabaseTest() override { Debug::SetEchoToStderr(true); }

    // Parses the shipped file without the loader, so a test can change one field and leave the
    // rest as authored. A file that cannot be read becomes an empty object, and the test then
    // fails on its expectations instead of on a parse exception.
    static OrderedJson Shipped() {
        const auto text = File::ReadAllText(ContentLoader::Resolve(AIConfigDatabaseSO::CONTENT_FILE));
        return OrderedJson::parse(text.value_or("{}"));
    }
    // Gives the newest entry of whatever type, not just warnings. The empty check is needed
    // because back() on an empty list is undefined.
    static std::string LastLine() { return Debug::Entries().empty() ? "" : Debug::Entries().back().text; }
    static std::size_t Warnings() { return Debug::Count(LogType::Warning); }
    // Searches the whole log, for cases where the line of interest need not be the last one.
    static bool Said(const std::string& part) {
        for (const LogEntry& e : Debug::Entries())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(AIConfigDatabaseTest, TheShippedBrainsReadCleanlyAndEachHasItsOwnTemper) {
    const AIConfigDatabaseSO db = AIConfigDatabaseSO::Load();
    EXPECT_EQ(Warnings(), 0u) << LastLine();
    ASSERT_GE(db.aiConfigs.size(), 3u);
    const AIConfigSO* cautious = nullptr;
    const AIConfigSO* hunter = nullptr;
    const AIConfigSO* rammer = nullptr;
    // Brains are found by name, so their order in the file does not matter here. The pointers
    // point into db.aiConfigs and hold only while that list is unchanged.
    for (const AIConfigSO& brain : db.aiConfigs) {
        if (brain.name == "cautious") cautious = &brain;
        if (brain.name == "hunter") hunter = &brain;
        if (brain.name == "rammer") rammer = &brain;
    }
    ASSERT_TRUE(cautious && hunter && rammer);
    // The rammer rams most, the hunter goes for the player most, the cautious one lingers in flight.
    EXPECT_GT(rammer->crashChance, hunter->crashChance);
    EXPECT_GT(rammer->crashChance, cautious->crashChance);
    EXPECT_GT(hunter->playerChaseChance, rammer->playerChaseChance);
    EXPECT_GT(hunter->playerChaseChance, cautious->playerChaseChance);
    EXPECT_GT(cautious->stayInFleeChance, hunter->stayInFleeChance);
    EXPECT_GT(cautious->stayInFleeChance, rammer->stayInFleeChance);
}

struct BadValue {
    const char* field;  // of brain 1
    OrderedJson value;
    // Text the warning must contain, not the whole line.
    const char* problem;
};

class BadBrainValues : public AIConfigDatabaseTest, public ::testing::WithParamInterface<BadValue> {};

// stayInFleeChance is the fall-through, so a table row for a further field needs its own branch
// above it.
float FieldOf(const AIConfigSO& b, const std::string& field) {
    if (field == "chaseStopDecisionTimer") return b.chaseStopDecisionTimer;
    if (field == "chaseStopChance") return b.chaseStopChance;
    if (field == "crashChance") return b.crashChance;
    if (field == "playerChaseChance") return b.playerChaseChance;
    return b.stayInFleeChance;
}

TEST_P(BadBrainValues, LogOneLineNamingFileAndFieldAndKeepTheDefault) {
    OrderedJson j = Shipped();
    // Index 1 is the hunter, which the name check at the end relies on. For the first row,
    // crashChance becomes 1.5 and the line must contain 'aiConfigs[1].crashChance' and "out of
    // range [0, 1]".
    j["aiConfigs"][1][GetParam().field] = GetParam().value;
    const AIConfigDatabaseSO db = AIConfigDatabaseSO::FromJson(j, "ai_configs.json");
    ASSERT_EQ(Warnings(), 1u);
    const std::string line = LastLine();
    EXPECT_NE(line.find("ai_configs.json"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("'aiConfigs[1].") + GetParam().field + "'"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().problem), std::string::npos) << line;
    EXPECT_NE(line.find("default"), std::string::npos) << line;
    ASSERT_EQ(db.aiConfigs.size(), 3u);
    EXPECT_EQ(FieldOf(db.aiConfigs[1], GetParam().field), FieldOf(AIConfigSO{}, GetParam().field));
    EXPECT_EQ(db.aiConfigs[1].name, "hunter");  // the rest of the brain is as authored
}

// JSON text has no NaN or infinity, so those rows work only because the value is set in memory.
// The timer has a lower bound only, and true must be refused rather than read as 1.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBrainValues,
    ::testing::Values(BadValue{"crashChance", 1.5, "out of range [0, 1]"},
                      BadValue{"chaseStopChance", -0.1, "out of range [0, 1]"},
                      BadValue{"playerChaseChance", "often", "not a number"},
                      BadValue{"stayInFleeChance", std::numeric_limits<double>::quiet_NaN(), "not a finite number"},
                      BadValue{"crashChance", std::numeric_limits<double>::infinity(), "not a finite number"},
                      BadValue{"chaseStopDecisionTimer", -1.0, "out of range [0, ...]"},
                      BadValue{"chaseStopDecisionTimer", true, "not a number"}));

TEST_F(AIConfigDatabaseTest, EdgeValuesAndLongTimersAreFineAndMissingFieldsTakeTheirDefaultsQuietly) {
    OrderedJson j = Shipped();
    // Replaces the whole brain, so chaseStopChance is truly absent. The integers 0 and 1 are the
    // inclusive ends of the range, and 4.5 is exact in a float, so plain equality is enough.
    j["aiConfigs"][0] = OrderedJson{{"chaseStopDecisionTimer", 4.5}, {"crashChance", 0}, {"playerChaseChance", 1}};
    const AIConfigDatabaseSO db = AIConfigDatabaseSO::FromJson(j, "ai_configs.json");
    EXPECT_EQ(Warnings(), 0u) << LastLine();
    EXPECT_EQ(db.aiConfigs[0].chaseStopDecisionTimer, 4.5f);
    EXPECT_EQ(db.aiConfigs[0].crashChance, 0.0f);
    EXPECT_EQ(db.aiConfigs[0].playerChaseChance, 1.0f);
    EXPECT_EQ(db.aiConfigs[0].chaseStopChance, AIConfigSO{}.chaseStopChance);
}

struct BadShape {
    // Also used as the test's suffix and in its temporary file name, so it must be unique and
    // alphanumeric.
    const char* name;
    std::string text;    // the whole file
    std::size_t brains;  // what the database ends up with
    const char* said;    // part of a warning
};

class BadDatabaseShape : public AIConfigDatabaseTest, public ::testing::WithParamInterface<BadShape> {};

TEST_P(BadDatabaseShape, KeepsAtLeastOneBrainAndSaysWhatWasWrong) {
    const std::string path = ::testing::TempDir() + "ai_configs_" + GetParam().name + ".json";
    {
        // The inner block closes the stream, so the text is on disk before Load opens the file.
        std::ofstream out(path, std::ios::binary);
        out << GetParam().text;
    }
    const AIConfigDatabaseSO db = AIConfigDatabaseSO::Load(path);
    ASSERT_GE(Warnings(), 1u);
    EXPECT_NE(LastLine().find(path), std::string::npos) << LastLine();
    EXPECT_TRUE(Said(GetParam().said)) << LastLine();
    EXPECT_EQ(db.aiConfigs.size(), GetParam().brains);
}

// A bad entry is dropped, not replaced: of the three entries in ABrainNotAnObject, the 7 goes and
// two remain. A default brain is added only when none is left, as with an empty list. A misspelt
// field costs a warning but not its brain.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDatabaseShape,
    ::testing::Values(
        BadShape{"NotJson", "{ \"aiConfigs\": [", 1, "not valid JSON"},
        BadShape{"NotAnObject", "[1, 2]", 1, "not a JSON object"},
        BadShape{"NoBrains", "{}", 1, "'aiConfigs' holds no brain"},
        BadShape{"EmptyBrains", "{\"aiConfigs\": []}", 1, "'aiConfigs' holds no brain"},
        BadShape{"BrainsNotAList", "{\"aiConfigs\": 3}", 1, "'aiConfigs' is not a list"},
        BadShape{"ABrainNotAnObject", "{\"aiConfigs\": [{\"name\": \"a\"}, 7, {\"name\": \"c\"}]}", 2, "'aiConfigs[1]' is not an object"},
        BadShape{"AMisspeltField", "{\"aiConfigs\": [{\"crashChanse\": 0.5}]}", 1, "'aiConfigs[0].crashChanse' is not a field"},
        BadShape{"LayersNotNames", "{\"environmentOnlyLayers\": [9], \"aiConfigs\": [{}]}", 1, "'environmentOnlyLayers[0]'"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AIConfigDatabaseTest, AMissingFileGivesOneDefaultBrainAndOneLine) {
    const AIConfigDatabaseSO db = AIConfigDatabaseSO::Load("/nonexistent/ai_configs.json");
    ASSERT_EQ(Warnings(), 1u);
    EXPECT_NE(LastLine().find("/nonexistent/ai_configs.json"), std::string::npos);
    ASSERT_EQ(db.aiConfigs.size(), 1u);
    EXPECT_EQ(db.aiConfigs[0], AIConfigSO{});
}

class BrainIndex : public AIConfigDatabaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(BrainIndex, OutsideTheDatabaseUsesBrainZeroWithOneWarning) {
    const AIConfigDatabaseSO db = AIConfigDatabaseSO::Load();
    const int index = GetParam();
    const bool inside = index >= 0 && index < static_cast<int>(db.aiConfigs.size());
    const AIConfigSO& brain = db.GetConfig(index);
    // Compares addresses, not values: GetConfig must return a reference to the database's own
    // element, so a copy with equal fields would fail.
    EXPECT_EQ(&brain, &db.aiConfigs[inside ? static_cast<std::size_t>(index) : 0u]);
    ASSERT_EQ(Warnings(), inside ? 0u : 1u);
    if (!inside) {
        EXPECT_NE(LastLine().find("aiBrainIndex " + std::to_string(index)), std::string::npos) << LastLine();
        EXPECT_NE(LastLine().find("brain 0"), std::string::npos) << LastLine();
    }
}

// With three brains, 0 to 2 are inside, 3 is the first index past the end and -1 the first below.
INSTANTIATE_TEST_SUITE_P(Indices, BrainIndex, ::testing::Values(0, 1, 2, 3, -1, 1000));

TEST_F(AIConfigDatabaseTest, ConfiguringADriverGivesItItsBrainAndTheNamedObstacleLayers) {
    AITestWorld w{false};
    // A copy, so the extra layer name does not reach the world's own brains, from which the car is
    // spawned.
    AIConfigDatabaseSO db = w.brains;
    db.carsAndEnvironmentLayers.push_back("Lava");  // no such layer
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f);
    // Drops anything logged while spawning, so the count below belongs to ConfigureDriver alone.
    Debug::Clear();
    db.ConfigureDriver(*ai.driver, 2);
    EXPECT_EQ(ai.driver->aiConfig, db.aiConfigs[2]);
    EXPECT_EQ(ai.driver->environmentOnlyMask, Physics::GetMask({"Default", "Environment"}));
    // The unknown name adds no bit to the mask, and the four real layers still count.
    EXPECT_EQ(ai.driver->carsAndEnvironmentMask, Physics::GetMask({"Default", "Environment", "Car", "VoxelBox"}));
    ASSERT_EQ(Warnings(), 1u);
    EXPECT_NE(LastLine().find("'Lava'"), std::string::npos) << LastLine();
    EXPECT_NE(LastLine().find("'carsAndEnvironmentLayers'"), std::string::npos) << LastLine();
}

}  // namespace
}  // namespace zemba
