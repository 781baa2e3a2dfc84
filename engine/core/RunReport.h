// The JSON summary a run writes with --report: frames, simulated time, the scenes in load order, the
// warnings and errors of the engine log, and one section per subsystem that registers one.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace zemba {

class World;

class RunReport {
public:
    using Section = std::function<nlohmann::ordered_json()>;
    // Registers (or replaces) a section; it is asked for its content when the report is written.
    static void AddSection(const std::string& name, Section section);
    static void ClearSections();
    static nlohmann::ordered_json Build(const World& world);
};

}  // namespace zemba
