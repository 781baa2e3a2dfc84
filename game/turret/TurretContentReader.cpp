/*
 * Reads typed fields out of a JSON object without letting bad content stop the program. ReadObject
 * parses a file, a Reader wraps the resulting object, and Object and Objects make further readers
 * for nested parts, each carrying a longer prefix so that warnings give the full path of a field.
 * The value methods share one pattern: the caller passes a variable already holding its default,
 * and it is overwritten only after the whole field has passed its checks. Readers point into the
 * parsed document and do not own it, so the document must outlive them.
 */
#include "game/turret/TurretContentReader.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"

namespace zemba::turret_content {

namespace {

// Prints with the stream's default six significant digits, so a bound of 1000000 reads 1e+06 in a
// warning. Integers come through here too, converted to double.
std::string Show(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string Show(const float* v, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + Show(v[i]);
    return out + "]";
}

// The type test must come first, because get<double> throws on a value that is not a number.
bool FiniteNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

// Sets one bit per known layer: layers 3 and 5 give 8 + 32 = 40. Repeated names change nothing,
// and an empty list gives 0.
std::uint32_t LayerMask(const std::vector<std::string>& layerNames) {
    std::uint32_t mask = 0;
    for (const std::string& name : layerNames) {
        const int layer = Physics::collisionMatrix().NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

int LayerNamed(std::string_view name) {
    const int layer = Physics::collisionMatrix().NameToLayer(name);
    return layer >= 0 ? layer : 0;
}

std::optional<nlohmann::json> ReadObject(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogWarning(path + ": cannot be read; using the built-in defaults.");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value, which the next test catches along with valid JSON that is not an object.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogWarning(path + ": is not a JSON object; using the built-in defaults.");
        return std::nullopt;
    }
    return json;
}

// Keeps the address of the object, so a temporary must not be passed if the reader is used after
// the statement that made it.
Reader::Reader(const nlohmann::json& object, std::string file, std::string fieldPrefix)
    : top(&object), fileLabel(std::move(file)), prefix(std::move(fieldPrefix)) {}

// Null means the field is absent. A field written as JSON null is found, so it fails the caller's
// type check and is logged, where an absent one stays quiet.
const nlohmann::json* Reader::Find(std::string_view name) const {
    auto it = top->find(std::string(name));
    return it == top->end() ? nullptr : &*it;
}

void Reader::Warn(std::string_view name, std::string_view problem, std::string_view fallback) const {
    Debug::LogWarning(fileLabel + ": field '" + Field(name) + "' " + std::string(problem) + "; " + std::string(fallback) + ".");
}

std::vector<Reader> Reader::Objects(std::string_view name) const {
    std::vector<Reader> out;
    const nlohmann::json* v = Find(name);
    if (!v) return out;
    if (!v->is_array()) {
        Warn(name, "is not a list", "leaving it empty");
        return out;
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
        // The path is built from this reader's own prefix, so nesting adds up: a list b inside
        // a[0] gives elements a[0].b[0], a[0].b[1] and so on.
        const std::string element = Field(name) + "[" + std::to_string(i) + "]";
        if (!(*v)[i].is_object()) {
            // Logs directly because Warn would put the prefix in front of a path that already
            // contains it.
            Debug::LogWarning(fileLabel + ": field '" + element + "' is not an object; leaving it out.");
            continue;
        }
        // Skipped elements leave no gap in the result, so a reader's place in the vector can
        // differ from the index in its label.
        out.emplace_back((*v)[i], fileLabel, element + ".");
    }
    return out;
}

// The caller gets the same empty result for an absent field and for one of the wrong type; only
// the log tells them apart.
std::optional<Reader> Reader::Object(std::string_view name) const {
    const nlohmann::json* v = Find(name);
    if (!v) return std::nullopt;
    if (!v->is_object()) {
        Warn(name, "is not an object", "using the defaults of all its fields");
        return std::nullopt;
    }
    return Reader(*v, fileLabel, Field(name) + ".");
}

void Reader::Float(std::string_view name, float& value, float min, float max) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    if (!FiniteNumber(*v)) return Warn(name, "is not a number", "using the default " + Show(value));
    const double d = v->get<double>();
    // Both ends of the range are allowed. The test is made on the double, before narrowing, so a
    // number too large for a float is refused by a finite bound.
    if (d < min || d > max) return Warn(name, "is out of range [" + Show(min) + ", " + Show(max) + "]", "using the default " + Show(value));
    value = static_cast<float>(d);
}

void Reader::Int(std::string_view name, int& value, int min, int max) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    // A number written with a decimal point, such as 3.0, is a floating-point value to the JSON
    // library and is refused here.
    if (!v->is_number_integer()) return Warn(name, "is not a whole number", "using the default " + Show(value));
    // Reading 64 bits first lets 3000000000 be compared with the range as it is, before the cast
    // to int could change it.
    const auto i = v->get<std::int64_t>();
    if (i < min || i > max) return Warn(name, "is out of range [" + Show(min) + ", " + Show(max) + "]", "using the default " + Show(value));
    value = static_cast<int>(i);
}

void Reader::Bool(std::string_view name, bool& value) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    if (!v->is_boolean()) return Warn(name, "is not true or false", std::string("using the default ") + (value ? "true" : "false"));
    value = v->get<bool>();
}

void Reader::String(std::string_view name, std::string& value) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    if (!v->is_string()) return Warn(name, "is not a string", "using the default \"" + value + "\"");
    value = v->get<std::string>();
}

