// Content files through the one loader: a clean file reads without a word; every bad value (wrong type,
// not finite, out of range, missing when required, a member nobody knows) is one line naming the file
// and the field, and that field keeps its default while the rest of the file still applies.
#include <gtest/gtest.h>

#include <functional>

#include "engine/storage/ContentLoader.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// Feeds JSON documents to ContentLoader and compares both the resulting record and the warnings it
// logged. Part and Sample list their fields and checks through ZEMBA_RECORD, and Sample covers the
// field kinds: numbers, flag, vectors, text, nested record, list, map and curve. GOOD and Good()
// are the same content as text and as a value, and must be changed together. The table of bad
// values patches GOOD one member at a time and patches Good() to match. The last test takes Part
// through JsonRecord instead, where the checks do not apply.
struct Part {
    float size = 2.0f;
    std::string name = "bolt";
    bool operator==(const Part&) const = default;
};
ZEMBA_RECORD(Part, (size, Check::Between(0.5, 10)), (name, Check::Name()))

struct Sample {
    // Each default differs from the value in GOOD, so a field that fell back to its default cannot
    // be mistaken for one that was read.
    float speed = 5.0f;
    int count = 3;
    bool on = true;
    glm::vec3 position{1.0f, 2.0f, 3.0f};
    glm::vec4 colour{0.2f, 0.4f, 0.6f, 0.8f};
    std::string label = "plain";
    Part part;
    std::vector<Part> parts{Part{}, Part{}};
    std::map<std::string, float> weights{{"a", 1.0f}};
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
    float fraction = 0.5f;

    // Curves are compared by the time, value and tangents of their keys. Floats are compared
    // exactly, which works because both sides come from the same literals.
    bool operator==(const Sample& o) const {
        auto keys = [](const AnimationCurve& c) {
            std::vector<float> out;
            for (const Keyframe& k : c.Keys()) out.insert(out.end(), {k.time, k.value, k.inTangent, k.outTangent});
            return out;
        };
        return speed == o.speed && count == o.count && on == o.on && position == o.position && colour == o.colour &&
               label == o.label && part == o.part && parts == o.parts && weights == o.weights &&
               keys(curve) == keys(o.curve) && fraction == o.fraction;
    }
};
// Only fraction is required, so a partial document in these tests has to include it or it logs one
// more line. Between accepts both ends, HalfOpen(0, 1) refuses 1 itself, and Count(3) limits the
// number of entries.
ZEMBA_RECORD(Sample, (speed, Check::Between(0, 100)), (count, Check::Between(0, 10)), on,
             (position, Check::Between(-1000, 1000)), colour, label, part, (parts, Check::Count(3)),
             (weights, Check::AtLeast(0)), curve, (fraction, Check::HalfOpen(0, 1).Required()))

constexpr const char* GOOD = R"({
    "speed": 7, "count": 4, "on": false, "position": [4, 5, 6], "colour": [0.1, 0.2, 0.3, 0.4],
    "label": "fine", "part": {"size": 3, "name": "nut"}, "parts": [{"size": 1}],
    "weights": {"b": 2}, "curve": [[0, 1], [1, 0, -1, -1]], "fraction": 0.25
})";

Sample Good() {
    Sample s;
    s.speed = 7;
    s.count = 4;
    s.on = false;
    s.position = {4, 5, 6};
    s.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    s.label = "fine";
    s.part = {3.0f, "nut"};
    // The file's one part gives no name, so the name is Part's own default. The list replaces the
    // two default parts instead of adding to them.
    s.parts = {Part{1.0f, "bolt"}};
    // The default entry "a" is gone: a map in the file replaces the default map and is not merged
    // into it.
    s.weights = {{"b", 2.0f}};
    // The file gives the first key as two numbers, which leaves its tangents at 0; the second key
    // spells out all four.
    s.curve = AnimationCurve({{0, 1, 0, 0}, {1, 0, -1, -1}});
    s.fraction = 0.25f;
    return s;
}

// Dereferences the result without a test, so the text must be valid JSON. Broken text is tested
// through TryLoad.
OrderedJson Parse(std::string_view text) { return *JsonRecord::Parse(text); }

TEST(ContentLoader, ACleanFileReadsEveryFieldWithoutAWord) {
    test::LogCapture log;
    EXPECT_EQ(ContentLoader::FromJson<Sample>(Parse(GOOD), "sample.json"), Good());
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << log.Lines(LogType::Warning).front();
}

