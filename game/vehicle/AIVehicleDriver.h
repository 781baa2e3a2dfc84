// A computer driver. Like the player's driver it only sets the car controller's target heading and
// throttle (always full throttle) and steers by choosing where to point. Two states: a chase picks a
// victim (often the player) and either circles it, keeping clear of other cars, or, on a lucky roll,
// rams it and flees after the first hit; a flight drives to a random flee point of the arena for at
// most FLEE_DURATION seconds. All obstacle handling is CalculateDriveDirection: a car-sized box swept
// toward the goal and, when that is blocked, through a fan of ten side directions.
//
// Each state runs a routine on the driver (set up, run, tear down, wait a frame, again) that steers
// in the routine phase with the pose cached at the end of the previous frame; transitions are
// evaluated once a frame in LateUpdate. Random rolls come from the shared stream, so a seeded run
// replays its decisions.
//
// Decisions:
// - The sweeps never see the sweeping car's own colliders: its body is excluded by the query filter,
//   not left to the sweep's rule for colliders overlapping the box where it starts.
// - A flight with no flee point to go to (no registry, or an arena without flee points) ends at its
//   first evaluation and the car chases again.
// - A respawned car starts over with a fresh chase (its machine stopped when it was destroyed).
//
// A frame of driving allocates nothing (the sweeps use the physics layer's own buffers). A change of
// state, and a chase setting itself up again, do: the new state, its routine, its event subscription.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/vehicle/AIConfigSO.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CollisionDamageGenerator;
class CollisionDamageReceiver;
class Rigidbody;
class Transform;
class VehicleController;
class VehicleUnit;
struct QueryFilter;

class AIVehicleDriver : public Component {
public:
    static constexpr float directionRayLenght = 7.0f;         // world units: toward the goal, and the side sensors
    static constexpr float forwardAvoidanceRayLenght = 3.0f;  // world units: straight ahead
    static constexpr glm::vec3 carHalfExtents{1.2f, 1.2f, 1.2f};
    static constexpr int SENSOR_COUNT = 10;
    static constexpr float FLEE_DURATION = 7.0f;               // seconds of game time
    static constexpr float FLEE_POINT_REACHED_DISTANCE = 3.0f; // horizontal world units
    static constexpr float NO_VICTIM_PAUSE = 1.0f;             // seconds before a chase without a victim picks again
    // Horizontal, of length directionRayLenght, in the goal's frame (x right, z toward the goal):
    // 0, 0, +40, -40, +80, -80, +120, -120, +160, -160 degrees, positive to the right.
    static const std::array<glm::vec3, SENSOR_COUNT> sensorDirections;

    class State {
    public:
        virtual ~State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        // A new state of type S whose handler routine is already running on the driver: its SetUp has
        // run when this returns.
        template <class S>
        static std::unique_ptr<State> Create(AIVehicleDriver& owner) {
            std::unique_ptr<State> state(new S(owner));
            state->stateRoutine = owner.StartRoutine(state->HandlerRoutine());
            return state;
        }

        // The next state, with this one disposed; none to stay.
        std::unique_ptr<State> EvaluateTransition();
        // Stops the handler routine, then tears down.
        virtual void Dispose();

        AIVehicleDriver& driver;  // the owner: it holds this state
        const AIConfigSO config;  // the driver's brain when this state was made
        RoutineHandle stateRoutine;

    protected:
        explicit State(AIVehicleDriver& owner);
        virtual void SetUp() = 0;
        virtual void TearDown() = 0;
        virtual std::unique_ptr<State> DoEvaluateTransition() = 0;
        virtual Routine StateRoutine() = 0;
        // Full throttle toward where CalculateDriveDirection says.
        void Steer(glm::vec3 goal, bool avoidOtherCars);

    private:
        Routine HandlerRoutine();
    };

    class ChaseState final : public State {
    public:
        Ref<VehicleUnit> targetVehicle;
        float lastDecisionTimestamp = 0.0f;  // game seconds
        bool isCrashing = false;             // this chase rams its victim
        bool forceFlee = false;              // a ram landed while isCrashing

    private:
        friend class State;
        explicit ChaseState(AIVehicleDriver& owner) : State(owner) {}
        void SetUp() override;
        void TearDown() override;
        std::unique_ptr<State> DoEvaluateTransition() override;
        Routine StateRoutine() override;
        void OnDamageGenerated(CollisionDamage damage, CollisionDamageReceiver* victim);

        ListenerId damageListener = 0;
    };

    class FleeState final : public State {
    public:
        Ref<Transform> fleePoint;
        float fleeEndTimestamp = 0.0f;  // game seconds

    private:
        friend class State;
        explicit FleeState(AIVehicleDriver& owner) : State(owner) {}
        void SetUp() override;
        void TearDown() override {}
        std::unique_ptr<State> DoEvaluateTransition() override;
        Routine StateRoutine() override;
    };

    // ---- authored ----
    std::uint32_t environmentOnlyMask = 0;     // obstacles when other cars are to be ignored
    std::uint32_t carsAndEnvironmentMask = 0;  // obstacles when other cars are to be avoided
    AIConfigSO aiConfig;                       // set by the arena set-up before the first frame

    // ---- run time ----
    VehicleUnit* unit = nullptr;
    VehicleController* vehicle = nullptr;
    CollisionDamageGenerator* damageGenerator = nullptr;
    glm::vec3 carPosition{0.0f};  // world: the car's origin plus one unit of world up
    glm::quat carRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 carForward{0.0f, 0.0f, 1.0f};
    std::unique_ptr<State> activeState;  // none before the first frame and while the car is a wreck

    // The direction to steer toward to reach targetPosition from the cached pose: the goal itself when
    // its path is clear, the first clear sensor direction around it otherwise, and straight back
    // (-carForward) when something is less than forwardAvoidanceRayLenght ahead or every direction is
    // blocked. Only its direction matters.
    glm::vec3 CalculateDriveDirection(glm::vec3 targetPosition, bool avoidOtherCars) const;
    static std::array<glm::vec3, SENSOR_COUNT> GenerateSensorDirections();
    // The pose the next frame's steering uses (LateUpdate does this for a live car).
    void CacheFrameStats();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool Blocked(glm::vec3 direction, float distance, const QueryFilter& filter) const;
    void OnUnitDestroyed(VehicleUnit* destroyed);
    void OnUnitRespawned(VehicleUnit* respawned);
    void StopMachine();

    Rigidbody* body = nullptr;  // the car's own body: never an obstacle for its own sweeps
};

}  // namespace zemba
