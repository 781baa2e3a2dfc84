// Text formatting: see Format.h.
#include "engine/text/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace zemba {

namespace {

// Decimal exponents outside [LOW, HIGH) switch the layout to scientific.
constexpr int PLAIN_EXPONENT_LOW = -5;
// The bound is exclusive: 999999999999999 has exponent 14 and prints plain, while 1e15 has
// exponent 15 and prints as "1E+15".
constexpr int PLAIN_EXPONENT_HIGH = 15;

// std::to_chars in scientific form without a precision gives the shortest round-trip digits
// ("1.2345e+07"); re-lay them out in the plain-or-scientific form of Format.h.
template <typename F>
std::string LayOut(F value) {
    // NaN and the infinities leave before the parsing below, which counts on a text of digits, an
    // 'e' and an exponent.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc()) return "NaN";  // cannot happen with 64 bytes

    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::size_t e = text.find('e');
    // Digits are collected without the point, so the value is 0.d1d2d3... scaled by the exponent:
    // "1.2345e+07" gives "12345" and 7.
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a leading minus but not a plus; with the plus left in, parsing would fail
    // and the exponent would stay 0.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string out;
    if (negative) out.push_back('-');
    const int count = static_cast<int>(digits.size());
    if (exponent >= PLAIN_EXPONENT_LOW && exponent < PLAIN_EXPONENT_HIGH) {
        if (exponent >= 0) {
            // Number of digits before the decimal point. With digits "12345", exponent 7 gives 8
            // and pads three zeros ("12345000"); exponent 2 gives 3 and splits into "123.45".
            const int whole = exponent + 1;
            if (count <= whole) {
                out += digits;
                out.append(static_cast<std::size_t>(whole - count), '0');
            } else {
                out.append(digits, 0, static_cast<std::size_t>(whole));
                out.push_back('.');
                out.append(digits, static_cast<std::size_t>(whole));
            }
        } else {
            out += "0.";
            // 1.5e-3 has exponent -3, so two zeros follow the point: "0.0015".
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out.push_back(digits[0]);
    if (count > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out += std::to_string(magnitude);
    return out;
}

}  // namespace

std::string FormatFloatShortest(float value) { return LayOut(value); }

// -0.0 compares equal to 0.0, so this swaps in positive zero and no minus sign is printed.
std::string FormatGeneral(double value) { return LayOut(value == 0.0 ? 0.0 : value); }

std::string FormatGeneral(float value) { return LayOut(value == 0.0f ? 0.0f : value); }

std::string FormatInt(std::int64_t value) {
    // The longest value, the lowest 64-bit integer, takes 20 characters, so the conversion always
    // fits and its error code needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatMinutesSeconds(double seconds) {
    if (!std::isfinite(seconds)) return "00:00";
    // fmod is exact, so the part below the hour is right for any magnitude.
    const int belowHour = static_cast<int>(std::fmod(std::floor(std::fabs(seconds)), 3600.0));
    const int minutes = belowHour / 60;
    const int secs = belowHour % 60;
    // There is no terminating zero in the array, hence the explicit length below.
    const char out[5] = {static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
                         static_cast<char>('0' + secs / 10), static_cast<char>('0' + secs % 10)};
    return std::string(out, sizeof out);
}

double RoundHalfToEven(double value) {
    if (!std::isfinite(value)) return value;
    // std::round alone sends halves away from zero. Rounding half the value and doubling lands on
    // an even number: 2.5 -> 1.25 -> 1 -> 2, and 3.5 -> 1.75 -> 2 -> 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

std::string ToUpperInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Compared by hand because std::toupper follows the C locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace zemba
