// One computer driver's temperament: how often it rolls on giving up a chase, how likely it rams, how
// often it goes for the player and whether it lingers in flight. Read with the AI database
// (AIConfigDatabaseSO) through the content loader, each value checked where it enters; the defaults
// are those of a newly authored brain, and a driver copies the brain it is given.
#pragma once

#include <string>

#include "engine/storage/ContentLoader.h"

namespace zemba {

struct AIConfigSO {
    std::string name;                    // the brain's authored name ("hunter"), for logs and designers
    float chaseStopDecisionTimer = 1.0f; // seconds between two rolls on whether to stop chasing
    float chaseStopChance = 0.5f;        // per roll: the chase ends and the car flees
    float crashChance = 0.1f;            // per chase set-up: this chase is a ram
    float playerChaseChance = 0.5f;      // per chase set-up: the victim is the player's car
    float stayInFleeChance = 0.0f;       // on reaching a flee point: flee on to another one
    bool operator==(const AIConfigSO&) const = default;
};
ZEMBA_RECORD(AIConfigSO, (name, Check::Name()), (chaseStopDecisionTimer, Check::AtLeast(0)),
             (chaseStopChance, Check::Fraction()), (crashChance, Check::Fraction()),
             (playerChaseChance, Check::Fraction()), (stayInFleeChance, Check::Fraction()))

}  // namespace zemba
