/*
 * Builds voxel clouds from a JSON list of solid shapes whose numbers may be expressions.
 * GenerateParts resolves the description's names, reads each shape and expands its repeats, then
 * lays a lattice over the added shapes. Each cell runs through the shapes in their order in the
 * file, so a later shape changes what earlier ones left, and the filled cells are finally
 * collected into one cloud per part. Generate merges those parts into a single cloud. Errors
 * travel as a problem text beside an empty result, and the first one found while reading a shape
 * is kept.
 */
#include "tools/voxel/VoxelShapeGenerator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

namespace zemba {

namespace {

using Json = nlohmann::json;

// Lattice points exactly on a shape's face count as inside; authored extents are rarely that exact.
constexpr double EPSILON = 1e-4;
// More copies than any description needs; guards against an expression gone wrong.
constexpr int MAX_REPEAT = 256;

// ---------------------------------------------------------------------------------------------------
// [SECTION] expressions

class ExpressionParser {
public:
    // Keeps a view of the text and a reference to the variables, so both must outlive the parser.
    // It is made for one expression and isn't reset.
    ExpressionParser(std::string_view text, const VoxelShapeGenerator::Variables& variables) : text(text), variables(variables) {}

    // Each grammar level calls the next tighter one: Sum, Product, Unary, Primary. The methods
    // return a number even after an error, so the value counts only when this returns true.
    bool Parse(double& value, std::string& problem) {
        value = Sum();
        Skip();
        // A complete expression must use up the text: "2 3" stops after the 2 and reports the '3'.
        if (error.empty() && at < text.size()) error = "unexpected '" + std::string(1, text[at]) + "'";
        if (!error.empty()) {
            problem = "expression \"" + std::string(text) + "\": " + error;
            return false;
        }
        // A division by zero isn't caught where it happens; it yields infinity or NaN, which ends
        // here.
        if (!std::isfinite(value)) {
            problem = "expression \"" + std::string(text) + "\" is not a finite number";
            return false;
        }
        return true;
    }

private:
    void Skip() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    }
    // Skips blanks first, and consumes the character only on a match, so callers can try one
    // operator after another.
    bool Take(char c) {
        Skip();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // The loop works from left to right, so 5 - 2 - 1 is 2. It stops at the first error, as do the
    // other loops of the parser.
    double Sum() {
        double v = Product();
        while (error.empty()) {
            if (Take('+')) v += Product();
            else if (Take('-')) v -= Product();
            else break;
        }
        return v;
    }
    // Sits below Sum, which is why 2 + 3 * 4 gives 14.
    double Product() {
        double v = Unary();
        while (error.empty()) {
            if (Take('*')) v *= Unary();
            else if (Take('/')) v /= Unary();
            else break;
        }
        return v;
    }
    double Unary() {
        // Calls itself, so signs may be stacked and may follow an operator: 2 * -3 is -6.
        if (Take('-')) return -Unary();
        if (Take('+')) return Unary();
        return Primary();
    }
    double Primary() {
        Skip();
        if (at >= text.size()) {
            Fail("it ends too early");
            return 0.0;
        }
        // Starts again at the loosest level, so anything may stand between the brackets.
        if (Take('(')) {
            const double v = Sum();
            if (!Take(')')) Fail("a ')' is missing");
            return v;
        }
        const char c = text[at];
        // Only digits and dots are gathered, so there is no exponent form: "1e3" reads 1 and then
        // fails on the 'e'.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::size_t end = at;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
            const std::string number(text.substr(at, end - at));
            at = end;
            char* stop = nullptr;
            const double v = std::strtod(number.c_str(), &stop);
            // The gathered text may hold several dots. For "1.2.3" strtod stops at the second dot,
            // and the leftover shows that it isn't a number.
            if (stop != number.c_str() + number.size()) Fail("\"" + number + "\" is not a number");
            return v;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = at;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
            const std::string name(text.substr(at, end - at));
            at = end;
            // A bracket after the name makes it a function call, so a variable may share a
            // function's name without a clash.
            if (Take('(')) return Call(name);
            const auto it = variables.find(name);
            if (it == variables.end()) {
                Fail("unknown name '" + name + "'");
                return 0.0;
            }
            return it->second;
        }
        Fail("unexpected '" + std::string(1, c) + "'");
        return 0.0;
    }
    // The opening bracket is already consumed. At least one argument is read, so an empty list
    // such as "floor()" fails inside Primary.
    double Call(const std::string& name) {
        std::vector<double> args{Sum()};
        while (error.empty() && Take(',')) args.push_back(Sum());
        if (!Take(')')) Fail("a ')' is missing after the arguments of " + name);
        if (!error.empty()) return 0.0;
        if (name == "floor" && args.size() == 1) return std::floor(args[0]);
        if (name == "min" && args.size() >= 2) return *std::min_element(args.begin(), args.end());
        if (name == "max" && args.size() >= 2) return *std::max_element(args.begin(), args.end());
        // Also reached by a known name with the wrong number of arguments, which is why the
        // message gives the count.
        Fail("unknown function '" + name + "' with " + std::to_string(args.size()) + " argument(s) (floor, min, max)");
        return 0.0;
    }
    void Fail(std::string why) {
        // Later errors tend to follow from the first, so only that one is kept.
        if (error.empty()) error = std::move(why);
    }

