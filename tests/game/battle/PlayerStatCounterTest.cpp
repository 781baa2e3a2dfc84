// The player's statistics count the hits the player's car deals, and nobody else's: pooled
// projectiles serve every car with the same turret, so whatever fired a hit, only its source says
// whose it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/haptics/Haptics.h"
#include "game/battle/PlayerStatCounter.h"
#include "tests/game/battle/BattleFlowFixture.h"

namespace zemba {
namespace {

class PlayerStats : public test::BattleFlowFixture {
public:
    PlayerStats() {
        Haptics::ResetCounts();
        counter = player->gameObject().AddComponent<PlayerStatCounter>();
        turret = GameObject::Create("Turret", &player->transform());
        Frames(1);
    }
    ~PlayerStats() override { Haptics::ResetCounts(); }

    static void Hit(VehicleUnit* victim, GameObject* source, float damage) {
        CollisionDamage hit;
        hit.damage = damage;
        hit.source = source;
        victim->GetComponent<CollisionDamageReceiver>()->TakeDamage(hit);
    }

    VehicleUnit* player = StandInCar("Player", true);
    VehicleUnit* foe = StandInCar("Foe");
    VehicleUnit* other = StandInCar("Other foe");
    PlayerStatCounter* counter = nullptr;
    GameObject* turret = nullptr;  // a part of the player's car, as its turret is
};

TEST_F(PlayerStats, OnlyHitsWhoseSourceIsThePlayersCarCount) {
    foe->GetComponent<CollisionDamageReceiver>()->Initialize(0.5f);
    struct Case {
        const char* name;
        VehicleUnit* victim;
        GameObject* source;
        float damage;
        float counted;
    };
    const Case cases[] = {
        {"the player's ramming, after the victim's armour", foe, &player->gameObject(), 10.0f, 5.0f},
        {"the player's turret shot", other, turret, 4.0f, 4.0f},
        {"an opponent's shot with a projectile the player fired before", other, &foe->gameObject(), 7.0f, 0.0f},
        {"an opponent hitting the player", player, &other->gameObject(), 6.0f, 0.0f},
        {"a hit with no source (a meteor)", foe, nullptr, 9.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float before = counter->totalDamageDone;
        Hit(c.victim, c.source, c.damage);
        EXPECT_FLOAT_EQ(counter->totalDamageDone - before, c.counted);
    }
    EXPECT_EQ(counter->carsWrecked, 0);
}

TEST_F(PlayerStats, AWreckCountsOnceWithOneHeavyPulseAndOnlyForThePlayer) {
    Hit(other, &foe->gameObject(), 500.0f);  // an opponent's wreck
    EXPECT_EQ(counter->carsWrecked, 0);
    Hit(foe, turret, 150.0f);
    EXPECT_EQ(counter->carsWrecked, 1);
    EXPECT_EQ(Haptics::Count(HapticImpact::Heavy), 1);
    const float total = counter->totalDamageDone;
    Hit(foe, turret, 20.0f);  // the same projectile's later report, or a shot into the wreck
    EXPECT_EQ(counter->carsWrecked, 1);
    EXPECT_EQ(counter->totalDamageDone, total);
    EXPECT_EQ(Haptics::Count(HapticImpact::Heavy), 1);
}

TEST_F(PlayerStats, ACarIsFollowedOnceHoweverOftenItRegisters) {
    // A respawn registers the car again; so would a pooled piece launched again.
    for (int i = 0; i < 3; ++i) foe->Respawn();
    Hit(foe, turret, 5.0f);
    EXPECT_FLOAT_EQ(counter->totalDamageDone, 5.0f);

    // A car that comes into play after the counter is followed too.
    VehicleUnit* late = StandInCar("Late foe");
    Frames(1);
    Hit(late, &player->gameObject(), 3.0f);
    EXPECT_FLOAT_EQ(counter->totalDamageDone, 8.0f);
}

}  // namespace
}  // namespace zemba
