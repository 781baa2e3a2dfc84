// Records to JSON and back: exact text, floats that read back bit for bit in their short form,
// defaults for missing members, and a clear refusal of members of the wrong type.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/storage/JsonRecord.h"

namespace zemba {
namespace {

// Turns records described by ZEMBA_RECORD into JSON text with JsonRecord::ToText and reads them
// back with JsonRecord::FromText, checking both directions. The small structs are the test data:
// one mixes many kinds of field, one isolates a single float, one is empty and one lists its
// fields in the wrong order. The writing tests compare whole strings or float bit patterns, while
// the reading tests mostly feed in hand-written JSON and check either the resulting record or the
// error text. The assert handler outlives a single test, so the test that replaces it clears it
// again.
enum class Shade : std::uint8_t { Red = 0, Green = 1, Blue = 7 };
// An unscoped enum with a negative value, so a reader or writer that assumed enums are unsigned
// would fail on the default LEGACY_A, which is written as -3.
enum Legacy { LEGACY_A = -3, LEGACY_B = 40 };

// The defaults are deliberately neither zero nor empty: a member that kept its default can be told
// apart from one that was reset.
struct Inner {
    float v = 0.5f;
    std::string label = "inner";
    bool operator==(const Inner&) const = default;
};
// The fields must be named in the order they are declared; a list in another order trips an assert
// when the record is written, as the Swapped test shows.
ZEMBA_RECORD(Inner, v, label)

struct Everything {
    bool flag = false;
    int count = 0;
    std::uint16_t small = 0;
    std::int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    Shade shade = Shade::Red;
    Legacy legacy = LEGACY_A;
    std::string name;
    std::vector<int> list;
    glm::ivec2 cell{0, 0};
    glm::vec2 range{0, 0};
    Inner inner;
    std::vector<Inner> inners;
    // Memberwise comparison, floats included, so a NaN in any float field would make a record
    // unequal to its own copy. NaN is therefore tested through One and std::isnan.
    bool operator==(const Everything&) const = default;
};
ZEMBA_RECORD(Everything, flag, count, small, big, ratio, precise, shade, legacy, name, list, cell, range, inner,
             inners)

struct One {
    float f = 0;
};
ZEMBA_RECORD(One, f)

struct Nothing {};
ZEMBA_RECORD(Nothing)

std::string FloatText(float value) {
    std::string text = JsonRecord::ToText(One{value});
    // For 0.1f the text is {"f":0.1}, 9 characters long: skipping the 5 in front and leaving out
    // the closing brace gives substr(5, 3), which is 0.1.
    return text.substr(5, text.size() - 6);  // strip {"f": and }
}

// Comparing bits is stricter than comparing floats: 0.0f == -0.0f holds, but their bit patterns
// differ, so a lost sign on zero is noticed.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// ---- writing ---------------------------------------------------------------------------------------

TEST(JsonRecordWrite, OneCompactMemberPerFieldInDeclarationOrder) {
    Everything e;
    e.flag = true;
    e.count = -12;
    e.small = 65535;
    e.big = 9007199254740993;  // not representable as a double: must stay an integer
    e.ratio = 0.1f;
    e.precise = 0.1;
    e.shade = Shade::Blue;
    e.legacy = LEGACY_B;
    e.name = "Zé \"quoted\"";
    e.list = {3, 1, 2};
    e.cell = {4, -5};
    e.range = {0.25f, 1.5f};
    // The single inner member is left alone, so the expected text also shows a nested record
    // written with its own defaults, 0.5 and "inner".
    e.inners = {Inner{2.0f, ""}};
    EXPECT_EQ(JsonRecord::ToText(e),
              "{\"flag\":true,\"count\":-12,\"small\":65535,\"big\":9007199254740993,\"ratio\":0.1,\"precise\":0.1,"
              "\"shade\":7,\"legacy\":40,\"name\":\"Zé \\\"quoted\\\"\",\"list\":[3,1,2],\"cell\":{\"x\":4,\"y\":-5},"
              "\"range\":{\"x\":0.25,\"y\":1.5},\"inner\":{\"v\":0.5,\"label\":\"inner\"},"
              "\"inners\":[{\"v\":2.0,\"label\":\"\"}]}");
}

TEST(JsonRecordWrite, EmptyStringsAndListsAreWrittenNotOmitted) {
    EXPECT_EQ(JsonRecord::ToText(Everything{}),
              "{\"flag\":false,\"count\":0,\"small\":0,\"big\":0,\"ratio\":0.0,\"precise\":0.0,\"shade\":0,"
              "\"legacy\":-3,\"name\":\"\",\"list\":[],\"cell\":{\"x\":0,\"y\":0},\"range\":{\"x\":0.0,\"y\":0.0},"
              "\"inner\":{\"v\":0.5,\"label\":\"inner\"},\"inners\":[]}");
    EXPECT_EQ(JsonRecord::ToText(Nothing{}), "{}");
}

TEST(JsonRecordWrite, FloatsUseTheirShortestText) {
    struct Case {
        float value;
        const char* text;
    };
    // The table covers the edges of the format. Whole numbers keep a ".0", 0.0025 stays in plain
    // notation while 1e-07 takes an exponent, and the last rows hold the largest float, the
    // smallest subnormal and the smallest normal value.
    const Case cases[] = {
        {0.1f, "0.1"},        {0.3f, "0.3"},       {1.0f, "1.0"},     {-0.0f, "-0.0"},   {2.5e-3f, "0.0025"},
        {123456.7f, "123456.7"}, {16777216.0f, "16777216.0"}, {1.0e-7f, "1e-07"}, {3.4028235e38f, "3.4028235e+38"},
        {1.0e-45f, "1e-45"},  {1.17549435e-38f, "1.1754944e-38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatText(c.value), c.text);
    }
}

// The whole float range, sampled: the text reads back to the same bits both through our reader and
// through a direct float parse, and is never the widened double (at most 9 significant digits).
TEST(JsonRecordWrite, RandomFloatsReadBackBitForBit) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    int checked = 0;
    while (checked < 50000) {
        // Reinterpreting random bits, rather than drawing from a numeric range, spreads the
        // samples over all exponents and both signs, subnormals included.
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        // NaN and the infinities are written as null and have no digits to check. They are skipped
        // before the counter moves, so 50000 finite values are still tested.
        if (!std::isfinite(value)) continue;
        ++checked;
        std::string text = FloatText(value);
        std::optional<One> back = JsonRecord::FromText<One>("{\"f\":" + text + "}");
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(Bits(back->f), Bits(value)) << text;
        float direct = 0;
        std::from_chars(text.data(), text.data() + text.size(), direct);
        ASSERT_EQ(Bits(direct), Bits(value)) << text;
        std::string digits;  // significant digits of the mantissa
        // Cuts off the exponent, then drops leading and trailing zeros: 0.0025 leaves 25, and
        // 16777216.0 leaves 16777216. Without an 'e', find returns npos and substr keeps the whole
        // text.
        for (char ch : text.substr(0, text.find('e')))
            if (ch >= '0' && ch <= '9' && !(digits.empty() && ch == '0')) digits += ch;
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        // Nine significant digits are enough to identify any 32-bit float. Had 0.1f been widened
        // to a double first, its text would be 0.10000000149011612, with 17 digits.
        ASSERT_LE(digits.size(), 9u) << text;
    }
}

// The one float whose shortest text lands on the wrong float when read through a double.
TEST(JsonRecordWrite, FloatThatAShortTextWouldLoseStillRoundTrips) {
    const float awkward = 7.0385307e-26f;
    std::optional<One> back = JsonRecord::FromText<One>(JsonRecord::ToText(One{awkward}));
    ASSERT_TRUE(back);
    EXPECT_EQ(Bits(back->f), Bits(awkward));
}

TEST(JsonRecordWrite, NonFiniteFloatsBecomeNullAndReadBackAsNaN) {
    // Both values collapse to the same null, so an infinity does not survive the round trip: it
    // comes back as NaN. The check needs std::isnan because NaN never equals itself.
    for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::string text = JsonRecord::ToText(One{value});
        EXPECT_EQ(text, "{\"f\":null}");
        std::optional<One> back = JsonRecord::FromText<One>(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::isnan(back->f));
    }
}

TEST(JsonRecordWrite, InvalidUtf8IsReplacedInsteadOfThrowing) {
    // The byte 0xff cannot occur in valid UTF-8. It is replaced by U+FFFD, whose UTF-8 form is EF
    // BF BD, and the text around it is kept.
    Inner inner{1.0f, "bad \xff byte"};
    EXPECT_EQ(JsonRecord::ToText(inner), "{\"v\":1.0,\"label\":\"bad \xEF\xBF\xBD byte\"}");
}

struct Swapped {
    int first = 0;
    int second = 0;
};
// Names second before first, the reverse of the declaration, to provoke the assert.
ZEMBA_RECORD(Swapped, second, first)

TEST(JsonRecordWrite, FieldsListedOutOfOrderAreCaught) {
    int failures = 0;
    // The handler captures a local variable by reference, so it must be removed before this test
    // returns; otherwise a later assert would write to a dead counter.
    SetAssertHandler([&](const char*, const char*, const char*, int) { ++failures; });
    JsonRecord::ToText(Swapped{});
    SetAssertHandler({});
    EXPECT_EQ(failures, 1);
}

// ---- reading ---------------------------------------------------------------------------------------

TEST(JsonRecordRead, RoundTripGivesAnEqualRecord) {
    Everything e;
    e.flag = true;
    // The extreme integers here and in big would be the first to break if a value were negated or
    // passed through a double on the way.
    e.count = std::numeric_limits<int>::min();
    e.small = 7;
    e.big = std::numeric_limits<std::int64_t>::max();
    e.ratio = -1.25e-20f;
    e.precise = 1.0 / 3.0;
    e.shade = Shade::Green;
    // The newline has to be escaped in JSON, and the two other characters take two and three bytes
    // in UTF-8.
    e.name = "line\nbreak \u00e9\u4e2d";
    e.list = {1};
    e.cell = {-1, 2};
    e.range = {0.1f, 0.7f};
    e.inner = {0.2f, "x"};
    e.inners = {Inner{}, Inner{-3.5f, "y"}};
    std::string error;
    std::optional<Everything> back = JsonRecord::FromText<Everything>(JsonRecord::ToText(e), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, e);
}

TEST(JsonRecordRead, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    std::optional<Everything> back = JsonRecord::FromText<Everything>(
        "{\"surprise\":[1,{\"a\":null}],\"count\":5,\"inner\":{\"label\":\"only\"},\"cell\":{\"y\":9},\"extra\":\"x\"}");
    ASSERT_TRUE(back);
    // Defaults also hold inside nested objects that are only partly given: inner.v stays 0.5 and
    // cell.x stays 0.
    Everything expected;
    expected.count = 5;
    expected.inner.label = "only";
    expected.cell = {0, 9};
    EXPECT_EQ(*back, expected);
}

TEST(JsonRecordRead, NullReadsAsTheAbsentValue) {
    // Null differs from a missing member: inner.label becomes empty rather than keeping its
    // default "inner". A null for a whole nested record is refused, as the table of wrong types
    // shows.
    std::optional<Everything> back =
        JsonRecord::FromText<Everything>("{\"name\":null,\"list\":null,\"inner\":{\"label\":null}}");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "");
    EXPECT_TRUE(back->list.empty());
    EXPECT_EQ(back->inner.label, "");
}

