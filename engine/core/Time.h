// Game time, real time and the fixed physics step. Game time is real time times the global time scale;
// at scale 0 game time stands still, no physics steps run and game-time waits stall, while real-time
// waits and unscaled fades keep going. The time scale persists across scene loads. A paused world
// (World::SetPaused) stops every one of these clocks, real time included: the game's real time is the
// time it ran.
#pragma once

#include <cstdint>

namespace zemba {

class Time {
public:
    static float time();               // game seconds since play started (monotonic, not reset by loads)
    static float deltaTime();          // game seconds this frame; the fixed step inside FixedUpdate
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();     // 0.02 s
    static float fixedTime();          // game time of the current fixed step
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static std::uint64_t frameCount(); // frames started since play began
    static bool inFixedTimeStep();

    // Catch-up cap: a frame of more than this many game seconds runs the physics for this long only,
    // so a stall (a debugger break, a slow load) does not snowball into ever longer frames.
    static constexpr float MAXIMUM_DELTA_TIME = 0.2f;
    static constexpr float FIXED_DELTA_TIME = 0.02f;
};

}  // namespace zemba