TEST(ContentLoader, AColourMayLeaveOutItsAlpha) {
    test::LogCapture log;
    const Sample s = ContentLoader::FromJson<Sample>(Parse(R"({"colour": [0.5, 0.25, 1], "fraction": 0})"), "c.json");
    // The missing alpha becomes 1, not the 0.8 of the field's default: the colour that was given
    // counts as complete.
    EXPECT_EQ(s.colour, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

struct BadValue {
    const char* name;
    const char* member;  // "key": value, added to (or replacing in) the good file
    const char* field;   // as the line names it
    const char* words;   // part of the line
    // Left out when the loader just ignores the bad part and the rest equals Good(), as with a
    // misspelt member.
    std::function<void(Sample&)> expected = [](Sample&) {};  // applied to Good(): what the bad member left
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const BadValue& v, std::ostream* os) { *os << v.name; }

class ContentBadValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(ContentBadValues, OneLineNamingFileAndFieldAndTheDefaultStands) {
    OrderedJson json = Parse(GOOD);
    const OrderedJson patch = Parse("{" + std::string(GetParam().member) + "}");
    // Whole top-level members are replaced, with no merging inside them. A patch for "part" must
    // therefore repeat the name if the name is to survive.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value() == "<remove>")
            json.erase(it.key());
        else if (it.value() == "<infinity>")  // JSON text cannot spell it, but a document built in code can
            json[it.key()] = std::numeric_limits<double>::infinity();
        else
            json[it.key()] = it.value();
    }
    // Capturing starts after the document is built, so the count covers the loader's lines alone.
    test::LogCapture log;
    const Sample s = ContentLoader::FromJson<Sample>(json, "content/sample.json");
    const auto lines = log.Lines(LogType::Warning);
    // Stops the test here when there is no line, since lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no line" : lines[0] + " / " + lines.back());
    // The closing quote is part of the search, so a line about 'part.size' does not pass for one
    // about 'part'.
    EXPECT_NE(lines[0].find("content/sample.json: field '" + std::string(GetParam().field) + "'"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(GetParam().words), std::string::npos) << lines[0];
    Sample expected = Good();
    GetParam().expected(expected);
    EXPECT_EQ(s, expected) << lines[0];
}

// At namespace scope so that the captureless lambdas in the table can read it.
const Sample DEFAULTS;

// The rows also fix how far the damage of a bad value spreads. In parts [{"size": 1}, 3, {"size":
// 4}] only entry 1 is dropped, and the line uses its index in the file. Four entries break
// Count(3), so the whole list returns to its two defaults. A part with size 0 and name "nut" gets
// size 2 back and keeps "nut". GoogleTest builds test names from the last argument, so the names
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentBadValues,
    ::testing::Values(
        BadValue{"TextForANumber", R"("speed": "fast")", "speed", "is not a number; using the default 5",
                 [](Sample& s) { s.speed = DEFAULTS.speed; }},
        BadValue{"Infinite", R"("speed": "<infinity>")", "speed", "not a finite number", [](Sample& s) { s.speed = DEFAULTS.speed; }},
        BadValue{"BeyondTheRange", R"("speed": 1e30)", "speed", "out of range [0, 100]",
                 [](Sample& s) { s.speed = DEFAULTS.speed; }},
        BadValue{"Negative", R"("speed": -1)", "speed", "out of range", [](Sample& s) { s.speed = DEFAULTS.speed; }},
        BadValue{"FractionForACount", R"("count": 2.5)", "count", "not a whole number", [](Sample& s) { s.count = DEFAULTS.count; }},
        BadValue{"CountOutOfRange", R"("count": 11)", "count", "out of range [0, 10]", [](Sample& s) { s.count = DEFAULTS.count; }},
        BadValue{"NumberForAFlag", R"("on": 1)", "on", "not true or false", [](Sample& s) { s.on = DEFAULTS.on; }},
        BadValue{"PositionAsText", R"("position": "here")", "position", "not an array of 3 numbers; using the default [1, 2, 3]",
                 [](Sample& s) { s.position = DEFAULTS.position; }},
        BadValue{"PositionTooShort", R"("position": [1, 2])", "position", "not an array of 3 numbers",
                 [](Sample& s) { s.position = DEFAULTS.position; }},
        BadValue{"PositionFarAway", R"("position": [0, 1e30, 0])", "position", "a component that is out of range",
                 [](Sample& s) { s.position = DEFAULTS.position; }},
        BadValue{"NumberForText", R"("label": 7)", "label", "not a string", [](Sample& s) { s.label = DEFAULTS.label; }},
        BadValue{"RecordAsNumber", R"("part": 5)", "part", "not an object; using the defaults of all its fields",
                 [](Sample& s) { s.part = DEFAULTS.part; }},
        BadValue{"FieldOfANestedRecord", R"("part": {"size": 0, "name": "nut"})", "part.size", "out of range [0.5, 10]",
                 [](Sample& s) { s.part.size = DEFAULTS.part.size; }},
        BadValue{"NameThatClimbsOutOfTheFolder", R"("part": {"size": 3, "name": "../../etc"})", "part.name", "not a plain name",
                 [](Sample& s) { s.part.name = DEFAULTS.part.name; }},
        BadValue{"BadElementIsLeftOut", R"("parts": [{"size": 1}, 3, {"size": 4}])", "parts[1]", "not an object; left out",
                 [](Sample& s) { s.parts = {Part{1.0f, "bolt"}, Part{4.0f, "bolt"}}; }},
        BadValue{"FieldOfAnElement", R"("parts": [{"size": 99}])", "parts[0].size", "out of range",
                 [](Sample& s) { s.parts = {Part{}}; }},
        BadValue{"TooManyElements", R"("parts": [{}, {}, {}, {}])", "parts", "more than 3 entries; using the default 2 entries",
                 [](Sample& s) { s.parts = DEFAULTS.parts; }},
        BadValue{"BadMapEntryIsLeftOut", R"("weights": {"b": 2, "c": -1})", "weights.c", "out of range", [](Sample&) {}},
        BadValue{"CurveWithoutValues", R"("curve": [[0]])", "curve", "not a list of [time, value]",
                 [](Sample& s) { s.curve = DEFAULTS.curve; }},
        BadValue{"RequiredFieldMissing", R"("fraction": "<remove>")", "fraction", "is missing; using the default 0.5",
                 [](Sample& s) { s.fraction = DEFAULTS.fraction; }},
        BadValue{"HalfOpenRangeEnd", R"("fraction": 1)", "fraction", "out of range [0, 1)",
                 [](Sample& s) { s.fraction = DEFAULTS.fraction; }},
        BadValue{"MisspeltMember", R"("sped": 9)", "sped", "is not a field here; ignored"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ContentLoader, EveryFieldRequiredNamesEachMissingOneAndAMissingSectionOnce) {
    test::LogCapture log;
    const Sample s = ContentLoader::FromJson<Sample>(Parse(R"({"speed": 9, "fraction": 0})"), "all.json",
                                                     ContentFields::Required);
    EXPECT_EQ(s.speed, 9.0f);
    // count, on, position, colour, label, part (once, not its fields), parts, weights, curve.
    const auto lines = log.Lines(LogType::Warning);
    // Sample has eleven fields and the document gives two, which leaves nine lines. They come in
    // the order of the record's list, so part, the sixth missing one, is at index 5.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_NE(lines[5].find("field 'part' is missing; using the defaults of all its fields"), std::string::npos) << lines[5];
}

TEST(ContentLoader, ARootOfTheWrongKindGivesEveryDefaultInOneLine) {
    test::LogCapture log;
    Sample s;
    // A root that is not an object is reported through the return value as well as the log, and
    // the sample stays at its defaults.
    EXPECT_FALSE(ContentLoader::TryFromJson(Parse("[1, 2]"), "root.json", s));
    EXPECT_EQ(s, Sample{});
    ASSERT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_NE(log.Lines(LogType::Warning)[0].find("root.json: field '(root)' is not an object"), std::string::npos);
}

TEST(ContentLoader, AFileThatCannotBeReadOrParsedGivesEveryDefaultInOneLine) {
    test::TempFolder folder;
    // Cut off after a readable speed. That 7 must not be applied: text that fails to parse changes
    // no field.
    test::WriteBytes(folder / "broken.json", R"({"speed": 7,)");
    test::LogCapture log;
    Sample s;
    EXPECT_FALSE(ContentLoader::TryLoad(folder / "broken.json", s));
    EXPECT_EQ(s, Sample{});
    EXPECT_FALSE(ContentLoader::TryLoad(folder / "absent.json", s));
    const auto lines = log.Lines(LogType::Warning);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("broken.json: is not valid JSON"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("absent.json: cannot be read"), std::string::npos) << lines[1];

    // The same Sample is used again, so a successful load has to replace what the failed ones
    // left.
    test::WriteBytes(folder / "good.json", GOOD);
    EXPECT_TRUE(ContentLoader::TryLoad(folder / "good.json", s));
    EXPECT_EQ(s, Good());
}

TEST(ContentLoader, ARelativePathLiesInsideTheContentFolder) {
    EXPECT_EQ(ContentLoader::Resolve("scenes/sandbox.json"),
              std::filesystem::path(std::string(ZEMBA_CONTENT_DIR) + "/scenes/sandbox.json"));
    // An absolute path is returned as it is, without the content folder in front.
    EXPECT_EQ(ContentLoader::Resolve("/elsewhere/x.json"), std::filesystem::path("/elsewhere/x.json"));
}

// A record with checked entries is still a save record of its strict shape: the checks are content's.
TEST(ContentLoader, ChecksDoNotChangeTheSaveRecordOfTheSameType) {
    // Both values break Part's content checks: 99 is above 10, and "../odd" is not a plain name.
    // Writing and reading the save record must keep them anyway.
    Part p{99.0f, "../odd"};
    const std::string text = JsonRecord::ToText(p);
    EXPECT_EQ(text, R"({"size":99.0,"name":"../odd"})");
    EXPECT_EQ(JsonRecord::FromText<Part>(text), p);
    // A save record has no fallback to defaults: text where a number belongs makes the whole read
    // return nothing.
    EXPECT_FALSE(JsonRecord::FromText<Part>(R"({"size":"big"})"));
}

}  // namespace
}  // namespace zemba
