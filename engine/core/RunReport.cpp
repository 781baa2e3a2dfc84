/*
 * Assembles the run summary as ordered JSON from the world's clock and scene history, the log's
 * entries and the registered section callbacks. The callbacks sit in a process-wide list and run
 * only during Build, so each reports the state at that moment.
 */
#include "engine/core/RunReport.h"

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zemba {
namespace {
std::vector<std::pair<std::string, RunReport::Section>>& Sections() {
    static std::vector<std::pair<std::string, RunReport::Section>> sections;
    return sections;
}
}  // namespace

void RunReport::AddSection(const std::string& name, Section section) {
    for (auto& s : Sections())
        if (s.first == name) {
            // Replaced in place, so a section registered again keeps its position in the report.
            s.second = std::move(section);
            return;
        }
    Sections().emplace_back(name, std::move(section));
}

void RunReport::ClearSections() { Sections().clear(); }

nlohmann::ordered_json RunReport::Build(const World& world) {
    nlohmann::ordered_json r;
    r["frames"] = world.clock.frameCount;
    r["simulatedTime"] = world.clock.time;
    r["unscaledTime"] = world.clock.unscaledTime;
    // Made an array explicitly, so that an empty list is written as [] and not as null.
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    for (const auto& s : world.sceneHistory()) scenes.push_back({{"buildIndex", s.buildIndex}, {"name", s.name}});
    r["scenes"] = scenes;
    nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& e : Debug::Entries()) {
        if (e.type == LogType::Warning) warnings.push_back(e.text);
        if (e.type == LogType::Error) errors.push_back(e.text);
    }
    r["warnings"] = warnings;
    r["errors"] = errors;
    // The ring keeps the latest lines; the counts say whether older ones were dropped.
    r["warningCount"] = Debug::Count(LogType::Warning);
    r["errorCount"] = Debug::Count(LogType::Error);
    // Sections come last, in order of first registration; one named like a key above, such as
    // "frames", overwrites that value.
    for (const auto& [name, section] : Sections()) r[name] = section();
    return r;
}

}  // namespace zemba
