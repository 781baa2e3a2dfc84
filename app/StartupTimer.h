// How long the game takes to come up, by the wall clock from the process's start: to the end of its
// first frame, and to the first frame after which the garage takes taps (the buttons of its starting
// panel interactable). The run report's "startup" section; a time not reached is null.
#pragma once

#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

namespace zemba {

class StartupTimer {
public:
    using Clock = std::chrono::steady_clock;

    // When the process started: the first static initialiser of the program notes it.
    static Clock::time_point ProcessStart();

    // After each frame: notes the times not reached yet.
    void AfterFrame();
    nlohmann::ordered_json Report() const;

private:
    std::optional<double> firstFrame;
    std::optional<double> garageTakingTaps;
};

}  // namespace zemba
