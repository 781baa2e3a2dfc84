/*
 * Drives a car through one state at a time. A state's routine picks a goal and passes it to Steer,
 * which lets box sweeps choose an open direction and sets heading and throttle on the car
 * controller. LateUpdate caches the pose those sweeps start from, then asks the state for a
 * successor. The car's destroyed event stops the machine and its respawned event starts a new
 * chase. The brain and masks must be set before Start, since a state copies the brain on creation.
 */
#include "game/vehicle/AIVehicleDriver.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

// ---------------------------------------------------------------------------------------------------
// [SECTION] obstacle sweeps

std::array<glm::vec3, AIVehicleDriver::SENSOR_COUNT> AIVehicleDriver::GenerateSensorDirections() {
    std::array<glm::vec3, SENSOR_COUNT> out{};
    for (int i = 0; i < SENSOR_COUNT; ++i) {
        // Worked in double and rounded once to float, so the platform's float sine plays no part.
        double degrees = static_cast<double>(i / 2) * 40.0;
        // Integer halving pairs the rays: i = 4 and i = 5 both give 2 * 40 = 80, and the odd one
        // is negated to -80. The sweep therefore tries small detours before large ones, right
        // before left.
        if (i % 2 == 1) degrees = -degrees;
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        out[static_cast<std::size_t>(i)] = {static_cast<float>(directionRayLenght * std::sin(radians)), 0.0f,
                                            static_cast<float>(directionRayLenght * std::cos(radians))};
    }
    return out;
}

const std::array<glm::vec3, AIVehicleDriver::SENSOR_COUNT> AIVehicleDriver::sensorDirections =
    AIVehicleDriver::GenerateSensorDirections();

bool AIVehicleDriver::Blocked(glm::vec3 direction, float distance, const QueryFilter& filter) const {
    return Physics::BoxCast(carPosition, carHalfExtents, direction, carRotation, distance, filter);
}

