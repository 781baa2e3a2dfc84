// The renderer's content files through the content loader: the shipped materials and sprite atlas
// read without a word; a bad value in either is one line naming the file and the field, and only that
// value (a material's colour, one sprite) is left out. A sprite whose rectangle was text used to throw
// out of the atlas loader and end the game.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/MaterialFile.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// Feeds the material and sprite loaders the shipped content, then the same content with one value
// broken, and reads the captured log to see what they report. A broken case names its spot by JSON
// pointer; the test edits the parsed copy in memory, loads it and expects a single warning with
// the file and field, while unrelated entries still load. Materials go to the loader as JSON
// directly, whereas the atlas is first written to a temporary folder because its loader takes a
// path. The log capture has to exist before the load it watches.
std::string ContentFile(const std::string& relative) { return std::string(ZEMBA_CONTENT_DIR) + "/" + relative; }

// A missing or malformed file makes parse throw, so the test fails there rather than going on with
// empty data.
OrderedJson ReadJson(const std::string& path) {
    std::ifstream in(path);
    return OrderedJson::parse(in);
}

// One broken value. The pointer addresses it in the JSON and the field is the loader's own
// spelling of the same place: /Tyre/floats/_outlineThickness is reported as
// Tyre.floats._outlineThickness. The value <remove> is no JSON but a marker that deletes the key.
struct Case {
    const char* name;
    const char* pointer;  // JSON pointer of the value to break
    const char* value;    // JSON text put there
    const char* field;    // as the line names it
};
// gtest finds this by its name and argument type and uses it in failure messages, in place of a
// dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Checks that there was exactly one warning and returns it. The check is an EXPECT because ASSERT
// cannot be used in a function that returns a value; with no warning the result is an empty
// string, so the caller's search fails normally instead of back() reading an empty list.
std::string OnlyLine(const test::LogCapture& log) {
    const auto lines = log.Lines(LogType::Warning);
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines.back();
}

// ---- materials -------------------------------------------------------------------------------------

TEST(MaterialFile, TheShippedMaterialsReadCleanlyEachWithAShader) {
    test::LogCapture log;
    const auto materials = ContentLoader::Load<MaterialLibraryFile>(MaterialFile::FILE);
    // The streamed part is evaluated only when the check fails, and then there is at least one
    // line, so front() is never called on an empty list.
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << log.Lines(LogType::Warning).front();
    // Must stop the test on failure, as the at() calls below would throw for a missing key.
    ASSERT_TRUE(materials.count("Floor Tiles"));
    EXPECT_EQ(materials.at("Floor Tiles").textures.at("_tex"), "floor_tiles");
    EXPECT_EQ(materials.at("Tyre").colors.at("_tint"), glm::vec4(0.13f, 0.13f, 0.15f, 1.0f));
    for (const auto& [name, m] : materials) EXPECT_FALSE(m.shader.empty()) << name;
}

class MaterialBadValues : public ::testing::TestWithParam<Case> {};

TEST_P(MaterialBadValues, OneLineNamingTheFileAndFieldAndTheRestStands) {
    OrderedJson json = ReadJson(ContentFile(MaterialFile::FILE));
    const OrderedJson::json_pointer at(GetParam().pointer);
    // Erasing needs the containing object and the last key, so the pointer is split in two; other
    // values are parsed as JSON and written over the old one.
    if (std::string(GetParam().value) == "<remove>")
        json[at.parent_pointer()].erase(at.back());
    else
        json[at] = OrderedJson::parse(GetParam().value);
    test::LogCapture log;
    const auto materials = ContentLoader::FromJson<MaterialLibraryFile>(json, "materials.json");
    const std::string line = OnlyLine(log);
    EXPECT_NE(line.find("materials.json: field '" + std::string(GetParam().field) + "'"), std::string::npos) << line;
    // At most one material may be missing. A bad tint costs only that colour, while an entry that
    // is no object is lost whole; the sum allows both.
    EXPECT_GE(materials.size() + 1, ReadJson(ContentFile(MaterialFile::FILE)).size()) << "the other materials stand";
    // A value from a material that no case touches, to show that reading went on past the bad
    // entry.
    EXPECT_EQ(materials.at("VoxelGlass").floats.at("_exposure"), 1.15f);
}