void Reader::Strings(std::string_view name, std::vector<std::string>& value) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    std::vector<std::string> out;
    if (v->is_array())
        for (const auto& e : *v)
            if (e.is_string()) out.push_back(e.get<std::string>());
    // The list is taken whole or not at all: one element that is not a string makes the counts
    // differ and keeps the default. An empty list passes and clears the default.
    if (!v->is_array() || out.size() != v->size()) return Warn(name, "is not a list of names", "using the default");
    value = std::move(out);
}

void Reader::Vec3(std::string_view name, glm::vec3& value, float min, float max) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    const bool shaped = v->is_array() && v->size() == 3 && FiniteNumber((*v)[0]) && FiniteNumber((*v)[1]) && FiniteNumber((*v)[2]);
    if (!shaped) return Warn(name, "is not an array of 3 numbers", "using the default " + Show(&value.x, 3));
    // Collects the components apart from the target, so a bad third component cannot leave the
    // first two changed.
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        const double d = (*v)[static_cast<std::size_t>(i)].get<double>();
        if (d < min || d > max) return Warn(name, "has a component out of range [" + Show(min) + ", " + Show(max) + "]", "using the default " + Show(&value.x, 3));
        out[i] = static_cast<float>(d);
    }
    value = out;
}

void Reader::Color(std::string_view name, glm::vec4& value) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    bool ok = v->is_array() && (v->size() == 3 || v->size() == 4);
    // Starting from ones gives a colour of three numbers full alpha: [1, 0.5, 0] becomes (1, 0.5,
    // 0, 1).
    glm::vec4 out{1.0f};
    for (std::size_t i = 0; ok && i < v->size(); ++i) {
        ok = FiniteNumber((*v)[i]) && (*v)[i].get<double>() >= 0.0 && (*v)[i].get<double>() <= 1.0;
        if (ok) out[static_cast<int>(i)] = (*v)[i].get<float>();
    }
    if (!ok) return Warn(name, "is not a colour of 3 or 4 numbers in [0, 1]", "using the default " + Show(&value.x, 4));
    value = out;
}

void Reader::Vec3List(std::string_view name, std::vector<glm::vec3>& value) const {
    const nlohmann::json* v = Find(name);
    if (!v) return;
    std::vector<glm::vec3> out;
    // Unlike Strings, an empty list is refused, so a caller whose default holds points still has
    // at least one afterwards. One malformed point also rejects the whole list.
    bool ok = v->is_array() && !v->empty();
    for (std::size_t i = 0; ok && i < v->size(); ++i) {
        const auto& e = (*v)[i];
        ok = e.is_array() && e.size() == 3 && FiniteNumber(e[0]) && FiniteNumber(e[1]) && FiniteNumber(e[2]);
        if (ok) out.emplace_back(e[0].get<float>(), e[1].get<float>(), e[2].get<float>());
    }
    if (!ok) return Warn(name, "is not a list of points [x, y, z]", "using the default");
    value = std::move(out);
}

}  // namespace zemba::turret_content
