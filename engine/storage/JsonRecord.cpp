#include "engine/storage/JsonRecord.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zemba {

namespace {

// Invalid UTF-8 in a string becomes U+FFFD instead of an exception: a save must never throw.
void AppendScalar(const OrderedJson& json, std::string& out) {
    out += json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// The library's own number printer is not always shortest (it can print -1.0656736000000001e+22 for
// the double read from "-1.0656736e+22"); std::to_chars is, so a float's short text survives.
void AppendDouble(double number, std::string& out) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, number).ptr;
    out.append(text, end);
    // Keep the number a float in the reader's eyes: 1.0, not 1.
    if (std::string_view(text, static_cast<std::size_t>(end - text)).find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void AppendJson(const OrderedJson& json, std::string& out) {
    switch (json.type()) {
        case OrderedJson::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (!first) out += ',';
                first = false;
                AppendScalar(OrderedJson(it.key()), out);
                out += ':';
                AppendJson(it.value(), out);
            }
            out += '}';
            break;
        }
        case OrderedJson::value_t::array: {
            out += '[';
            bool first = true;
            for (const OrderedJson& element : json) {
                if (!first) out += ',';
                first = false;
                AppendJson(element, out);
            }
            out += ']';
            break;
        }
        case OrderedJson::value_t::number_float:
            AppendDouble(json.get<double>(), out);
            break;
        default:
            AppendScalar(json, out);
            break;
    }
}

}  // namespace

std::string JsonRecord::Dump(const OrderedJson& json) {
    std::string out;
    AppendJson(json, out);
    return out;
}

std::optional<OrderedJson> JsonRecord::Parse(std::string_view text, std::string* error) {
    // The callback drops everything from the first value past the limit on, so nothing deeper is
    // built; the rest of the text is still checked for syntax, linearly.
    bool tooDeep = false;
    auto limitDepth = [&tooDeep](int depth, OrderedJson::parse_event_t event, OrderedJson&) {
        if ((event == OrderedJson::parse_event_t::object_start || event == OrderedJson::parse_event_t::array_start) &&
            depth >= MAX_NESTING_DEPTH)
            tooDeep = true;
        return !tooDeep;
    };
    try {
        OrderedJson json = OrderedJson::parse(text.data(), text.data() + text.size(), limitDepth);
        if (!tooDeep) return json;
        if (error) *error = "arrays and objects nested deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels";
        return std::nullopt;
    } catch (const OrderedJson::exception& e) {
        if (error) {
            // Drop the library's "[json.exception.parse_error.101] " tag; keep the position and reason.
            std::string_view what = e.what();
            if (auto close = what.find("] "); what.starts_with("[json.exception") && close != what.npos)
                what.remove_prefix(close + 2);
            *error = std::string(what);
        }
        return std::nullopt;
    }
}

namespace record_detail {
namespace {

// Values in (FLT_MAX, FLT_MAX + half an ulp) still round to FLT_MAX; the shortest text of FLT_MAX
// itself ("3.4028235e+38") reads back as such a double.
constexpr double FLOAT_ROUNDING_LIMIT = 0x1.ffffffp+127;

// A double to the nearest float, false when it lies beyond the float range (a plain cast would be
// undefined there).
bool NarrowToFloat(double number, float& out) {
    if (std::isnan(number)) {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (std::fabs(number) >= FLOAT_ROUNDING_LIMIT) return false;
    if (std::fabs(number) > std::numeric_limits<float>::max())
        out = number > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    else
        out = static_cast<float>(number);
    return true;
}

}  // namespace

void ReadError::Prefix(std::string_view step) {
    if (path.empty() || path.front() == '[')
        path = std::string(step) + path;
    else
        path = std::string(step) + "." + path;
}

std::string ReadError::Describe() const {
    return path.empty() ? message : "member \"" + path + "\": " + message;
}

bool ExpectKind(const OrderedJson& json, bool ok, std::string_view expected, ReadError& error) {
    if (!ok) error.message = "expected " + std::string(expected) + ", found " + json.type_name();
    return ok;
}

// The JSON document holds doubles. Storing the double nearest to the float's shortest text (not the
// widened float) makes the writer print that short text: 0.1f is written "0.1", not
// "0.10000000149011612". One float in 2^32 (7.0385307e-26f) would not survive the trip through a double
// that way; it keeps its exact widened value instead.
OrderedJson WriteFloat(float value) {
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    // Scientific form picks the fewest significant digits (fixed form would spell large integral floats
    // out in full: 1435376384 rather than 1.4353764e+09).
    auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    double shortest = 0;
    if (printed.ec == std::errc{}) {
        auto parsed = std::from_chars(text, printed.ptr, shortest);
        float back = 0;
        if (parsed.ec == std::errc{} && NarrowToFloat(shortest, back) && back == value &&
            std::signbit(back) == std::signbit(value))
            return shortest;
    }
    return static_cast<double>(value);
}

bool ReadFloat(const OrderedJson& json, float& value, ReadError& error) {
    if (json.is_null()) {
        value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (!ExpectKind(json, json.is_number(), "a number", error)) return false;
    if (!NarrowToFloat(json.get<double>(), value)) {
        error.message = "number " + json.dump() + " is out of range for a 32-bit float";
        return false;
    }
    return true;
}

bool ReadDouble(const OrderedJson& json, double& value, ReadError& error) {
    if (json.is_null()) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (!ExpectKind(json, json.is_number(), "a number", error)) return false;
    value = json.get<double>();
    return true;
}

bool ReadBool(const OrderedJson& json, bool& value, ReadError& error) {
    if (!ExpectKind(json, json.is_boolean(), "true or false", error)) return false;
    value = json.get<bool>();
    return true;
}

bool ReadString(const OrderedJson& json, std::string& value, ReadError& error) {
    if (json.is_null()) {
        value.clear();
        return true;
    }
    if (!ExpectKind(json, json.is_string(), "a string", error)) return false;
    value = json.get_ref<const std::string&>();
    return true;
}

bool ReadSigned(const OrderedJson& json, std::int64_t min, std::int64_t max, std::int64_t& value,
                ReadError& error) {
    if (!ExpectKind(json, json.is_number_integer(), "an integer", error)) return false;
    bool inRange = false;
    if (json.is_number_unsigned()) {
        std::uint64_t number = json.get<std::uint64_t>();
        inRange = number <= static_cast<std::uint64_t>(max);
        value = static_cast<std::int64_t>(number);
    } else {
        value = json.get<std::int64_t>();
        inRange = value >= min && value <= max;
    }
    if (!inRange) error.message = "integer " + json.dump() + " is out of range";
    return inRange;
}

bool ReadUnsigned(const OrderedJson& json, std::uint64_t max, std::uint64_t& value, ReadError& error) {
    if (!ExpectKind(json, json.is_number_integer(), "an integer", error)) return false;
    bool inRange = json.is_number_unsigned() && json.get<std::uint64_t>() <= max;
    if (!inRange) {
        error.message = "integer " + json.dump() + " is out of range";
        return false;
    }
    value = json.get<std::uint64_t>();
    return true;
}

}  // namespace record_detail
}  // namespace zemba