// The case names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MaterialBadValues,
    ::testing::Values(Case{"NoShader", "/Tyre/shader", "<remove>", "Tyre.shader"},
                      Case{"EmptyShader", "/Tyre/shader", R"("")", "Tyre.shader"},
                      Case{"ShaderOutsideTheFolder", "/Tyre/shader", R"("../../secret")", "Tyre.shader"},
                      Case{"QueueAsText", "/Tyre/queue", R"("late")", "Tyre.queue"},
                      Case{"QueueOutOfRange", "/Tyre/queue", "99999", "Tyre.queue"},
                      Case{"FloatAsText", "/Tyre/floats/_outlineThickness", R"("thick")", "Tyre.floats._outlineThickness"},
                      Case{"ColourOfTwoNumbers", "/Tyre/colors/_tint", "[1, 2]", "Tyre.colors._tint"},
                      Case{"TextureOutsideTheFolder", "/Floor Tiles/textures/_tex", R"("/etc/passwd")",
                           "Floor Tiles.textures._tex"},
                      Case{"EntryNotAnObject", "/Arena Ramp", "12", "Arena Ramp"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- sprites ---------------------------------------------------------------------------------------

class SpriteAtlasContent : public ::testing::Test {
protected:
    // Pairs the given JSON with the shipped image, so checks of size and bounds run against real
    // dimensions. The file is called atlas.json because the expected warnings contain that name.
    std::unique_ptr<SpriteAtlas> LoadWith(const OrderedJson& json, std::string& error) {
        test::WriteBytes(folder / "atlas.json", json.dump());
        return SpriteAtlas::Load(ContentFile("sprites/atlas.png"), folder / "atlas.json", error);
    }
    test::TempFolder folder;
};

TEST_F(SpriteAtlasContent, TheShippedAtlasReadsCleanly) {
    test::LogCapture log;
    std::string error;
    const OrderedJson json = ReadJson(ContentFile("sprites/atlas.json"));
    auto atlas = LoadWith(json, error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
    EXPECT_EQ(atlas->spriteCount(), json["sprites"].size()) << "every sprite listed is read";
    EXPECT_EQ(atlas->FromSheet("", 0), atlas->Find("coin"));
}

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SpriteBadValues : public SpriteAtlasContent, public ::testing::WithParamInterface<Case> {};

TEST_P(SpriteBadValues, OneLineNamingTheFileAndFieldAndOnlyThatSpriteIsLeftOut) {
    OrderedJson json = ReadJson(ContentFile("sprites/atlas.json"));
    const OrderedJson::json_pointer at(GetParam().pointer);
    if (std::string(GetParam().value) == "<remove>")
        json[at.parent_pointer()].erase(at.back());
    else
        json[at] = OrderedJson::parse(GetParam().value);
    test::LogCapture log;
    std::string error;
    auto atlas = LoadWith(json, error);
    // A bad sprite must not cost the whole atlas: a null result here ends the test before the
    // pointer is used.
    ASSERT_TRUE(atlas) << error;
    const std::string line = OnlyLine(log);
    EXPECT_NE(line.find("atlas.json: field '" + std::string(GetParam().field) + "'"), std::string::npos) << line;
    EXPECT_NE(atlas->Find("coin"), nullptr);
    EXPECT_GE(atlas->spriteCount(), 13u);
}

// When one number is wrong in itself the line names that number, as in sprites.arrow.x. An x of
// 500 is a proper number that only fails together with the width and the image, so there the whole
// sprite is named. List entries are given by index, as in sheets.default[1].
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteBadValues,
    ::testing::Values(Case{"RectangleAsText", "/sprites/arrow/x", R"("left")", "sprites.arrow.x"},
                      Case{"WidthMissing", "/sprites/arrow/w", "<remove>", "sprites.arrow.w"},
                      Case{"NegativeHeight", "/sprites/arrow/h", "-3", "sprites.arrow.h"},
                      Case{"OutsideTheImage", "/sprites/arrow/x", "500", "sprites.arrow"},
                      Case{"SpriteNotAnObject", "/sprites/arrow", "[1, 2, 3, 4]", "sprites.arrow"},
                      Case{"SizeOfAnotherImage", "/size", "[256, 256]", "size"},
                      Case{"SheetEntryNotAName", "/sheets/default/1", "7", "sheets.default[1]"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SpriteAtlasContent, AnUnreadableFileMakesNoAtlasAndSaysWhich) {
    // The text breaks off after the comma and the object is never closed, so parsing itself fails
    // and no single field can be blamed.
    test::WriteBytes(folder / "atlas.json", "{\"size\": [512, 512], ");
    test::LogCapture log;
    std::string error;
    // The reason comes back through the error argument and nothing is logged, unlike a bad field,
    // which is logged while the atlas still loads.
    EXPECT_FALSE(SpriteAtlas::Load(ContentFile("sprites/atlas.png"), folder / "atlas.json", error));
    EXPECT_NE(error.find("atlas.json is not valid JSON"), std::string::npos) << error;
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << "the caller writes the one line";
}

}  // namespace
}  // namespace zemba