glm::vec3 AIVehicleDriver::CalculateDriveDirection(glm::vec3 targetPosition, bool avoidOtherCars) const {
    QueryFilter filter;
    filter.layerMask = avoidOtherCars ? carsAndEnvironmentMask : environmentOnlyMask;
    filter.ignoreBody = body;

    glm::vec3 desired = targetPosition - carPosition;
    // carPosition is raised one unit above the car's origin, so on level ground the unflattened
    // direction would slope downwards.
    desired.y = 0.0f;
    desired = Math::NormalizeSafe(desired);

    // Checked before the goal: with something close ahead the car backs off even if the way to the
    // goal is open.
    if (Blocked(carForward, forwardAvoidanceRayLenght, filter)) return -carForward;
    if (!Blocked(desired, directionRayLenght, filter)) return desired;
    // Sensor directions are laid out around +z, so this turns the whole fan to centre on the goal
    // rather than on the car's nose.
    const glm::quat toGoal = Math::FromToRotation(Math::WORLD_FORWARD, desired);
    for (const glm::vec3& sensor : sensorDirections) {
        const glm::vec3 candidate = toGoal * sensor;
        if (!Blocked(candidate, directionRayLenght, filter)) return candidate;
    }
    return -carForward;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the driver

void AIVehicleDriver::Awake() {
    unit = GetComponent<VehicleUnit>();
    vehicle = GetComponent<VehicleController>();
    damageGenerator = GetComponent<CollisionDamageGenerator>();
    body = GetComponent<Rigidbody>();
    if (!unit || !vehicle) {
        Debug::LogError("AIVehicleDriver on '" + gameObject().name() + "': no " +
                        (unit ? "VehicleController" : "VehicleUnit") + " on the car; this driver stays idle.");
        return;
    }
    // Reached only with both required components present. A missing damage generator is tolerated:
    // chases then run without listening for hits.
    unit->VehicleUnitDestroyedEvent.Add(this, &AIVehicleDriver::OnUnitDestroyed);
    unit->VehicleUnitRespawnedEvent.Add(this, &AIVehicleDriver::OnUnitRespawned);
}

void AIVehicleDriver::Start() {
    if (!unit || !vehicle) return;
    activeState = State::Create<ChaseState>(*this);
}

void AIVehicleDriver::CacheFrameStats() {
    const Transform& t = transform();
    // On a level car the lift puts the 1.2 half-height box from 0.2 below the car's origin to 2.2
    // above it.
    carPosition = t.position() + Math::WORLD_UP;
    carRotation = t.rotation();
    carForward = t.forward();
}

void AIVehicleDriver::LateUpdate() {
    if (!unit || !(unit->currentHP > 0.0f)) return;
    // Must come before the transition check, because a flight measures its distance to the flee
    // point from the cached position.
    CacheFrameStats();
    if (!activeState) return;
    if (std::unique_ptr<State> next = activeState->EvaluateTransition()) activeState = std::move(next);
}

void AIVehicleDriver::StopMachine() {
    if (!activeState) return;
    // Dispose has to run before the state is freed: destroying a state neither stops its routine
    // nor calls TearDown.
    activeState->Dispose();
    activeState.reset();
}

void AIVehicleDriver::OnUnitDestroyed(VehicleUnit*) { StopMachine(); }

void AIVehicleDriver::OnUnitRespawned(VehicleUnit*) {
    // Assigning over a state that is still active would free it without Dispose, so the old one is
    // stopped first.
    StopMachine();
    activeState = State::Create<ChaseState>(*this);
}

void AIVehicleDriver::OnDestroy() {
    StopMachine();
    if (!unit) return;
    unit->VehicleUnitDestroyedEvent.Remove(this, &AIVehicleDriver::OnUnitDestroyed);
    unit->VehicleUnitRespawnedEvent.Remove(this, &AIVehicleDriver::OnUnitRespawned);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] states

AIVehicleDriver::State::State(AIVehicleDriver& owner) : driver(owner), config(owner.aiConfig) {}

Routine AIVehicleDriver::State::HandlerRoutine() {
    for (;;) {
        SetUp();
        co_await StateRoutine();
        TearDown();
        // Makes every round take at least one frame, even if a StateRoutine returned without
        // waiting.
        co_await NextFrame{};
    }
}

std::unique_ptr<AIVehicleDriver::State> AIVehicleDriver::State::EvaluateTransition() {
    std::unique_ptr<State> next = DoEvaluateTransition();
    // The successor's SetUp has already run by now, so both states exist for a moment. The old one
    // is disposed here, before LateUpdate's assignment frees it.
    if (next) Dispose();
    return next;
}

void AIVehicleDriver::State::Dispose() {
    // Stopped first, so the routine cannot resume after the teardown. If it was waiting between
    // rounds, TearDown has already run once, so every TearDown must bear a second call.
    driver.StopRoutine(stateRoutine);
    TearDown();
}

void AIVehicleDriver::State::Steer(glm::vec3 goal, bool avoidOtherCars) {
    driver.vehicle->SetTargetHeading(driver.CalculateDriveDirection(goal, avoidOtherCars));
    driver.vehicle->SetTargetThrottle(1.0f);
}

// ---- chase ----

void AIVehicleDriver::ChaseState::SetUp() {
    BattleElementsManager* registry = BattleElementsManager::instance();
    // With a playerChaseChance of 0.5, a roll of 0.3 goes for the player and 0.7 for a random
    // other car. A missing player is not replaced here: the target stays empty, StateRoutine
    // pauses and the next SetUp rolls again.
    if (Random::value() < config.playerChaseChance)
        targetVehicle = registry ? registry->GetPlayerVehicle() : nullptr;
    else
        targetVehicle = registry ? registry->GetRandomVehicleExcluding(driver.unit) : nullptr;
    if (driver.damageGenerator)
        damageListener = driver.damageGenerator->DamageGeneratedEvent.Add(this, &ChaseState::OnDamageGenerated);
    // Restarts the interval, so a new victim is chased for a full chaseStopDecisionTimer before
    // the first roll to give up.
    lastDecisionTimestamp = Time::time();
    isCrashing = Random::value() < config.crashChance;
    forceFlee = false;
}

void AIVehicleDriver::ChaseState::TearDown() {
    if (driver.damageGenerator && damageListener != 0) driver.damageGenerator->DamageGeneratedEvent.Remove(damageListener);
    // Clearing the id makes a repeated TearDown do nothing.
    damageListener = 0;
}

void AIVehicleDriver::ChaseState::OnDamageGenerated(CollisionDamage, CollisionDamageReceiver*) {
    // Only sets a flag, leaving the change of state to LateUpdate, so this state is not freed
    // inside its own event handler. The victim is not compared with the target: hitting another
    // car also ends the ram.
    if (isCrashing) forceFlee = true;
}

Routine AIVehicleDriver::ChaseState::StateRoutine() {
    // The first chase is made in Start, before LateUpdate has cached a pose to steer from.
    co_await NextFrame{};
    if (!targetVehicle) {
        co_await WaitForSeconds{NO_VICTIM_PAUSE};
        co_return;
    }
    for (;;) {
        const VehicleUnit* target = targetVehicle.Get();
        // Returning lets HandlerRoutine tear down and set up again, which picks a new victim.
        if (!target || !(target->currentHP > 0.0f)) co_return;
        // A ram sweeps with the environment mask alone; with cars included, the victim itself
        // would count as an obstacle to steer around.
        Steer(target->transform().position(), !isCrashing);
        co_await NextFrame{};
    }
}

std::unique_ptr<AIVehicleDriver::State> AIVehicleDriver::ChaseState::DoEvaluateTransition() {
    if (forceFlee) return Create<FleeState>(driver);
    const float now = Time::time();
    if (now - lastDecisionTimestamp < config.chaseStopDecisionTimer) return nullptr;
    // Stamped before the roll, so a failed one waits the full interval again. With a timer of 1
    // and a chance of 0.5, a roll of 0.7 keeps chasing for at least another second.
    lastDecisionTimestamp = now;
    if (Random::value() > config.chaseStopChance) return nullptr;
    return Create<FleeState>(driver);
}

// ---- flee ----

void AIVehicleDriver::FleeState::SetUp() {
    BattleElementsManager* registry = BattleElementsManager::instance();
    fleePoint = registry ? registry->GetRandomFleePoint() : nullptr;
    fleeEndTimestamp = Time::time() + FLEE_DURATION;
}

Routine AIVehicleDriver::FleeState::StateRoutine() {
    co_await NextFrame{};
    const Transform* point = fleePoint.Get();
    const bool hasGoal = point != nullptr;
    // Read once, so the car heads for where the point was when the flight began. The loop below
    // has no exit; DoEvaluateTransition ends the flight.
    const glm::vec3 goal = hasGoal ? point->position() : glm::vec3(0.0f);
    for (;;) {
        if (hasGoal) Steer(goal, true);
        co_await NextFrame{};
    }
}

std::unique_ptr<AIVehicleDriver::State> AIVehicleDriver::FleeState::DoEvaluateTransition() {
    if (Time::time() > fleeEndTimestamp) return Create<ChaseState>(driver);
    const Transform* point = fleePoint.Get();
    if (!point) return Create<ChaseState>(driver);
    glm::vec3 offset = point->position() - driver.carPosition;
    // Only horizontal distance counts: an offset of (2, 5, 2) measures about 2.83 without its
    // height and is within the limit of 3.
    offset.y = 0.0f;
    if (!(glm::length(offset) < FLEE_POINT_REACHED_DISTANCE)) return nullptr;
    // A new FleeState draws a new point and a new time limit. The draw may return the same point,
    // which then counts as reached at the next evaluation.
    if (Random::value() < config.stayInFleeChance) return Create<FleeState>(driver);
    return Create<ChaseState>(driver);
}

}  // namespace zemba
