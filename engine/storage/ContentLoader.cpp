/*
 * Loads JSON content files and turns their members into checked numbers, strings and curves. The
 * Read functions share one contract: the output is written only after every check has passed, so a
 * default already in it survives a failure, and `problem` then holds a phrase that fits into the
 * sentence Warn builds. The remaining helpers spell field paths, numbers and curves as text and
 * decide which names are acceptable.
 */
#include "engine/storage/ContentLoader.h"

#include <charconv>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/File.h"

namespace zemba {

// Problem "is not a number" for field "speed" of a.json with fallback "using 5" logs: a.json:
// field 'speed' is not a number; using 5.
void ContentLoader::Warn(std::string_view file, std::string_view field, std::string_view problem, std::string_view fallback) {
    Debug::LogWarning(std::string(file) + ": field '" + std::string(field) + "' " + std::string(problem) + "; " +
                      std::string(fallback) + ".");
}

std::string ContentLoader::Text(double number) { return content_detail::NumberText(number); }

std::filesystem::path ContentLoader::Resolve(const std::filesystem::path& path) {
    // generic_string gives Content::Path forward slashes on every platform.
    return path.is_absolute() ? path : std::filesystem::path(Content::Path(path.generic_string()));
}

bool ContentLoader::ReadText(const std::filesystem::path& path, OrderedJson& json, std::string* whyNot) {
    const std::filesystem::path file = Resolve(path);
    std::string error;
    std::optional<std::string> text = File::ReadAllText(file, &error);
    std::optional<OrderedJson> parsed;
    if (!text)
        error = "cannot be read (" + error + ")";
    else if (!(parsed = JsonRecord::Parse(*text, &error)))
        error = "is not valid JSON (" + error + ")";
    if (parsed) {
        json = std::move(*parsed);
        return true;
    }
    // A caller that passes `whyNot` takes over the reporting, so nothing is logged here; otherwise
    // the warning is issued on the spot.
    if (whyNot)
        *whyNot = file.string() + " " + error;
    else
        Debug::LogWarning(file.string() + ": " + error + "; using the built-in defaults.");
    return false;
}

namespace content_detail {

std::string Join(std::string_view prefix, std::string_view name) {
    // "player" and "speed" give "player.speed"; at the top level the empty prefix adds no dot.
    if (prefix.empty()) return std::string(name);
    return std::string(prefix) + "." + std::string(name);
}

std::string Index(std::string_view prefix, std::size_t index) {
    return std::string(prefix) + "[" + std::to_string(index) + "]";
}

// A magnitude beyond the float range is formatted as a double, because narrowing it would be
// undefined. The shortest form of either type fits in 32 characters, and to_chars adds no
// terminator, so the string is built from the end pointer.
std::string NumberText(double value) {
    char text[32];
    // The shortest text of the float the field holds, as the file would spell it: 0.1, not 0.100000001.
    const auto end = std::fabs(value) <= std::numeric_limits<float>::max()
                         ? std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr
                         : std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

namespace {

std::string RangeText(const Check& check) {
    // Bounds of this size or more mean "no limit" to the reader and print as "...": 0 to 1e30
    // becomes "[0, ...]", and 0 to an exclusive 1 becomes "[0, 1)".
    const double big = 1e29;
    const std::string lo = check.min <= -big ? "..." : NumberText(check.min);
    const std::string hi = check.max >= big ? "..." : NumberText(check.max);
    return "[" + lo + ", " + hi + (check.maxExclusive ? ")" : "]");
}

bool InRange(double value, const Check& check) {
    return value >= check.min && (check.maxExclusive ? value < check.max : value <= check.max);
}

// Accepts ASCII only, so accented letters are refused, as are slashes, backslashes and colons. An
// empty name passes; callers that mind must test for it themselves.
bool PlainName(std::string_view name) {
    if (!name.empty() && name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool ReadNumber(const OrderedJson& json, const Check& check, bool isFloat, double& out, std::string& problem) {
    if (!json.is_number()) {
        problem = "is not a number";
        return false;
    }
    const double value = json.get<double>();
    if (!std::isfinite(value)) {
        problem = "is not a finite number";
        return false;
    }
    // Tested while the value is still a double: 1e39 is finite here but has no float counterpart.
    if (isFloat && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        problem = "is too large for a float";
        return false;
    }
    if (!InRange(value, check)) {
        problem = "is out of range " + RangeText(check);
        return false;
    }
    out = value;
    return true;
}

bool ReadInteger(const OrderedJson& json, const Check& check, double lowest, double highest, std::int64_t& out,
                 std::string& problem) {
    // The parser stores 5.0 as floating point, so it is refused although its value is whole.
    if (!json.is_number_integer()) {
        problem = "is not a whole number";
        return false;
    }
    // Unsigned values are read in their own type; 18446744073709551615 read as signed would turn
    // into -1 and could pass the range check.
    const double value = json.is_number_unsigned() ? static_cast<double>(json.get<std::uint64_t>())
                                                   : static_cast<double>(json.get<std::int64_t>());
    // The field's range is narrowed by the bounds the caller passes: a check of 0 to 1000 with a
    // highest of 255 tests, and reports, [0, 255].
    Check limits = check;
    limits.min = std::max(limits.min, lowest);
    limits.max = std::min(limits.max, highest);
    if (!InRange(value, limits)) {
        problem = "is out of range " + RangeText(limits);
        return false;
    }
    // Read from the JSON again rather than taken from `value`, since a double cannot hold every
    // integer above 2^53: 9007199254740993 would lose its last digit.
    out = json.is_number_unsigned() ? static_cast<std::int64_t>(json.get<std::uint64_t>()) : json.get<std::int64_t>();
    return true;
}

bool ReadString(const OrderedJson& json, const Check& check, std::string& out, std::string& problem) {
    if (!json.is_string()) {
        problem = "is not a string";
        return false;
    }
    const std::string& text = json.get_ref<const std::string&>();
    if (check.notEmpty && text.empty()) {
        problem = "is empty";
        return false;
    }
    if (check.plainName && !PlainName(text)) {
        problem = "is not a plain name (letters, digits, spaces, '_', '-', '.')";
        return false;
    }
    // An empty string passes this check, so a path is optional unless `notEmpty` is also set.
    if (check.contentPath && !text.empty() && !ContentLoader::IsContentPath(text)) {
        problem = "is not a content name (plain names joined by '/')";
        return false;
    }
    out = text;
    return true;
}

bool ReadCurve(const OrderedJson& json, AnimationCurve& out, std::string& problem) {
    // Set before any test, so each early return below carries it; success clears it.
    problem = "is not a list of [time, value] or [time, value, inTangent, outTangent] keys";
    if (!json.is_array() || json.empty()) return false;
    std::vector<Keyframe> keys;
    keys.reserve(json.size());
    for (const OrderedJson& k : json) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return false;
        // The zeros stand in for tangents the file leaves out: [0.5, 2] becomes time 0.5, value 2
        // and two flat tangents.
        float parts[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::size_t i = 0; i < k.size(); ++i) {
            double number = 0.0;
            std::string ignored;
            // The detailed reason is dropped in favour of the message about the whole list.
            // Passing true for `isFloat` makes the narrowing below stay in range.
            if (!ReadNumber(k[i], Check{}, true, number, ignored)) return false;
            parts[i] = static_cast<float>(number);
        }
        keys.push_back({parts[0], parts[1], parts[2], parts[3]});
    }
    out = AnimationCurve(std::move(keys));
    problem.clear();
    return true;
}

std::string Components(const float* values, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + NumberText(values[i]);
    return text + "]";
}

std::string DescribeCurve(const AnimationCurve& curve) {
    std::string text = "[";
    for (std::size_t i = 0; i < curve.Keys().size(); ++i) {
        const Keyframe& k = curve.Keys()[i];
        const float parts[4] = {k.time, k.value, k.inTangent, k.outTangent};
        // All four numbers are printed for each key, including tangents the file may have omitted.
        text += (i ? ", " : "") + Components(parts, 4);
    }
    return text + "]";
}

}  // namespace content_detail

bool ContentLoader::IsContentPath(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        // For "a/" the second pass starts at the end of the text and gets an empty segment, so a
        // trailing slash is refused, just as "/a" and "a//b" are.
        const std::string_view segment = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // "." and ".." start with a dot, which PlainName refuses.
        if (segment.empty() || !content_detail::PlainName(segment)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace zemba