    std::string_view text;
    const VoxelShapeGenerator::Variables& variables;
    std::size_t at = 0;
    std::string error;
};

// ---------------------------------------------------------------------------------------------------
// [SECTION] shapes

enum class ShapeType { Box, RoundedBox, Wedge, Ellipsoid, Cylinder };
// Add fills a cell or replaces what is there, Subtract empties it, and Paint changes only cells
// that are already filled.
enum class Operation { Add, Subtract, Paint };

// A cylinder keeps its centre in min and leaves max unused, while the other types use the two as
// corners. Code that touches these fields must look at the type first.
struct Shape {
    ShapeType type = ShapeType::Box;
    Operation op = Operation::Add;
    glm::dvec3 min{0.0};
    glm::dvec3 max{0.0};
    double radius = 0.0;
    int axis = 0;  // cylinder axis: 0 x, 1 y, 2 z
    double length = 0.0;
    double topAtMinZ = 0.0;
    double topAtMaxZ = 0.0;
    bool mirrorX = false;
    int material = -1;  // index into the material list; -1 for subtract, or a paint that only moves parts
    int part = -1;      // index into the part list; -1 when the shape names none
    std::optional<float> w;

    // Tests a single point, the centre of a lattice cell, so a shape thinner than the spacing can
    // fall between centres and fill nothing.
    bool ContainsUnmirrored(const glm::dvec3& p) const {
        switch (type) {
            case ShapeType::Box:
                return InBox(p);
            case ShapeType::RoundedBox: {
                const glm::dvec3 centre = (min + max) * 0.5;
                const glm::dvec3 half = (max - min) * 0.5;
                // The radius is cut to the smallest half extent; a larger one would turn the inner
                // core below inside out.
                const double r = std::min({radius, half.x, half.y, half.z});
                // How far the point lies outside the core that remains when the radius is taken
                // off each side. With half extents of 2 and radius 0.5, an offset of 1.9 on x
                // alone gives 0.4 and is inside; 1.9 on both x and y gives about 0.57 and is cut
                // from the edge.
                const glm::dvec3 q = glm::max(glm::abs(p - centre) - (half - r), glm::dvec3(0.0));
                return InBox(p) && glm::length(q) <= r + EPSILON;
            }
            case ShapeType::Wedge: {
                if (!InBox(p)) return false;
                const double span = max.z - min.z;
                // The position along z from 0 to 1. A wedge without depth uses 0, which avoids
                // dividing by zero.
                const double t = span > 0.0 ? std::clamp((p.z - min.z) / span, 0.0, 1.0) : 0.0;
                // The top slopes in a straight line: from 1.0 at min z to 0.5 at max z it stands
                // at 0.75 halfway.
                return p.y <= topAtMinZ + (topAtMaxZ - topAtMinZ) * t + EPSILON;
            }
            case ShapeType::Ellipsoid: {
                const glm::dvec3 half = glm::max((max - min) * 0.5, glm::dvec3(1e-9));
                // Scales the offset so that the surface lies at length 1 on each axis. The added
                // EPSILON lets points on the surface count as inside.
                const glm::dvec3 q = (p - (min + max) * 0.5) / (half + EPSILON);
                return glm::dot(q, q) <= 1.0;
            }
            case ShapeType::Cylinder: {
                const glm::dvec3 d = p - min;  // min holds the centre for cylinders
                const double along = d[axis];
                // The two remaining axes in cyclic order: for axis 1 these are 2 and 0. They are
                // squared and summed, so their order doesn't matter.
                const double r0 = d[(axis + 1) % 3];
                const double r1 = d[(axis + 2) % 3];
                return std::abs(along) <= length * 0.5 + EPSILON && r0 * r0 + r1 * r1 <= (radius + EPSILON) * (radius + EPSILON);
            }
        }
        return false;
    }
    bool Contains(const glm::dvec3& p) const {
        // Mirrors the point rather than the shape, so the result is the union of both halves, and
        // a shape that crosses x = 0 simply overlaps its own image.
        return ContainsUnmirrored(p) || (mirrorX && ContainsUnmirrored(glm::dvec3(-p.x, p.y, p.z)));
    }
    bool InBox(const glm::dvec3& p) const {
        return p.x >= min.x - EPSILON && p.x <= max.x + EPSILON && p.y >= min.y - EPSILON && p.y <= max.y + EPSILON &&
               p.z >= min.z - EPSILON && p.z <= max.z + EPSILON;
    }
    // Axis-aligned extent, mirror included.
    void Extent(glm::dvec3& lo, glm::dvec3& hi) const {
        if (type == ShapeType::Cylinder) {
            glm::dvec3 half(radius);
            half[axis] = length * 0.5;
            lo = min - half;
            hi = min + half;
        } else {
            lo = min;
            hi = max;
        }
        if (mirrorX) {
            // The larger distance from x = 0 covers both halves: a box from 1 to 2 gives -2 to 2,
            // with the gap between them included.
            const double reach = std::max(std::abs(lo.x), std::abs(hi.x));
            lo.x = std::min(lo.x, -reach);
            hi.x = std::max(hi.x, reach);
        }
    }
    void Move(const glm::dvec3& by) {
        // For a cylinder min is the centre, so moving it alone moves the whole shape.
        min += by;
        if (type != ShapeType::Cylinder) max += by;
    }
};

// Reads the numbers of one shape, each a JSON number or an expression string; the first problem wins.
class ShapeReader {
public:
    // Holds references only, including the caller's problem text, which doubles as the error
    // state: ok() is true while it is empty. It must therefore be empty when a reader is made.
    ShapeReader(const Json& shape, int index, const VoxelShapeGenerator::Variables& variables, std::string& problem)
        : shape(shape), index(index), variables(variables), problem(problem) {}

