// Authored content files (car tuning, scene layouts, the collision matrix, materials, sprites) read into
// plain records, each value checked where it enters. A content record is a ZEMBA_RECORD whose entries
// may carry the check its value must pass; the default is the field's initialiser in the struct:
//
//     struct Ramp { glm::vec3 size{6.0f, 0.6f, 10.0f}; float degrees = 14.0f; std::string material; };
//     ZEMBA_RECORD(Ramp, (size, Check::Between(0.01, 100)), (degrees, Check::Between(-60, 60)),
//                  (material, Check::Name()))
//
// A bad value (wrong type, not finite, out of range, missing when required) gets one warning naming the
// file and the field ("scenes/sandbox.json: field 'ramp.size' is out of range [0.01, 100]; using the
// default [6, 0.6, 10].") and the field keeps its default; a member the record does not know is named
// and ignored. A bad element of a list or entry of a map is named and left out. A file that cannot be
// read or is not JSON gets one line and every default. Nothing here throws, and nothing reads or
// writes save files: their records keep the strict shape of JsonRecord.
//
// Value forms: numbers; true / false; strings; glm vectors as arrays ([x, y, z]; a 4-vector may leave out
// its last component, which is then 1, as colours leave out alpha); AnimationCurve as an array of keys,
// each [time, value] (flat) or [time, value, inTangent, outTangent]; std::vector as arrays; std::map with
// string keys as objects; nested records as objects. Another type reads itself through an overload
//     bool ZembaReadContent(const OrderedJson& json, T& value, std::string& problem)
// found by argument-dependent lookup (false with a problem such as "is not a pair of layers").
#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/Curve.h"
#include "engine/storage/JsonRecord.h"

namespace zemba {

// What a value must be. Numbers (each component of a vector, each element of a list or map) must be
// finite and within [min, max], and a float must fit a float. A field without a check only has to have
// the right type.
struct Check {
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
    bool maxExclusive = false;
    bool required = false;  // a missing value is reported (its default is still used)
    bool plainName = false;  // strings: see Name()
    bool contentPath = false;  // strings: see ContentPath()
    bool notEmpty = false;   // strings
    std::size_t maxCount = std::numeric_limits<std::size_t>::max();  // lists and maps

    static constexpr Check Between(double lo, double hi) { return {.min = lo, .max = hi}; }
    static constexpr Check AtLeast(double lo) { return {.min = lo}; }
    static constexpr Check HalfOpen(double lo, double hi) { return {.min = lo, .max = hi, .maxExclusive = true}; }
    static constexpr Check Fraction() { return Between(0.0, 1.0); }
    // Letters, digits, spaces, '_', '-' and '.', not starting with '.': a name that is safe to turn into
    // a path inside content/ (or empty).
    static constexpr Check Name() { return {.plainName = true}; }
    // Plain names joined by '/' ("chassis/runner"): a path that stays inside the folder it is read
    // from (or empty).
    static constexpr Check ContentPath() { return {.contentPath = true}; }
    static constexpr Check Count(std::size_t most) { return {.maxCount = most}; }
    constexpr Check Required() const {
        Check c = *this;
        c.required = true;
        return c;
    }
    constexpr Check NotEmpty() const {
        Check c = *this;
        c.notEmpty = true;
        return c;
    }
};

enum class ContentFields {
    Optional,  // a missing field quietly keeps its default
    Required,  // every field must be given: a missing one is reported (a tuning file is complete)
};

class ContentLoader {
public:
    // `path` lies inside content/ unless it is absolute. T starts from its defaults.
    template <class T>
    static T Load(const std::filesystem::path& path, ContentFields fields = ContentFields::Optional);
    // As Load; false when the file cannot be read, is not JSON or its root is of the wrong kind (`out`
    // then holds the defaults, and one line said so, unless `whyNot` is given: it then holds the reason
    // for the caller's own line).
    template <class T>
    static bool TryLoad(const std::filesystem::path& path, T& out, ContentFields fields = ContentFields::Optional,
                        std::string* whyNot = nullptr);
    template <class T>
    static T FromJson(const OrderedJson& json, std::string_view fileLabel, ContentFields fields = ContentFields::Optional);
    template <class T>
    static bool TryFromJson(const OrderedJson& json, std::string_view fileLabel, T& out,
                            ContentFields fields = ContentFields::Optional);

