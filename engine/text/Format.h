// Text formatting for labels, logs, analytics events and saved numbers. Culture-invariant and
// locale-independent: the same value gives the same bytes on every machine.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace zemba {

// Shortest text that reads back to the same float. Plain decimal when the decimal exponent is in
// [-5, 15) ("0.1", "100", "-2.5", "0.00001"), otherwise scientific with a capital E, a sign and at least
// two exponent digits ("1E-06", "1.5E+20"). "-0" keeps its sign; "NaN", "Infinity", "-Infinity".
std::string FormatFloatShortest(float value);

// Number labels ("general" format): the shortest round-trip digits of the value in its own type, laid
// out as FormatFloatShortest, so whole numbers show without decimals ("100", "1.5"). Negative zero shows
// as "0". Floats keep float digits (0.3f shows "0.3", not its widened double).
std::string FormatGeneral(double value);
std::string FormatGeneral(float value);
template <std::integral T>
std::string FormatGeneral(T value);  // decimal, as FormatInt

// Decimal integer: "-42", "0", "1234567" (no grouping).
std::string FormatInt(std::int64_t value);

// "mm:ss": the minutes part (0-59) and seconds part (0-59) of a time span of `seconds`, two digits each.
// Fractions of a second are dropped (59.9 s shows "00:59"). Whole hours are not shown: 3725 s shows
// "02:05". A negative span shows its magnitude without a sign (-90 s shows "01:30"). Not finite: "00:00".
std::string FormatMinutesSeconds(double seconds);

// Nearest integer, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. Non-finite values pass
// through.
double RoundHalfToEven(double value);

// Upper case as in US English for ASCII letters; every other byte (UTF-8 sequences included) is kept.
std::string ToUpperInvariant(std::string_view text);

template <std::integral T>
std::string FormatGeneral(T value) {
    return FormatInt(static_cast<std::int64_t>(value));
}

}  // namespace zemba
