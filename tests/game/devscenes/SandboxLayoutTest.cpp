// The sandbox's layout file as a designer edits it: the shipped file reads without a word and is
// exactly the layout the struct's defaults describe (a broken file still gives the sandbox as
// authored); every bad value is one line naming the file and the field, and that value's default is
// used, never a crash or a floor of infinitely many tiles.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "game/devscenes/SandboxLayout.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

OrderedJson Shipped() {
    std::ifstream in(std::string(ZEMBA_CONTENT_DIR) + "/" + SandboxLayout::FILE);
    return OrderedJson::parse(in);
}

TEST(SandboxLayout, TheShippedFileReadsCleanlyAndIsTheDefaultLayout) {
    test::LogCapture log;
    const SandboxLayout layout = SandboxLayout::Load();
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << log.Lines(LogType::Warning).front();
    EXPECT_TRUE(layout == SandboxLayout{}) << "the struct's defaults must be the shipped file's values";
    EXPECT_EQ(layout.parked.size(), 5u);
    EXPECT_EQ(layout.parked[1].position, glm::vec3(-5, 0, 3));
}

TEST(SandboxLayout, AMissingOrBrokenFileGivesTheAuthoredLayout) {
    test::TempFolder folder;
    test::WriteBytes(folder / "sandbox.json", R"({"floor": {"tileSize": 5,)");
    test::LogCapture log;
    EXPECT_TRUE(SandboxLayout::Load((folder / "sandbox.json").string()) == SandboxLayout{});
    EXPECT_TRUE(SandboxLayout::Load((folder / "absent.json").string()) == SandboxLayout{});
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
}

struct BadValue {
    const char* name;
    const char* pointer;  // JSON pointer of the value to break
    const char* value;    // JSON text put there
    const char* field;    // as the line names it
    std::function<void(SandboxLayout&)> expected = [](SandboxLayout&) {};  // applied to the defaults
};
void PrintTo(const BadValue& v, std::ostream* os) { *os << v.name; }

class SandboxLayoutBadValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(SandboxLayoutBadValues, OneLineNamingTheFileAndFieldAndTheDefaultIsUsed) {
    OrderedJson json = Shipped();
    json[OrderedJson::json_pointer(GetParam().pointer)] = OrderedJson::parse(GetParam().value);
    test::TempFolder folder;
    test::WriteBytes(folder / "sandbox.json", json.dump());
    test::LogCapture log;
    const SandboxLayout layout = SandboxLayout::Load((folder / "sandbox.json").string());
    const auto lines = log.Lines(LogType::Warning);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no line" : lines.back());
    EXPECT_NE(lines[0].find((folder / "sandbox.json").string() + ": field '" + GetParam().field + "'"), std::string::npos)
        << lines[0];
    SandboxLayout expected;
    GetParam().expected(expected);
    EXPECT_TRUE(layout == expected) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, SandboxLayoutBadValues,
    ::testing::Values(
        // A tile size of 0 made 2 * halfSize / 0 an infinity, then an integer: undefined behaviour.
        BadValue{"ZeroTileSize", "/floor/tileSize", "0", "floor.tileSize"},
        BadValue{"NegativeTileSize", "/floor/tileSize", "-5", "floor.tileSize"},
        BadValue{"TilesTooSmallForTheFloor", "/floor/halfSize", "200", "floor.tileSize",
                 [](SandboxLayout& l) {
                     l.floor.halfSize = 200.0f;
                     l.floor.tileSize = 6.25f;  // 64 a side
                 }},
        BadValue{"HugeFloor", "/floor/halfSize", "1e30", "floor.halfSize"},
        BadValue{"HalfSizeAsText", "/floor/halfSize", R"("wide")", "floor.halfSize"},
        // An element of a list falls back to its own type's defaults.
        BadValue{"NegativeRampSize", "/blocks/0/size", "[-6, 0.6, 10]", "blocks[0].size",
                 [](SandboxLayout& l) { l.blocks[0].size = ArenaBlock{}.size; }},
        BadValue{"HugeRamp", "/blocks/0/size", "[6, 1e30, 10]", "blocks[0].size",
                 [](SandboxLayout& l) { l.blocks[0].size = ArenaBlock{}.size; }},
        BadValue{"RampTippedOver", "/blocks/0/pitch", "120", "blocks[0].pitch",
                 [](SandboxLayout& l) { l.blocks[0].pitch = ArenaBlock{}.pitch; }},
        BadValue{"WallHeightNegative", "/walls/height", "-1.6", "walls.height"},
        BadValue{"PositionAsText", "/player/position", R"("near the ramp")", "player.position"},
        BadValue{"ParkedPositionTooShort", "/parked/1/position", "[1, 2]", "parked[1].position",
                 [](SandboxLayout& l) { l.parked[1].position = SandboxCar{}.position; }},
        BadValue{"ParkedCarNotAnObject", "/parked/2", "7", "parked[2]", [](SandboxLayout& l) { l.parked.erase(l.parked.begin() + 2); }},
        BadValue{"PaintOutOfRange", "/player/paint", "[2, 0, 0, 1]", "player.paint"},
        BadValue{"ChassisNotAType", "/parked/1/car/chassisType", R"("E_ChassisH")", "parked[1].car.chassisType",
                 [](SandboxLayout& l) { l.parked[1].car.chassisType = CarConfig{}.chassisType; }},
        BadValue{"PropNotAName", "/props/0/prop", R"("../crate")", "props[0].prop",
                 [](SandboxLayout& l) { l.props[0].prop = SandboxProp{}.prop; }},
        BadValue{"TemplateNotAName", "/player/carTemplate", "3", "player.carTemplate"},
        BadValue{"CameraLooksStraightDown", "/camera/vertical", "90", "camera.vertical"},
        BadValue{"ZoomZero", "/camera/zoom", "0", "camera.zoom"},
        BadValue{"MisspeltMember", "/floor/tilesize", "4", "floor.tilesize"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zemba
