// The player's autopilot: plays the game as a player would, through scripted fingers only, so a whole
// battle or garage visit runs with no one at the screen, and a recording of it replays to the same
// state hash (the recorded fingers are all it ever did). It never calls a game component: it reads
// the scene and touches the screen.
//
// Each frame (after every update, so the UI it reads is this frame's) it looks at the scene:
// - a stand-in ad on screen: an interstitial is closed at once; a rewarded one is watched to the end
//   of its countdown (it closes itself then, paying its reward) and closed only if it lingers;
// - a tap some guide asked for (PreferTap) comes before its own plan;
// - in a battle: the results screen gets a tap on claim (once, when the double payout is offered) and
//   then on home (on retry where the arena offers that instead), or ends the run once either is on
//   show (Settings::endAtResults); a respawn offer gets a tap on respawn, or
//   on continue when respawn is not there; otherwise one finger held on the touch surface drags
//   sideways to steer the player's car toward the nearest living foe (full throttle is the car's own),
//   turning away from walls and blocks seen by rays ahead;
// - in the garage: the payout popup is closed, then the cheapest affordable item is bought (a turret
//   upgrade before anything else), then the battle button is tapped; items on a panel not on show are
//   reached by tapping the panel's switch buttons first.
//
// A tap is a finger down at the centre of a button's screen rect and up one frame later, made only on
// a button the player could tap: interactable, fully faded in, on screen and the topmost thing under
// its centre. Between two taps it waits TAP_INTERVAL frames, so the UI can answer.
//
// In the garage a tutorial's hand on show (game/tutorial/TutorialHand.h) names the button a new player
// is to tap next: it goes to PreferTap, and the autopilot taps it (when tappable) before its own plan.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "engine/random/Random.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

class Button;
class InputSystem;
class Transform;

class Autopilot : public MonoSingleton<Autopilot> {
public:
    static constexpr int STEER_FINGER = 41;
    static constexpr int TAP_FINGER = 42;
    static constexpr int TAP_INTERVAL = 20;          // frames between a tap's lift and the next tap
    static constexpr int GARAGE_SETTLE_FRAMES = 10;   // before it looks at the garage's prices
    static constexpr int NAVIGATION_PATIENCE = 600;  // frames to reach a garage item before giving up on it
    // Where the steering finger goes down, in fractions of the screen height (the first one on the
    // touch surface, not under a button), half way across.
    static constexpr std::array<float, 3> STEER_ANCHOR_HEIGHTS{0.25f, 0.4f, 0.55f};
    static constexpr float MIN_LOOK_AHEAD = 4.0f;    // world units of ray in front of the car
    static constexpr float LOOK_AHEAD_SECONDS = 0.6f;  // plus this much of the car's speed
    static constexpr float MAX_LOOK_AHEAD = 12.0f;
    static constexpr float PROBE_ANGLE = 40.0f;      // degrees either side of the nose: the side rays
    static constexpr float PROBE_HEIGHT = 0.6f;      // world units above the car's origin
    static constexpr float STUCK_SPEED = 0.6f;       // m/s; slower than this while driving is stuck
    static constexpr float STUCK_SECONDS = 1.5f;     // of game time before it swerves out
    static constexpr float SWERVE_SECONDS = 1.0f;

    struct Settings {
        std::uint64_t seed = 0;     // of its own random stream (the game's shared one is never touched)
        bool endAtResults = false;  // at the results, stop (runGoalReached) instead of tapping home
    };

    // The one autopilot, kept alive across scene loads: made with `settings` when there is none yet.
    // None while a replay plays (null): the recorded fingers are the autopilot's own.
    static Autopilot* Ensure(const Settings& settings);
    static void SetReplaying(bool replaying) { inReplay = replaying; }

    // For a guide (a tutorial's hand): tap this element's button next, when the player could. One at
    // a time; a later call replaces an earlier one. Does nothing without an autopilot.
    static void PreferTap(RectTransform& target);
    // For a fight scene without a results screen: the fight is decided, the run may end.
    static void ReportFightOver();

    // True once the run has nothing more to do: the results are up (with endAtResults), or a fight
    // scene reported its end.
    bool runGoalReached() const { return goalReached; }

    // ---- decisions, readable on their own ----
    // The nearest car in `cars` that is alive and is not `player`; null when there is none.
    static VehicleUnit* NearestLivingFoe(const VehicleUnit& player, std::span<const Ref<VehicleUnit>> cars);
    // Where to head from `position` (facing `forward`, moving at `speed`) for `goal`: the goal's way,
    // unless a ray along the nose hits something within the look-ahead; then square off toward the
    // side whose ray is clearer. Horizontal and unit length; `obstacles` says what counts.
    static glm::vec3 SteerDirection(glm::vec3 position, glm::vec3 forward, float speed, glm::vec3 goal,
                                    const QueryFilter& obstacles);
    // Degrees to turn from `forward` to `direction` about the vertical, positive toward the right (as
    // the player's driver turns its heading).
    static float YawTo(glm::vec3 forward, glm::vec3 direction);
    // The screen point a tap on `button` lands on, when the player could tap it there.
    static bool TapPoint(const Button& button, glm::vec2& at);

    Autopilot();
    ~Autopilot() override;
    void LateUpdate() override;

private:
    enum class GarageStep { Popup, Buy, Battle };
    struct GarageItems;  // the garage's buttons, gathered once per visit

    void OnSceneChanged(InputSystem& input);
    bool Tap(InputSystem& input, const Button* button);
    bool TapRect(InputSystem& input, RectTransform* rect);
    bool HandleAd(InputSystem& input);
    bool HandleResults(InputSystem& input);
    bool HandleRespawn(InputSystem& input);
    void Drive(InputSystem& input);
    void Garage(InputSystem& input);
    bool BuyCheapest(InputSystem& input);
    bool Reach(InputSystem& input, const Button& target, int mainPanel, int shopTab);
    void LiftSteer(InputSystem& input);

    Settings settings;
    RandomStream random;
    int sceneHandle = -1;  // none yet: the first frame counts as a new scene
    bool goalReached = false;

    bool tapDown = false;
    glm::vec2 tapAt{0.0f};
    int framesToNextTap = 0;

    bool steering = false;
    glm::vec2 steerAnchor{0.0f};
    float stuckFor = 0.0f;       // game seconds the car has been stuck
    float swerveLeft = 0.0f;     // game seconds of swerve still to go
    float swerveSign = 1.0f;

    bool claimTried = false;
    GarageStep garageStep = GarageStep::Popup;
    int reachFrames = 0;
    std::unique_ptr<GarageItems> garage;

    static inline Ref<RectTransform> preferred;
    static inline bool inReplay = false;
};

}  // namespace zemba
