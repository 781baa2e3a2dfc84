#include "tools/voxel/VoxelShapeGenerator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace zemba {

namespace {

using Json = nlohmann::json;

// Lattice points exactly on a shape's face count as inside; authored extents are rarely that exact.
constexpr double EPSILON = 1e-4;

enum class ShapeType { Box, RoundedBox, Wedge, Cylinder };
enum class Operation { Add, Subtract, Paint };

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
    int material = -1;  // index into the material list; -1 for subtract
    std::optional<float> w;

    bool ContainsUnmirrored(const glm::dvec3& p) const {
        switch (type) {
            case ShapeType::Box:
                return InBox(p);
            case ShapeType::RoundedBox: {
                const glm::dvec3 centre = (min + max) * 0.5;
                const glm::dvec3 half = (max - min) * 0.5;
                const double r = std::min({radius, half.x, half.y, half.z});
                const glm::dvec3 q = glm::max(glm::abs(p - centre) - (half - r), glm::dvec3(0.0));
                return InBox(p) && glm::length(q) <= r + EPSILON;
            }
            case ShapeType::Wedge: {
                if (!InBox(p)) return false;
                const double span = max.z - min.z;
                const double t = span > 0.0 ? std::clamp((p.z - min.z) / span, 0.0, 1.0) : 0.0;
                return p.y <= topAtMinZ + (topAtMaxZ - topAtMinZ) * t + EPSILON;
            }
            case ShapeType::Cylinder: {
                const glm::dvec3 d = p - min;  // min holds the centre for cylinders
                const double along = d[axis];
                const double r0 = d[(axis + 1) % 3];
                const double r1 = d[(axis + 2) % 3];
                return std::abs(along) <= length * 0.5 + EPSILON && r0 * r0 + r1 * r1 <= (radius + EPSILON) * (radius + EPSILON);
            }
        }
        return false;
    }
    bool Contains(const glm::dvec3& p) const {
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
            const double reach = std::max(std::abs(lo.x), std::abs(hi.x));
            lo.x = std::min(lo.x, -reach);
            hi.x = std::max(hi.x, reach);
        }
    }
};

glm::dvec3 ReadVector(const Json& shape, const char* key, std::string& problem, int index) {
    const auto it = shape.find(key);
    if (it == shape.end() || !it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !(*it)[2].is_number()) {
        problem = "shape " + std::to_string(index) + ": \"" + key + "\" must be an array of three numbers";
        return glm::dvec3(0.0);
    }
    return glm::dvec3((*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>());
}

double ReadNumber(const Json& shape, const char* key, std::string& problem, int index) {
    const auto it = shape.find(key);
    if (it == shape.end() || !it->is_number()) {
        problem = "shape " + std::to_string(index) + ": \"" + key + "\" must be a number";
        return 0.0;
    }
    return it->get<double>();
}

struct Cell {
    int material = -1;  // -1 = empty
    float w = 0.0f;
};

}  // namespace

