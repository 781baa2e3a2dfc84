// Plain records to and from JSON, members in declaration order (ordered JSON), compact UTF-8 text.
// A record opts in with ZEMBA_RECORD at namespace scope, right after its definition and in the same
// namespace, listing its fields in declaration order (checked when written):
//
//     struct LevelResult { bool isSuccessful = false; int currencyGain = 0; };
//     ZEMBA_RECORD(LevelResult, isSuccessful, currencyGain)
//
// An entry may carry the check a content file's value must pass, `(field, check)`: the content loader
// (engine/storage/ContentLoader.h) applies it; save records ignore it and keep their strict shapes.
//
// Field types: bool; integers (JSON integers); 32-bit floats (the float's shortest text that reads back
// to the same float, never the widened double); double; enumerations (their integer values); std::string;
// std::vector of any of these (JSON array); glm 2/3/4-vectors ({"x":..,"y":..}); nested records
// (objects). Reading: missing members keep the record's defaults, unknown members are ignored, a member
// of the wrong type (or an integer out of range) fails the whole record with a message naming the member.
// Null reads as the "absent" value of the original format: "" for strings, [] for arrays, NaN for floats
// (JSON has no NaN or infinity, so a non-finite float is written as null). Nothing here throws.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"

namespace zemba {

using OrderedJson = nlohmann::ordered_json;

namespace record_detail {
struct ProbeVisitor {
    template <class Field, class... Check>
    void operator()(const char*, Field&, const Check&...) const {}
};
}  // namespace record_detail

template <class T>
concept JsonRecordType = requires(T& record) { ZembaVisitFields(record, record_detail::ProbeVisitor{}); };

class JsonRecord {
public:
    template <JsonRecordType T>
    static OrderedJson ToJson(const T& record);
    // Compact text, exactly as stored in a save file.
    template <JsonRecordType T>
    static std::string ToText(const T& record);

    // Fills `record` from an object; false (with `error`) when a member has the wrong type. `record` may
    // then be partly filled: use FromText, or a scratch copy, when that matters.
    template <JsonRecordType T>
    static bool FromJson(const OrderedJson& json, T& record, std::string* error = nullptr);
    // A default-constructed T filled from `text`; none when the text is not JSON, not an object or has a
    // member of the wrong type. A leading UTF-8 byte-order mark and surrounding white space are accepted.
    template <JsonRecordType T>
    static std::optional<T> FromText(std::string_view text, std::string* error = nullptr);

    // Records nest a few levels; text nested deeper than this is refused before any of it is built,
    // so a hostile file cannot make the parser build millions of nested values.
    static constexpr int MAX_NESTING_DEPTH = 64;