    // The loader's one line, for the checks a record cannot state by itself (a sprite outside its
    // image, a layer name the file never defined): "<file>: field '<field>' <problem>; <fallback>."
    static void Warn(std::string_view file, std::string_view field, std::string_view problem, std::string_view fallback);
    // A number as those lines spell it: the shortest text of the float (0.1, not 0.100000001).
    static std::string Text(double number);
    static std::filesystem::path Resolve(const std::filesystem::path& path);
    // Whether `name` is what Check::ContentPath() lets through, and not empty.
    static bool IsContentPath(std::string_view name);

private:
    static bool ReadText(const std::filesystem::path& path, OrderedJson& json, std::string* whyNot);
};

// ---- implementation --------------------------------------------------------------------------------

namespace content_detail {

struct Context {
    std::string_view file;
    bool everyFieldRequired = false;
};

template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
concept ReadsItself = requires(const OrderedJson& json, T& value, std::string& problem) {
    { ZembaReadContent(json, value, problem) } -> std::same_as<bool>;
};

std::string Join(std::string_view prefix, std::string_view name);
std::string Index(std::string_view prefix, std::size_t index);
std::string NumberText(double value);
// A number that passes `check` (and fits a float when `isFloat`), else false with the problem.
bool ReadNumber(const OrderedJson& json, const Check& check, bool isFloat, double& out, std::string& problem);
bool ReadInteger(const OrderedJson& json, const Check& check, double lowest, double highest, std::int64_t& out,
                 std::string& problem);
bool ReadString(const OrderedJson& json, const Check& check, std::string& out, std::string& problem);
bool ReadCurve(const OrderedJson& json, AnimationCurve& out, std::string& problem);
std::string DescribeCurve(const AnimationCurve& curve);
std::string Components(const float* values, int count);

inline Check ElementCheck(Check check) {
    check.required = false;
    check.maxCount = std::numeric_limits<std::size_t>::max();
    return check;
}

inline Check CheckOf() { return {}; }
inline Check CheckOf(const Check& check) { return check; }

// What a field falls back to, as the warning says it.
template <class T>
std::string Fallback(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "using the default true" : "using the default false";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return "using the default " + NumberText(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "using the default \"" + value + "\"";
    } else if constexpr (record_detail::IsGlmVector<T>::value) {
        float parts[4] = {};
        for (glm::length_t i = 0; i < T::length(); ++i) parts[i] = static_cast<float>(value[i]);
        return "using the default " + Components(parts, T::length());
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return "using the default " + DescribeCurve(value);
    } else if constexpr (record_detail::IsVector<T>::value || IsStringMap<T>::value) {
        if (value.empty()) return "using the default: none";
        return "using the default " + std::to_string(value.size()) + (value.size() == 1 ? " entry" : " entries");
    } else if constexpr (ReadsItself<T>) {
        return "using its default";
    } else {
        return "using the defaults of all its fields";
    }
}

template <class T>
bool Read(const Context& ctx, const std::string& path, const OrderedJson& json, T& value, const Check& check,
          std::string& problem);

// Reads the members of `json` (an object) into `record`, field by field.
template <class T>
void ReadRecord(const Context& ctx, const std::string& prefix, const OrderedJson& json, T& record) {
    ZembaVisitFields(record, [&](const char* name, auto& field, const auto&... checks) {
        const Check check = CheckOf(checks...);
        const std::string path = Join(prefix, name);
        auto it = json.find(name);
        if (it == json.end()) {
            if (check.required || ctx.everyFieldRequired) ContentLoader::Warn(ctx.file, path, "is missing", Fallback(field));
            return;
        }
        using Field = std::remove_cvref_t<decltype(field)>;
        std::string problem;
        if constexpr (JsonRecordType<Field> && !ReadsItself<Field>) {
            // A nested record keeps the defaults of the fields it does not give (or gives badly).
            if (!Read(ctx, path, *it, field, check, problem)) ContentLoader::Warn(ctx.file, path, problem, Fallback(field));
        } else {
            Field scratch = field;
            if (Read(ctx, path, *it, scratch, check, problem))
                field = std::move(scratch);
            else
                ContentLoader::Warn(ctx.file, path, problem, Fallback(field));
        }
    });
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool known = false;
        ZembaVisitFields(record, [&](const char* name, const auto&, const auto&...) { known = known || it.key() == name; });
        if (!known) ContentLoader::Warn(ctx.file, Join(prefix, it.key()), "is not a field here", "ignored");
    }
}

template <class T>
bool Read(const Context& ctx, const std::string& path, const OrderedJson& json, T& value, const Check& check,
          std::string& problem) {
    if constexpr (ReadsItself<T>) {
        return ZembaReadContent(json, value, problem);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            problem = "is not true or false";
            return false;
        }
        value = json.get<bool>();
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double number = 0.0;
        if (!ReadNumber(json, check, std::is_same_v<T, float>, number, problem)) return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t number = 0;
        if (!ReadInteger(json, check, static_cast<double>(std::numeric_limits<T>::lowest()),
                         static_cast<double>(std::numeric_limits<T>::max()), number, problem))
            return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(json, check, value, problem);
    } else if constexpr (record_detail::IsGlmVector<T>::value) {
        constexpr auto N = static_cast<std::size_t>(T::length());
        const bool size = json.is_array() && (json.size() == N || (N == 4 && json.size() == 3));
        bool numbers = size;
        for (std::size_t i = 0; numbers && i < json.size(); ++i) numbers = json[i].is_number();
        if (!numbers) {
            problem = "is not an array of " + std::to_string(N) + " numbers";
            return false;
        }
        T out(1);
        for (std::size_t i = 0; i < json.size(); ++i) {
            double number = 0.0;
            if (!ReadNumber(json[i], check, true, number, problem)) {
                problem = "has a component that " + problem;
                return false;
            }
            out[static_cast<glm::length_t>(i)] = static_cast<typename T::value_type>(number);
        }
        value = out;
        return true;
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return ReadCurve(json, value, problem);
    } else if constexpr (record_detail::IsVector<T>::value) {
        if (!json.is_array()) {
            problem = "is not a list";
            return false;
        }
        if (json.size() > check.maxCount) {
            problem = "has more than " + std::to_string(check.maxCount) + " entries";
            return false;
        }
        T out;
        out.reserve(json.size());
        const Check each = ElementCheck(check);
        for (std::size_t i = 0; i < json.size(); ++i) {
            typename T::value_type element{};
            std::string elementProblem;
            const std::string at = Index(path, i);
            if (Read(ctx, at, json[i], element, each, elementProblem))
                out.push_back(std::move(element));
            else
                ContentLoader::Warn(ctx.file, at, elementProblem, "left out");
        }
        value = std::move(out);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!json.is_object()) {
            problem = "is not an object";
            return false;
        }
        if (json.size() > check.maxCount) {
            problem = "has more than " + std::to_string(check.maxCount) + " entries";
            return false;
        }
        T out;
        const Check each = ElementCheck(check);
        for (auto it = json.begin(); it != json.end(); ++it) {
            typename T::mapped_type element{};
            std::string elementProblem;
            const std::string at = Join(path, it.key());
            if (Read(ctx, at, it.value(), element, each, elementProblem))
                out.insert_or_assign(it.key(), std::move(element));
            else
                ContentLoader::Warn(ctx.file, at, elementProblem, "left out");
        }
        value = std::move(out);
        return true;
    } else if constexpr (JsonRecordType<T>) {
        if (!json.is_object()) {
            problem = "is not an object";
            return false;
        }
        ReadRecord(ctx, path, json, value);
        return true;
    } else {
        static_assert(record_detail::UNSUPPORTED<T>, "no content form for this type: add ZEMBA_RECORD or ZembaReadContent");
    }
}

}  // namespace content_detail

