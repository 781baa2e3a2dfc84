// One computer driver's temperament: how often it rolls on giving up a chase, how likely it rams, how
// often it goes for the player and whether it lingers in flight. Shared and read-only once loaded
// (AIConfigDatabaseSO); the defaults are those of a newly authored brain.
#pragma once

#include <string>

namespace zemba {

struct AIConfigSO {
    std::string name;                    // the brain's authored name ("hunter"), for logs and designers
    float chaseStopDecisionTimer = 1.0f; // seconds between two rolls on whether to stop chasing
    float chaseStopChance = 0.5f;        // 0..1, per roll: the chase ends and the car flees
    float crashChance = 0.1f;            // 0..1, per chase set-up: this chase is a ram
    float playerChaseChance = 0.5f;      // 0..1, per chase set-up: the victim is the player's car
    float stayInFleeChance = 0.0f;       // 0..1, on reaching a flee point: flee on to another one
};

}  // namespace zemba