    double Number(const char* key) {
        const auto it = shape.find(key);
        if (it == shape.end()) {
            Fail(std::string("\"") + key + "\" must be a number");
            return 0.0;
        }
        return Value(*it, key);
    }
    // Takes the holder as an argument so that the vectors inside "repeat" get the same checks and
    // messages as those of the shape itself.
    glm::dvec3 Vector(const Json& holder, const char* key) {
        const auto it = holder.find(key);
        if (it == holder.end() || !it->is_array() || it->size() != 3) {
            Fail(std::string("\"") + key + "\" must be an array of three numbers");
            return glm::dvec3(0.0);
        }
        return glm::dvec3(Value((*it)[0], key), Value((*it)[1], key), Value((*it)[2], key));
    }
    glm::dvec3 Vector(const char* key) { return Vector(shape, key); }
    // After a failure the returned number means nothing, so callers check ok() before they rely on
    // it.
    double Value(const Json& j, const char* key) {
        if (j.is_number()) return j.get<double>();
        if (j.is_string()) {
            double v = 0.0;
            std::string why;
            if (!VoxelShapeGenerator::Evaluate(j.get<std::string>(), variables, v, why)) Fail(std::string("\"") + key + "\": " + why);
            return v;
        }
        Fail(std::string("\"") + key + "\" must be a number or an expression");
        return 0.0;
    }
    void Fail(const std::string& why) {
        // Names the shape by its zero-based place in the array; repeats are expanded later and
        // don't shift this number.
        if (problem.empty()) problem = "shape " + std::to_string(index) + ": " + why;
    }
    bool ok() const { return problem.empty(); }

private:
    const Json& shape;
    int index;
    const VoxelShapeGenerator::Variables& variables;
    std::string& problem;
};

// Adds an unknown name at the end, so indices follow the order of first mention and stay valid as
// the list grows. That order later becomes the order of parts and sub-clouds in the output.
int IndexOf(std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) return static_cast<int>(found - names.begin());
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

// The material alone tells whether a cell is filled. A subtract leaves part and w as they were,
// which does no harm, since the next add writes all three.
struct Cell {
    int material = -1;  // -1 = empty
    int part = -1;
    float w = 0.0f;
};

// The description's own names ("let": {"name": expression, ...}), which may use each other in any order.
bool DefineNames(const Json& let, VoxelShapeGenerator::Variables& variables, std::string& problem) {
    if (!let.is_object()) {
        problem = "\"let\" must be an object of names and expressions";
        return false;
    }
    // Points at values inside the document, which the caller keeps alive during the call.
    std::vector<std::pair<std::string, const Json*>> pending;
    for (auto it = let.begin(); it != let.end(); ++it) pending.emplace_back(it.key(), &it.value());
    // Goes over the open names until none is left. With a = "b * 2" and b = 3, the first pass
    // fails on a and defines b, and the second gives a = 6. Each pass must define at least one
    // name, so the loop ends.
    while (!pending.empty()) {
        std::string why;
        std::size_t defined = 0;
        for (auto it = pending.begin(); it != pending.end();) {
            double v = 0.0;
            const Json& j = *it->second;
            bool ok = j.is_number();
            if (ok) v = j.get<double>();
            else if (j.is_string()) ok = VoxelShapeGenerator::Evaluate(j.get<std::string>(), variables, v, why);
            else why = "must be a number or an expression";
            if (!ok) {
                // A failure isn't final yet, since the missing name may be defined later. The text
                // is kept in case this turns out to be the last pass.
                why = "\"let." + it->first + "\": " + why;
                ++it;
                continue;
            }
            // Writes over a variable of the same name that came with the context.
            variables[it->first] = v;
            it = pending.erase(it);
            ++defined;
        }
        // A pass without progress means that what is left uses unknown names, depends on itself in
        // a circle or is badly formed. The last failure of that pass is the one reported.
        if (defined == 0) {
            problem = why;
            return false;
        }
    }
    return true;
}

}  // namespace

