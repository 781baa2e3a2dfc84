/*
 * Compares number and text formatting functions with exact expected strings. Most tests build a
 * table of finished results and hand it to one shared loop, so a new case is one more row. Two
 * tests work differently: one sends thousands of generated floats through text and back, and the
 * rounding test compares doubles. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/text/Format.h"

namespace zemba {
namespace {

// The call under test has already run when a row is built, so a mismatch shows both texts but not
// the input.
struct TextCase {
    std::string got;
    std::string expected;
};

// EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each wrong
// row.
void ExpectTexts(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The rows pin where the layout switches: 1e14 is still plain and 1e15 is not; 0.000015 is plain
// and 1.5E-06 is not. 123456789 is not a float; the nearest one is 123456792, whose shortest
// digits 12345679 are padded with a zero to 123456790.
TEST(FormatFloatShortest, WritesTheShortestDigitsInThePlainOrScientificLayout) {
    const float inf = std::numeric_limits<float>::infinity();
    ExpectTexts({
        {FormatFloatShortest(0.0f), "0"},
        {FormatFloatShortest(-0.0f), "-0"},
        {FormatFloatShortest(1.0f), "1"},
        {FormatFloatShortest(100.0f), "100"},
        {FormatFloatShortest(0.1f), "0.1"},
        {FormatFloatShortest(0.3f), "0.3"},
        {FormatFloatShortest(-2.5f), "-2.5"},
        {FormatFloatShortest(3.14159265f), "3.1415927"},
        {FormatFloatShortest(16777216.0f), "16777216"},
        {FormatFloatShortest(123456789.0f), "123456790"},
        {FormatFloatShortest(1e-5f), "0.00001"},
        {FormatFloatShortest(1.5e-5f), "0.000015"},
        {FormatFloatShortest(1.5e-6f), "1.5E-06"},
        {FormatFloatShortest(1e14f), "100000000000000"},
        {FormatFloatShortest(1e15f), "1E+15"},
        {FormatFloatShortest(std::numeric_limits<float>::max()), "3.4028235E+38"},
        {FormatFloatShortest(std::numeric_limits<float>::denorm_min()), "1E-45"},
        {FormatFloatShortest(std::nanf("")), "NaN"},
        {FormatFloatShortest(inf), "Infinity"},
        {FormatFloatShortest(-inf), "-Infinity"},
    });
}

TEST(FormatFloatShortest, ReadsBackToTheSameFloat) {
    // Arbitrary bit patterns across the whole float range, from a fixed xorshift sequence.
    std::uint32_t bits = 0x12345678u;
    int checked = 0;
    // The seed is nonzero, and xorshift never reaches zero from there, so the sequence does not
    // get stuck.
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 17;
        bits ^= bits << 5;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // Infinities and NaNs are skipped because text such as "NaN" cannot carry a NaN's exact
        // bits.
        if (!std::isfinite(value)) continue;
        std::string text = FormatFloatShortest(value);
        float back = std::strtof(text.c_str(), nullptr);
        // Comparing bytes tells -0 from 0, which == would not. ASSERT stops at the first failure
        // instead of printing thousands.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
        ++checked;
    }
    // About 1 pattern in 256 is not finite, some 78 of 20000, so a lower count means the loop
    // skipped too much.
    EXPECT_GT(checked, 19000);
}

// A float must be formatted with float digits: 0.3f widened to double would print as
// 0.30000001192092896. Negative zero loses its sign here, while FormatFloatShortest keeps it.
TEST(FormatGeneral, NumberLabels) {
    ExpectTexts({
        {FormatGeneral(100.0), "100"},
        {FormatGeneral(1.5), "1.5"},
        {FormatGeneral(-0.0), "0"},
        {FormatGeneral(-0.0f), "0"},
        {FormatGeneral(0.3), "0.3"},
        {FormatGeneral(0.3f), "0.3"},
        {FormatGeneral(0.1 + 0.2), "0.30000000000000004"},
        {FormatGeneral(123.0f), "123"},
        {FormatGeneral(1234567.0), "1234567"},
        {FormatGeneral(0.25f), "0.25"},
        {FormatGeneral(1e20), "1E+20"},
        {FormatGeneral(-7.0e-7), "-7E-07"},
        {FormatGeneral(42), "42"},
        {FormatGeneral(-7), "-7"},
        {FormatGeneral(std::int64_t{10000000000}), "10000000000"},
    });
}

// The smallest 64-bit value has no positive counterpart, so negating it before writing the digits
// would overflow.
TEST(FormatInt, DecimalIntegers) {
    ExpectTexts({
        {FormatInt(0), "0"},
        {FormatInt(-42), "-42"},
        {FormatInt(1234567), "1234567"},
        {FormatInt(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {FormatInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
    });
}

// Fractions are cut off, not rounded: 59.9 stays at 00:59. 1e20 does not fit a 64-bit integer, so
// whole hours have to be dropped before any conversion to one.
TEST(FormatMinutesSeconds, MinutesAndSecondsPartsTwoDigitsEach) {
    ExpectTexts({
        {FormatMinutesSeconds(0.0), "00:00"},
        {FormatMinutesSeconds(5.0), "00:05"},
        {FormatMinutesSeconds(59.9), "00:59"},
        {FormatMinutesSeconds(60.0), "01:00"},
        {FormatMinutesSeconds(61.5), "01:01"},
        {FormatMinutesSeconds(599.0), "09:59"},
        {FormatMinutesSeconds(3599.99), "59:59"},
        {FormatMinutesSeconds(3600.0), "00:00"},  // the hours part is not shown
        {FormatMinutesSeconds(3725.0), "02:05"},
        {FormatMinutesSeconds(90061.0), "01:01"},  // 1 day, 1 h, 1 min, 1 s
        {FormatMinutesSeconds(-90.0), "01:30"},    // magnitude, no sign
        {FormatMinutesSeconds(-0.5), "00:00"},
        {FormatMinutesSeconds(std::nan("")), "00:00"},
        {FormatMinutesSeconds(std::numeric_limits<double>::infinity()), "00:00"},
        {FormatMinutesSeconds(1e20), "46:40"},  // 1e20 s is 2800 s past a whole hour
    });
}

TEST(RoundHalfToEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        double expected;
    };
    // In double, 10 x 0.35f is about 3.49999994 and would round to 3. The -0.5 row accepts either
    // sign of zero, since the two compare equal.
    const std::vector<Case> cases = {
        {0.5, 0.0},   {1.5, 2.0},   {2.5, 2.0},   {3.5, 4.0},    {-0.5, 0.0},       {-1.5, -2.0},
        {-2.5, -2.0}, {2.4, 2.0},   {2.6, 3.0},   {-2.6, -3.0},  {7.0, 7.0},        {0.0, 0.0},
        {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1 has no fraction
        // Damage counters compute the product in float: 10 x 0.35f is exactly 3.5 there.
        {10.0f * 0.04f, 0.0}, {10.0f * 0.25f, 2.0}, {10.0f * 0.35f, 4.0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfToEven(c.value), c.expected) << c.value;
    EXPECT_TRUE(std::isinf(RoundHalfToEven(std::numeric_limits<double>::infinity())));
    // NaN never equals itself, so it cannot be a row in the table.
    EXPECT_TRUE(std::isnan(RoundHalfToEven(std::nan(""))));
}

// The two bytes of the accented letter must come through untouched, or the UTF-8 text would break.
// Markup tags get no exemption and are raised like other letters.
TEST(ToUpperInvariant, AsciiLettersOnly) {
    ExpectTexts({
        {ToUpperInvariant("garage"), "GARAGE"},
        {ToUpperInvariant("Lv. 3 sniper"), "LV. 3 SNIPER"},
        {ToUpperInvariant("tap to claim\n"), "TAP TO CLAIM\n"},
        {ToUpperInvariant("istanbul"), "ISTANBUL"},  // plain I, whatever the machine's locale
        {ToUpperInvariant(""), ""},
        {ToUpperInvariant("caf\xc3\xa9 <color=white>x</color>"), "CAF\xc3\xa9 <COLOR=WHITE>X</COLOR>"},
    });
}

}  // namespace
}  // namespace zemba
