/*
 * Measures two startup times in seconds from a clock reading taken during static initialisation;
 * each is stored once by the frame hook, and one still unset is reported as null.
 */
#include "app/StartupTimer.h"

#include "game/scenes/GarageScene.h"

namespace zemba {
namespace {

const StartupTimer::Clock::time_point processStart = StartupTimer::Clock::now();

double SinceStart() { return std::chrono::duration<double>(StartupTimer::Clock::now() - StartupTimer::ProcessStart()).count(); }

nlohmann::ordered_json Seconds(const std::optional<double>& s) { return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(); }

}  // namespace

StartupTimer::Clock::time_point StartupTimer::ProcessStart() { return processStart; }

void StartupTimer::AfterFrame() {
    if (!firstFrame) firstFrame = SinceStart();
    // Testing the stored value first stops the garage query from running once it has succeeded.
    if (!garageTakingTaps && GarageTakesTaps()) garageTakingTaps = SinceStart();
}

nlohmann::ordered_json StartupTimer::Report() const {
    return {{"firstFrameSeconds", Seconds(firstFrame)}, {"garageTakingTapsSeconds", Seconds(garageTakingTaps)}};
}

}  // namespace zemba