std::shared_ptr<VoxelCloudSO> VoxelShapeGenerator::Generate(std::string_view text, std::string& problem) {
    problem.clear();
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        problem = "not a JSON object";
        return nullptr;
    }
    const double spacing = doc.value("spacing", static_cast<double>(DEFAULT_SPACING));
    if (!(spacing > 0.0) || !std::isfinite(spacing)) {
        problem = "\"spacing\" must be a positive number";
        return nullptr;
    }
    const auto shapesIt = doc.find("shapes");
    if (shapesIt == doc.end() || !shapesIt->is_array() || shapesIt->empty()) {
        problem = "\"shapes\" must be a non-empty array";
        return nullptr;
    }

    std::vector<std::string> materials;
    std::vector<Shape> shapes;
    for (std::size_t i = 0; i < shapesIt->size(); ++i) {
        const Json& j = (*shapesIt)[i];
        const int index = static_cast<int>(i);
        if (!j.is_object()) {
            problem = "shape " + std::to_string(index) + " is not an object";
            return nullptr;
        }
        Shape s;
        const std::string type = j.value("type", "");
        if (type == "box") s.type = ShapeType::Box;
        else if (type == "roundedBox") s.type = ShapeType::RoundedBox;
        else if (type == "wedge") s.type = ShapeType::Wedge;
        else if (type == "cylinder") s.type = ShapeType::Cylinder;
        else {
            problem = "shape " + std::to_string(index) + ": unknown type \"" + type +
                      "\" (box, roundedBox, wedge or cylinder)";
            return nullptr;
        }
        const std::string op = j.value("op", "add");
        if (op == "add") s.op = Operation::Add;
        else if (op == "subtract") s.op = Operation::Subtract;
        else if (op == "paint") s.op = Operation::Paint;
        else {
            problem = "shape " + std::to_string(index) + ": unknown op \"" + op + "\" (add, subtract or paint)";
            return nullptr;
        }
        s.mirrorX = j.value("mirrorX", false);
        if (j.contains("w")) s.w = static_cast<float>(ReadNumber(j, "w", problem, index));
        if (s.type == ShapeType::Cylinder) {
            s.min = ReadVector(j, "center", problem, index);
            s.radius = ReadNumber(j, "radius", problem, index);
            s.length = ReadNumber(j, "length", problem, index);
            const std::string axis = j.value("axis", "");
            if (axis == "x") s.axis = 0;
            else if (axis == "y") s.axis = 1;
            else if (axis == "z") s.axis = 2;
            else if (problem.empty()) problem = "shape " + std::to_string(index) + ": \"axis\" must be \"x\", \"y\" or \"z\"";
        } else {
            s.min = ReadVector(j, "min", problem, index);
            if (problem.empty()) s.max = ReadVector(j, "max", problem, index);
            if (problem.empty() && (s.max.x < s.min.x || s.max.y < s.min.y || s.max.z < s.min.z))
                problem = "shape " + std::to_string(index) + ": \"max\" is below \"min\" on some axis";
            if (s.type == ShapeType::RoundedBox && problem.empty()) s.radius = ReadNumber(j, "radius", problem, index);
            if (s.type == ShapeType::Wedge && problem.empty()) {
                s.topAtMinZ = ReadNumber(j, "topAtMinZ", problem, index);
                if (problem.empty()) s.topAtMaxZ = ReadNumber(j, "topAtMaxZ", problem, index);
            }
        }
        if (s.op != Operation::Subtract) {
            const std::string material = j.value("material", "");
            if (material.empty() && problem.empty()) problem = "shape " + std::to_string(index) + ": \"material\" is missing";
            const auto found = std::find(materials.begin(), materials.end(), material);
            s.material = static_cast<int>(found - materials.begin());
            if (found == materials.end()) materials.push_back(material);
        }
        if (!problem.empty()) return nullptr;
        shapes.push_back(s);
    }

    // The lattice spans every added shape.
    glm::dvec3 lo(INFINITY), hi(-INFINITY);
    for (const Shape& s : shapes) {
        if (s.op != Operation::Add) continue;
        glm::dvec3 a, b;
        s.Extent(a, b);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
    if (!(lo.x <= hi.x)) {
        problem = "no shape adds voxels";
        return nullptr;
    }
    glm::ivec3 first, last;
    for (int a = 0; a < 3; ++a) {
        first[a] = static_cast<int>(std::floor(lo[a] / spacing - 0.5)) - 1;
        last[a] = static_cast<int>(std::ceil(hi[a] / spacing - 0.5)) + 1;
    }
    const glm::ivec3 size = last - first + glm::ivec3(1);
    const long long cellCount = static_cast<long long>(size.x) * size.y * size.z;
    if (cellCount > 50'000'000) {
        problem = "the shapes span too large a lattice for this spacing";
        return nullptr;
    }
    std::vector<Cell> cells(static_cast<std::size_t>(cellCount));
    auto at = [&](int x, int y, int z) -> Cell& {
        return cells[(static_cast<std::size_t>(y - first.y) * static_cast<std::size_t>(size.z) + static_cast<std::size_t>(z - first.z)) *
                         static_cast<std::size_t>(size.x) +
                     static_cast<std::size_t>(x - first.x)];
    };
    for (int y = first.y; y <= last.y; ++y)
        for (int z = first.z; z <= last.z; ++z)
            for (int x = first.x; x <= last.x; ++x) {
                const glm::dvec3 p((x + 0.5) * spacing, (y + 0.5) * spacing, (z + 0.5) * spacing);
                Cell& cell = at(x, y, z);
                for (const Shape& s : shapes) {
                    if (!s.Contains(p)) continue;
                    if (s.op == Operation::Add) {
                        cell.material = s.material;
                        cell.w = s.w.value_or(0.0f);
                    } else if (s.op == Operation::Subtract) {
                        cell.material = -1;
                    } else if (cell.material >= 0) {
                        cell.material = s.material;
                        if (s.w) cell.w = *s.w;
                    }
                }
            }

    auto cloud = std::make_shared<VoxelCloudSO>();
    std::vector<std::vector<std::int32_t>> groups(materials.size());
    for (int y = first.y; y <= last.y; ++y)
        for (int z = first.z; z <= last.z; ++z)
            for (int x = first.x; x <= last.x; ++x) {
                const Cell& cell = at(x, y, z);
                if (cell.material < 0) continue;
                groups[static_cast<std::size_t>(cell.material)].push_back(cloud->VoxelCount());
                cloud->localPositions.emplace_back(static_cast<float>((x + 0.5) * spacing), static_cast<float>((y + 0.5) * spacing),
                                                   static_cast<float>((z + 0.5) * spacing), cell.w);
            }
    for (std::size_t m = 0; m < materials.size(); ++m)
        if (!groups[m].empty()) cloud->subClouds.push_back(VoxelCloudSO::SubCloud{materials[m], std::move(groups[m])});
    return cloud;
}

}  // namespace zemba