template <class T>
T ContentLoader::Load(const std::filesystem::path& path, ContentFields fields) {
    T out{};
    TryLoad(path, out, fields);
    return out;
}

template <class T>
bool ContentLoader::TryLoad(const std::filesystem::path& path, T& out, ContentFields fields, std::string* whyNot) {
    out = T{};
    OrderedJson json;
    if (!ReadText(path, json, whyNot)) return false;
    if (whyNot && (content_detail::IsStringMap<T>::value || JsonRecordType<T>) && !json.is_object()) {
        *whyNot = Resolve(path).string() + " is not a JSON object";
        return false;
    }
    return TryFromJson(json, Resolve(path).string(), out, fields);
}

template <class T>
T ContentLoader::FromJson(const OrderedJson& json, std::string_view fileLabel, ContentFields fields) {
    T out{};
    TryFromJson(json, fileLabel, out, fields);
    return out;
}

template <class T>
bool ContentLoader::TryFromJson(const OrderedJson& json, std::string_view fileLabel, T& out, ContentFields fields) {
    out = T{};
    const content_detail::Context ctx{fileLabel, fields == ContentFields::Required};
    std::string problem;
    if (content_detail::Read(ctx, std::string(), json, out, Check{}, problem)) return true;
    Warn(fileLabel, "(root)", problem, content_detail::Fallback(out));
    out = T{};
    return false;
}

}  // namespace zemba