bool VoxelShapeGenerator::Evaluate(std::string_view expression, const Variables& variables, double& value, std::string& problem) {
    return ExpressionParser(expression, variables).Parse(value, problem);
}

std::shared_ptr<VoxelCloudSO> VoxelShapeGenerator::Generate(std::string_view json, std::string& problem) {
    // Parts merge back in output order, which keeps a description without parts exactly as it was.
    std::vector<Part> parts = GenerateParts(json, Context{}, problem);
    // The problem text was already set by GenerateParts.
    if (parts.empty()) return nullptr;
    if (parts.size() == 1) return parts.front().cloud;
    auto merged = std::make_shared<VoxelCloudSO>();
    for (const Part& part : parts) {
        // Indices count from 0 within each part, so they move up by the voxels merged before:
        // after a part of 10 voxels, index 3 of the next one becomes 13. It has to be taken before
        // the positions are appended.
        const auto offset = static_cast<std::int32_t>(merged->VoxelCount());
        merged->localPositions.insert(merged->localPositions.end(), part.cloud->localPositions.begin(), part.cloud->localPositions.end());
        for (const VoxelCloudSO::SubCloud& sub : part.cloud->subClouds) {
            auto it = std::find_if(merged->subClouds.begin(), merged->subClouds.end(),
                                   [&](const VoxelCloudSO::SubCloud& s) { return s.material == sub.material; });
            // Insert returns an iterator to the new entry, which stays usable even when the vector
            // had to move its contents.
            if (it == merged->subClouds.end()) it = merged->subClouds.insert(merged->subClouds.end(), {sub.material, {}});
            for (const std::int32_t i : sub.indices) it->indices.push_back(i + offset);
        }
    }
    return merged;
}