TEST(JsonRecordRead, AcceptsByteOrderMarkAndSurroundingWhiteSpace) {
    std::optional<One> back = JsonRecord::FromText<One>("\xEF\xBB\xBF {\"f\":2.5}\n");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->f, 2.5f);
}

TEST(JsonRecordRead, WrongTypeFailsTheRecordAndNamesTheMember) {
    struct Case {
        const char* text;
        const char* mentioned;  // expected in the error
    };
    // The range cases sit just outside or well beyond the target type: 3000000000 exceeds the int
    // maximum of 2147483647, 256 does not fit the 8-bit type under Shade, and 1e39 is above the
    // largest float, about 3.4e38. Nested failures are named by their path, such as
    // inners[1].label.
    const Case cases[] = {
        {"{\"count\":\"5\"}", "member \"count\": expected an integer, found string"},
        {"{\"count\":1.5}", "member \"count\": expected an integer, found number"},
        {"{\"count\":3000000000}", "member \"count\": integer 3000000000 is out of range"},
        {"{\"small\":-1}", "member \"small\": integer -1 is out of range"},
        {"{\"small\":70000}", "member \"small\""},
        {"{\"shade\":256}", "member \"shade\""},
        {"{\"flag\":1}", "member \"flag\": expected true or false, found number"},
        {"{\"ratio\":\"0.5\"}", "member \"ratio\": expected a number"},
        {"{\"ratio\":1e39}", "member \"ratio\": number 1e+39 is out of range for a 32-bit float"},
        {"{\"name\":5}", "member \"name\": expected a string"},
        {"{\"list\":{}}", "member \"list\": expected an array, found object"},
        {"{\"list\":[1,\"x\"]}", "member \"list[1]\": expected an integer"},
        {"{\"cell\":[1,2]}", "member \"cell\": expected an object, found array"},
        {"{\"range\":{\"x\":\"a\"}}", "member \"range.x\""},
        {"{\"inner\":{\"v\":true}}", "member \"inner.v\""},
        {"{\"inners\":[{},{\"label\":[]}]}", "member \"inners[1].label\": expected a string"},
        {"{\"inner\":null}", "member \"inner\": expected an object, found null"},
        {"[]", "expected an object, found array"},
        {"null", "expected an object, found null"},
        {"", "unexpected end of input"},
        {"{\"count\":1", "unexpected end of input"},
        {"{\"count\":1}x", "syntax error"},
        {"\x89PNG\r\n\x1a\n\x00\x00", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(JsonRecord::FromText<Everything>(c.text, &error));
        // A substring match, so a row may give only the part of the message that matters.
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    }
}

// Arrays nested `depth` deep around nothing, as the value of an unknown member.
std::string NestedUnknownMember(int depth) {
    // A depth of 2 gives {"count":1,"deep":[[]]}.
    return "{\"count\":1,\"deep\":" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
}

TEST(JsonRecordRead, NestingPastTheDepthLimitIsRefused) {
    // The record object itself is the first level.
    const int limit = JsonRecord::MAX_NESTING_DEPTH;
    struct Case {
        int arrays;
        bool accepted;
    };
    // With a limit of 64, 63 arrays plus the record make 64 levels and pass, while 64 arrays make
    // 65 and fail. The 100000 case shows that very deep input ends in an ordinary error rather
    // than an exhausted stack.
    for (const Case c : {Case{limit - 1, true}, Case{limit, false}, Case{100000, false}}) {
        SCOPED_TRACE(c.arrays);
        std::string error;
        std::optional<Everything> back = JsonRecord::FromText<Everything>(NestedUnknownMember(c.arrays), &error);
        ASSERT_EQ(back.has_value(), c.accepted) << error;
        if (c.accepted) {
            EXPECT_EQ(back->count, 1);
        } else {
            // The number is spelled out here, so changing MAX_NESTING_DEPTH means changing this
            // text as well.
            EXPECT_EQ(error, "arrays and objects nested deeper than 64 levels");
        }
    }
    // Syntax is still checked past the point where the depth gave out.
    std::string error;
    // The input is both too deep and malformed, since a brace cannot close an array; the syntax
    // error is the one that must be reported.
    EXPECT_FALSE(JsonRecord::Parse(std::string(100, '[') + "}", &error));
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
}

}  // namespace
}  // namespace zemba