    // Compact text; numbers in their shortest round-trip form, invalid UTF-8 replaced by U+FFFD.
    static std::string Dump(const OrderedJson& json);
    // None (with `error`) when the text is not JSON or nests arrays and objects deeper than
    // MAX_NESTING_DEPTH.
    static std::optional<OrderedJson> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace zemba

// ---- the record macro ------------------------------------------------------------------------------

#define ZEMBA_RECORD(Type, ...)                                                              \
    template <class ZembaVisitor>                                                            \
    [[maybe_unused]] inline void ZembaVisitFields(Type& zembaRecord, ZembaVisitor&& zembaVisit) { \
        ZEMBA_RECORD_FOR_EACH(ZEMBA_RECORD_VISIT, __VA_ARGS__)                               \
        (void)zembaRecord;                                                                   \
        (void)zembaVisit;                                                                    \
    }                                                                                        \
    template <class ZembaVisitor>                                                            \
    [[maybe_unused]] inline void ZembaVisitFields(const Type& zembaRecord, ZembaVisitor&& zembaVisit) { \
        ZEMBA_RECORD_FOR_EACH(ZEMBA_RECORD_VISIT, __VA_ARGS__)                               \
        (void)zembaRecord;                                                                   \
        (void)zembaVisit;                                                                    \
    }

// An entry is `field` or `(field, check)`; the check is handed to the visitor as a third argument.
#define ZEMBA_RECORD_VISIT(entry) ZEMBA_RECORD_CAT(ZEMBA_RECORD_VISIT_, ZEMBA_RECORD_IS_PAREN(entry))(entry)
#define ZEMBA_RECORD_VISIT_0(field) zembaVisit(#field, zembaRecord.field);
#define ZEMBA_RECORD_VISIT_1(entry) ZEMBA_RECORD_VISIT_CHECKED entry
#define ZEMBA_RECORD_VISIT_CHECKED(field, ...) zembaVisit(#field, zembaRecord.field, __VA_ARGS__);
#define ZEMBA_RECORD_IS_PAREN(x) ZEMBA_RECORD_SECOND(ZEMBA_RECORD_IS_PAREN_PROBE x, 0, )
#define ZEMBA_RECORD_IS_PAREN_PROBE(...) ~, 1,
#define ZEMBA_RECORD_SECOND(...) ZEMBA_RECORD_SECOND_I(__VA_ARGS__)
#define ZEMBA_RECORD_SECOND_I(a, b, ...) b
#define ZEMBA_RECORD_CAT(a, b) ZEMBA_RECORD_CAT_I(a, b)
#define ZEMBA_RECORD_CAT_I(a, b) a##b

// Applies a macro to each argument (up to 256), by repeated rescanning.
#define ZEMBA_RECORD_PARENS ()
#define ZEMBA_RECORD_EXPAND(...) ZEMBA_RECORD_EXPAND3(ZEMBA_RECORD_EXPAND3(ZEMBA_RECORD_EXPAND3(ZEMBA_RECORD_EXPAND3(__VA_ARGS__))))
#define ZEMBA_RECORD_EXPAND3(...) ZEMBA_RECORD_EXPAND2(ZEMBA_RECORD_EXPAND2(ZEMBA_RECORD_EXPAND2(ZEMBA_RECORD_EXPAND2(__VA_ARGS__))))
#define ZEMBA_RECORD_EXPAND2(...) ZEMBA_RECORD_EXPAND1(ZEMBA_RECORD_EXPAND1(ZEMBA_RECORD_EXPAND1(ZEMBA_RECORD_EXPAND1(__VA_ARGS__))))
#define ZEMBA_RECORD_EXPAND1(...) __VA_ARGS__
#define ZEMBA_RECORD_FOR_EACH(macro, ...) __VA_OPT__(ZEMBA_RECORD_EXPAND(ZEMBA_RECORD_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ZEMBA_RECORD_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(ZEMBA_RECORD_FOR_EACH_AGAIN ZEMBA_RECORD_PARENS(macro, __VA_ARGS__))
#define ZEMBA_RECORD_FOR_EACH_AGAIN() ZEMBA_RECORD_FOR_EACH_STEP

// ---- implementation --------------------------------------------------------------------------------

namespace zemba::record_detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsGlmVector : std::false_type {};
template <glm::length_t L, class T, glm::qualifier Q>
struct IsGlmVector<glm::vec<L, T, Q>> : std::true_type {};

template <class>
inline constexpr bool UNSUPPORTED = false;

inline constexpr const char* AXIS_NAMES[4] = {"x", "y", "z", "w"};

// Where a read failed, built up while unwinding: "levelData.opponents[1].carConfig.health".
struct ReadError {
    std::string path;
    std::string message;
    void Prefix(std::string_view step);
    std::string Describe() const;
};

OrderedJson WriteFloat(float value);
bool ReadFloat(const OrderedJson& json, float& value, ReadError& error);
bool ReadDouble(const OrderedJson& json, double& value, ReadError& error);
bool ReadBool(const OrderedJson& json, bool& value, ReadError& error);
bool ReadString(const OrderedJson& json, std::string& value, ReadError& error);
bool ReadSigned(const OrderedJson& json, std::int64_t min, std::int64_t max, std::int64_t& value, ReadError& error);
bool ReadUnsigned(const OrderedJson& json, std::uint64_t max, std::uint64_t& value, ReadError& error);
bool ExpectKind(const OrderedJson& json, bool ok, std::string_view expected, ReadError& error);

template <class T>
OrderedJson Write(const T& value);
template <class T>
bool Read(const OrderedJson& json, T& value, ReadError& error);

template <class T>
OrderedJson WriteRecord(const T& record) {
    OrderedJson object = OrderedJson::object();
    const void* previous = nullptr;
    ZembaVisitFields(record, [&](const char* name, const auto& field, const auto&...) {
        const void* address = &field;
        // Declaration order is the file format; a field listed out of order (or twice) would reorder
        // the bytes of every save of this type.
        ZEMBA_ASSERT(previous == nullptr || std::less<const void*>{}(previous, address),
                     "ZEMBA_RECORD must list each field once, in declaration order");
        previous = address;
        object[name] = Write(field);
    });
    return object;
}

template <class T>
bool ReadRecord(const OrderedJson& json, T& record, ReadError& error) {
    if (!ExpectKind(json, json.is_object(), "an object", error)) return false;
    bool ok = true;
    ZembaVisitFields(record, [&](const char* name, auto& field, const auto&...) {
        if (!ok) return;
        auto it = json.find(name);
        if (it == json.end()) return;  // missing: keep the record's default
        if (!Read(*it, field, error)) {
            error.Prefix(name);
            ok = false;
        }
    });
    return ok;
}

template <class T>
OrderedJson Write(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return OrderedJson(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return OrderedJson(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return OrderedJson(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return OrderedJson(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_enum_v<T>) {
        return Write(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return OrderedJson(value);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson array = OrderedJson::array();
        for (const auto& element : value) array.push_back(Write(element));
        return array;
    } else if constexpr (IsGlmVector<T>::value) {
        OrderedJson object = OrderedJson::object();
        for (glm::length_t i = 0; i < T::length(); ++i) object[AXIS_NAMES[i]] = Write(value[i]);
        return object;
    } else if constexpr (JsonRecordType<T>) {
        return WriteRecord(value);
    } else {
        static_assert(UNSUPPORTED<T>, "field type has no JSON form: add ZEMBA_RECORD for it");
    }
}

template <class T>
bool Read(const OrderedJson& json, T& value, ReadError& error) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(json, value, error);
    } else if constexpr (std::is_same_v<T, float>) {
        return ReadFloat(json, value, error);
    } else if constexpr (std::is_floating_point_v<T>) {
        double number = 0;
        if (!ReadDouble(json, number, error)) return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t number = 0;
        if (!ReadSigned(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), number, error)) return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t number = 0;
        if (!ReadUnsigned(json, std::numeric_limits<T>::max(), number, error)) return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!Read(json, raw, error)) return false;
        value = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(json, value, error);
    } else if constexpr (IsVector<T>::value) {
        if (json.is_null()) {
            value.clear();
            return true;
        }
        if (!ExpectKind(json, json.is_array(), "an array", error)) return false;
        T elements;
        elements.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            typename T::value_type element{};
            if (!Read(json[i], element, error)) {
                error.Prefix("[" + std::to_string(i) + "]");
                return false;
            }
            elements.push_back(std::move(element));
        }
        value = std::move(elements);
        return true;
    } else if constexpr (IsGlmVector<T>::value) {
        if (!ExpectKind(json, json.is_object(), "an object", error)) return false;
        for (glm::length_t i = 0; i < T::length(); ++i) {
            auto it = json.find(AXIS_NAMES[i]);
            if (it == json.end()) continue;
            if (!Read(*it, value[i], error)) {
                error.Prefix(AXIS_NAMES[i]);
                return false;
            }
        }
        return true;
    } else if constexpr (JsonRecordType<T>) {
        return ReadRecord(json, value, error);
    } else {
        static_assert(UNSUPPORTED<T>, "field type has no JSON form: add ZEMBA_RECORD for it");
    }
}

}  // namespace zemba::record_detail

namespace zemba {

template <JsonRecordType T>
OrderedJson JsonRecord::ToJson(const T& record) {
    return record_detail::WriteRecord(record);
}

template <JsonRecordType T>
std::string JsonRecord::ToText(const T& record) {
    return Dump(ToJson(record));
}

template <JsonRecordType T>
bool JsonRecord::FromJson(const OrderedJson& json, T& record, std::string* error) {
    record_detail::ReadError readError;
    if (record_detail::ReadRecord(json, record, readError)) return true;
    if (error) *error = readError.Describe();
    return false;
}

template <JsonRecordType T>
std::optional<T> JsonRecord::FromText(std::string_view text, std::string* error) {
    std::optional<OrderedJson> json = Parse(text, error);
    if (!json) return std::nullopt;
    T record{};
    if (!FromJson(*json, record, error)) return std::nullopt;
    return record;
}

}  // namespace zemba