// Returns one entry per named part, or a single entry with an empty name when the description
// names none. An empty list means failure, with the reason in problem.
std::vector<VoxelShapeGenerator::Part> VoxelShapeGenerator::GenerateParts(std::string_view text, const Context& context,
                                                                         std::string& problem) {
    problem.clear();
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        problem = "not a JSON object";
        return {};
    }
    const double spacing = doc.value("spacing", static_cast<double>(DEFAULT_SPACING));
    if (!(spacing > 0.0) || !std::isfinite(spacing)) {
        problem = "\"spacing\" must be a positive number";
        return {};
    }
    const auto shapesIt = doc.find("shapes");
    if (shapesIt == doc.end() || !shapesIt->is_array() || shapesIt->empty()) {
        problem = "\"shapes\" must be a non-empty array";
        return {};
    }
    // A copy, so the description's own names stay out of the caller's context.
    Variables variables = context.variables;
    if (const auto let = doc.find("let"); let != doc.end() && !DefineNames(*let, variables, problem)) return {};

    std::vector<std::string> materials;
    std::vector<std::string> partNames;
    std::vector<Shape> shapes;
    bool unnamedAdd = false;
    for (std::size_t i = 0; i < shapesIt->size(); ++i) {
        const Json& j = (*shapesIt)[i];
        const int index = static_cast<int>(i);
        if (!j.is_object()) {
            problem = "shape " + std::to_string(index) + " is not an object";
            return {};
        }
        // The problem text is empty at this point in every round, because a round that sets it
        // returns before the next begins.
        ShapeReader read(j, index, variables, problem);
        Shape s;
        const std::string type = j.value("type", "");
        if (type == "box") s.type = ShapeType::Box;
        else if (type == "roundedBox") s.type = ShapeType::RoundedBox;
        else if (type == "wedge") s.type = ShapeType::Wedge;
        else if (type == "ellipsoid") s.type = ShapeType::Ellipsoid;
        else if (type == "cylinder") s.type = ShapeType::Cylinder;
        else {
            read.Fail("unknown type \"" + type + "\" (box, roundedBox, wedge, ellipsoid or cylinder)");
            return {};
        }
        const std::string op = j.value("op", "add");
        if (op == "add") s.op = Operation::Add;
        else if (op == "subtract") s.op = Operation::Subtract;
        else if (op == "paint") s.op = Operation::Paint;
        else {
            read.Fail("unknown op \"" + op + "\" (add, subtract or paint)");
            return {};
        }
        s.mirrorX = j.value("mirrorX", false);
        // Left unset when absent: an add then writes 0, while a paint leaves the cell's value
        // alone.
        if (j.contains("w")) s.w = static_cast<float>(read.Number("w"));
        if (s.type == ShapeType::Cylinder) {
            s.min = read.Vector("center");
            s.radius = read.Number("radius");
            s.length = read.Number("length");
            const std::string axis = j.value("axis", "");
            if (axis == "x") s.axis = 0;
            else if (axis == "y") s.axis = 1;
            else if (axis == "z") s.axis = 2;
            else read.Fail("\"axis\" must be \"x\", \"y\" or \"z\"");
        } else {
            s.min = read.Vector("min");
            if (read.ok()) s.max = read.Vector("max");
            // Compared only after both corners were read, since a failed read returns zeros. Equal
            // corners are allowed and give a flat shape.
            if (read.ok() && (s.max.x < s.min.x || s.max.y < s.min.y || s.max.z < s.min.z))
                read.Fail("\"max\" is below \"min\" on some axis");
            if (s.type == ShapeType::RoundedBox && read.ok()) s.radius = read.Number("radius");
            if (s.type == ShapeType::Wedge && read.ok()) {
                s.topAtMinZ = read.Number("topAtMinZ");
                if (read.ok()) s.topAtMaxZ = read.Number("topAtMaxZ");
            }
        }
        // A name used by a paint counts as a part too, even if no add mentions it.
        if (const auto part = j.find("part"); part != j.end()) {
            if (!part->is_string() || part->get<std::string>().empty()) read.Fail("\"part\" must be a name");
            else if (s.op == Operation::Subtract) read.Fail("a subtract takes no \"part\"");
            else s.part = IndexOf(partNames, part->get<std::string>());
        }
        if (s.op == Operation::Add && s.part < 0) unnamedAdd = true;
        // Such a paint reassigns voxels to a part and keeps their material, so it needs none of
        // its own.
        const bool movesPartOnly = s.op == Operation::Paint && s.part >= 0 && !j.contains("material");
        if (s.op != Operation::Subtract && !movesPartOnly) {
            const std::string material = j.value("material", "");
            if (material.empty()) read.Fail("\"material\" is missing");
            else s.material = IndexOf(materials, material);
        }
        // Without "repeat" the shape is placed once. A count of 0 is accepted and places no copy
        // at all.
        int copies = 1, rows = 1;
        glm::dvec3 step(0.0), rowStep(0.0);
        if (const auto repeat = j.find("repeat"); repeat != j.end() && read.ok()) {
            if (!repeat->is_object() || !repeat->contains("count")) {
                read.Fail("\"repeat\" must be {\"count\": N, \"offset\": [dx, dy, dz]} (and optionally \"rows\", \"rowOffset\")");
            } else {
                auto count = [&](const char* key, int& out) {
                    const double n = read.Value((*repeat)[key], key);
                    if (read.ok() && !(n >= 0.0 && n <= MAX_REPEAT))
                        read.Fail("\"repeat." + std::string(key) + "\" " + std::to_string(n) + " is outside 0.." + std::to_string(MAX_REPEAT));
                    // Fractions are rounded down, but an expression such as 0.3 / 0.1 lands just
                    // below 3, and the small addition keeps it from becoming 2.
                    out = static_cast<int>(std::floor(n + 1e-9));
                };
                count("count", copies);
                step = read.Vector(*repeat, "offset");
                if (repeat->contains("rows")) {
                    count("rows", rows);
                    rowStep = read.Vector(*repeat, "rowOffset");
                }
            }
        }
        if (!read.ok()) return {};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < copies; ++c) {
                shapes.push_back(s);
                // Copy 0 of row 0 stays in place. With offset (0.5, 0, 0) and rowOffset (0, 0, 1),
                // copy 2 of row 1 moves by (1, 0, 1). Because the mirror test flips the point, the
                // mirrored half of a copy moves the opposite way along x.
                shapes.back().Move(step * static_cast<double>(c) + rowStep * static_cast<double>(r));
            }
    }
    // An add without a part would fill cells that belong to none of the clouds, and those voxels
    // would vanish without a word.
    if (!partNames.empty() && unnamedAdd) {
        problem = "with parts, every added shape names its \"part\"";
        return {};
    }

    // The lattice spans every added shape.
    glm::dvec3 lo(INFINITY), hi(-INFINITY);
    // Subtract and paint can't fill an empty cell, so they don't need to widen the lattice.
    for (const Shape& s : shapes) {
        if (s.op != Operation::Add) continue;
        glm::dvec3 a, b;
        s.Extent(a, b);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
    // Without an added shape, lo stays at plus infinity and hi at minus infinity, so this test
    // fails.
    if (!(lo.x <= hi.x)) {
        problem = "no shape adds voxels";
        return {};
    }
    glm::ivec3 first, last;
    for (int a = 0; a < 3; ++a) {
        // Cell i has its centre at (i + 0.5) * spacing, hence the 0.5 taken off. With spacing 0.5
        // and extents from 1.0 to 2.0 the cells run from 0 to 5, of which 2 and 3 have their
        // centres inside. The extra cell on each side leaves room for EPSILON and rounding.
        first[a] = static_cast<int>(std::floor(lo[a] / spacing - 0.5)) - 1;
        last[a] = static_cast<int>(std::ceil(hi[a] / spacing - 0.5)) + 1;
    }
    const glm::ivec3 size = last - first + glm::ivec3(1);
    // Multiplied as long long, since the product of three int sizes can pass the int range.
    const long long cellCount = static_cast<long long>(size.x) * size.y * size.z;
    // Tested before the cells are allocated, so a tiny spacing ends in a message rather than a
    // huge request for memory.
    if (cellCount > 50'000'000) {
        problem = "the shapes span too large a lattice for this spacing";
        return {};
    }
    std::vector<Cell> cells(static_cast<std::size_t>(cellCount));
    // Stores x fastest, then z, then y, the same order as the loops below. Coordinates may be
    // negative but must lie within first and last, which isn't checked.
    auto at = [&](int x, int y, int z) -> Cell& {
        return cells[(static_cast<std::size_t>(y - first.y) * static_cast<std::size_t>(size.z) + static_cast<std::size_t>(z - first.z)) *
                         static_cast<std::size_t>(size.x) +
                     static_cast<std::size_t>(x - first.x)];
    };
    // No centre falls on x = 0: cells 0 and -1 lie half a spacing to either side, so the lattice
    // itself is symmetric and mirrored shapes come out even.
    auto centre = [spacing](int x, int y, int z) { return glm::dvec3((x + 0.5) * spacing, (y + 0.5) * spacing, (z + 0.5) * spacing); };
    for (int y = first.y; y <= last.y; ++y)
        for (int z = first.z; z <= last.z; ++z)
            for (int x = first.x; x <= last.x; ++x) {
                const glm::dvec3 p = centre(x, y, z);
                Cell& cell = at(x, y, z);
                // The order in the file decides: an add after a subtract fills the hole again, and
                // a paint affects only what stands at that moment.
                for (const Shape& s : shapes) {
                    if (!s.Contains(p)) continue;
                    if (s.op == Operation::Add) {
                        cell.material = s.material;
                        cell.part = s.part;
                        cell.w = s.w.value_or(0.0f);
                    } else if (s.op == Operation::Subtract) {
                        cell.material = -1;
                    } else if (cell.material >= 0) {
                        // A paint changes only what it names, so it can set the material, the part
                        // or w without touching the others.
                        if (s.material >= 0) cell.material = s.material;
                        if (s.part >= 0) cell.part = s.part;
                        if (s.w) cell.w = *s.w;
                    }
                }
                // Runs after all the shapes, so none of them can fill a forbidden cell again. The
                // callback gets the cell's centre and half its edge, and is asked only about
                // filled cells.
                if (cell.material >= 0 && context.keepEmpty && context.keepEmpty(p, spacing * 0.5)) cell.material = -1;
            }

    std::vector<Part> out;
    // At least one round, so a description without parts still yields its single unnamed cloud.
    const std::size_t partCount = std::max<std::size_t>(partNames.size(), 1);
    for (std::size_t k = 0; k < partCount; ++k) {
        auto cloud = std::make_shared<VoxelCloudSO>();
        // One index list per material of the whole description; those that this part doesn't use
        // stay empty.
        std::vector<std::vector<std::int32_t>> groups(materials.size());
        for (int y = first.y; y <= last.y; ++y)
            for (int z = first.z; z <= last.z; ++z)
                for (int x = first.x; x <= last.x; ++x) {
                    const Cell& cell = at(x, y, z);
                    // Without parts the second test is off and every filled cell goes into the one
                    // cloud.
                    if (cell.material < 0 || (!partNames.empty() && cell.part != static_cast<int>(k))) continue;
                    // Must come before the position is appended, so that the count equals the
                    // index the voxel will get.
                    groups[static_cast<std::size_t>(cell.material)].push_back(cloud->VoxelCount());
                    const glm::dvec3 p = centre(x, y, z);
                    cloud->localPositions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), cell.w);
                }
        // Sub-clouds follow the order in which the shapes first named their materials, and a
        // material with no voxel in this part gets none.
        for (std::size_t m = 0; m < materials.size(); ++m)
            if (!groups[m].empty()) cloud->subClouds.push_back(VoxelCloudSO::SubCloud{materials[m], std::move(groups[m])});
        const std::string name = partNames.empty() ? std::string() : partNames[k];
        // One empty part fails the whole description, including parts already built. This also
        // catches shapes that were subtracted, painted over to another part or kept empty by the
        // context down to the last voxel.
        if (cloud->VoxelCount() == 0) {
            problem = name.empty() ? "no voxels are left" : "part \"" + name + "\" has no voxels left";
            return {};
        }
        out.push_back(Part{name, std::move(cloud)});
    }
    return out;
}

}  // namespace zemba
