// A car's configuration: the clamps on its driving numbers, the part types read from outside, and the
// exact saved shape the arena and the garage rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/vehicle/CarConfig.h"

namespace zemba {
namespace {

// One row of the table: four inputs, then the four values expected after Sanitize in the same
// order, health, armour, speed, handling.
struct ClampCase {
    const char* what;
    float health, armor, speed, handling;
    float wantHealth, wantArmor, wantSpeed, wantHandling;
};

class CarConfigSanitize : public ::testing::TestWithParam<ClampCase> {};

// Health has a floor of 1 and no ceiling, armour stays in 0 to 1, speed in 0 to 5000, handling in
// 20 to 65. A speed of 6000 thus becomes 5000 and a handling of 10 becomes 20.
TEST_P(CarConfigSanitize, ClampsTheDrivingNumbersIntoTheirRanges) {
    const ClampCase& c = GetParam();
    CarConfig config;
    config.health = c.health;
    config.armor = c.armor;
    config.speed = c.speed;
    config.handling = c.handling;
    config.turretDamage = -4.0f;
    config.Sanitize();
    EXPECT_FLOAT_EQ(config.health, c.wantHealth);
    EXPECT_FLOAT_EQ(config.armor, c.wantArmor);
    EXPECT_FLOAT_EQ(config.speed, c.wantSpeed);
    EXPECT_FLOAT_EQ(config.handling, c.wantHandling);
    EXPECT_FLOAT_EQ(config.turretDamage, -4.0f);  // never clamped
}

// Comparisons with NaN are false, so a plain clamp would let it through. The last case expects the
// lower bound of each range instead.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, CarConfigSanitize,
                         ::testing::Values(ClampCase{"in range", 120, 0.3f, 900, 40, 120, 0.3f, 900, 40},
                                           ClampCase{"zero health", 0, 0, 0, 20, 1, 0, 0, 20},
                                           ClampCase{"negative health", -5, 0, 0, 20, 1, 0, 0, 20},
                                           ClampCase{"huge health stays", 100000, 0, 0, 20, 100000, 0, 0, 20},
                                           ClampCase{"armour above one", 10, 1.5f, 0, 20, 10, 1, 0, 20},
                                           ClampCase{"negative armour", 10, -0.2f, 0, 20, 10, 0, 0, 20},
                                           ClampCase{"speed above the limit", 10, 0, 6000, 20, 10, 0, 5000, 20},
                                           ClampCase{"handling below", 10, 0, 0, 10, 10, 0, 0, 20},
                                           ClampCase{"handling above", 10, 0, 0, 90, 10, 0, 0, 65},
                                           ClampCase{"not a number", NaN, NaN, NaN, NaN, 1, 0, 0, 20}));

TEST(CarConfig, PartTypesOutsideTheirEnumerationsAreNotValid) {
    CarConfig config;
    EXPECT_TRUE(config.HasValidPartTypes());
    config.chassisType = static_cast<ChassisType>(12);  // E_ChassisJ, the last member
    EXPECT_TRUE(config.HasValidPartTypes());
    // The two values just outside the range, one above the last member and one below zero. The
    // cast checks nothing, so such numbers can sit in the field until HasValidPartTypes is asked.
    for (int bad : {13, -1}) {
        CarConfig c = config;
        c.chassisType = static_cast<ChassisType>(bad);
        EXPECT_FALSE(c.HasValidPartTypes()) << bad;
    }
    // A fresh copy with one field spoiled, the rest valid, so the refusal can come only from that
    // field. TireE is 4, which makes 5 the first value past it.
    CarConfig tire = config;
    tire.tireType = static_cast<TireType>(5);
    EXPECT_FALSE(tire.HasValidPartTypes());
    CarConfig turret = config;
    turret.turretType = static_cast<TurretType>(5);
    EXPECT_FALSE(turret.HasValidPartTypes());
}

TEST(CarConfig, IsSavedWithItsFieldsInOrderAndEnumerationsAsIntegers) {
    CarConfig config;
    config.chassisType = ChassisType::E_ChassisJ;
    config.bumperType = BumperType::BumperC;
    config.tireType = TireType::TireE;
    config.turretType = TurretType::Sniper;
    // 12.5 and 0.25 are exact in binary, so they print short and compare equal after the round
    // trip.
    config.turretDamage = 12.5f;
    config.health = 150;
    config.armor = 0.25f;
    config.speed = 800;
    config.handling = 42;
    // Compared as whole text, so reordering or renaming a field, renumbering a part or writing 150
    // in place of 150.0 fails here.
    EXPECT_EQ(JsonRecord::ToText(config),
              R"({"chassisType":12,"bumperType":2,"tireType":4,"turretType":2,"turretDamage":12.5,"health":150.0,)"
              R"("armor":0.25,"speed":800.0,"handling":42.0})");
    EXPECT_EQ(config.PartNames(), "E_ChassisJ-BumperC-TireE-Sniper");
    EXPECT_EQ(JsonRecord::FromText<CarConfig>(JsonRecord::ToText(config)), config);
}

TEST(CarParts, NamesRoundTripAndGapsAreNamedByValue) {
    EXPECT_EQ(PartTypeName(ChassisType::E_ChassisG), "E_ChassisG");
    // The result is dereferenced unchecked, so the name must exist. The value 12 pins the
    // numbering that saved configurations hold.
    EXPECT_EQ(static_cast<int>(*PartTypeFromName<ChassisType>("E_ChassisJ")), 12);
    // An unknown name gives an empty result, and a value without a member gives an empty name, so
    // callers can tell both from a real part.
    EXPECT_FALSE(PartTypeFromName<ChassisType>("E_ChassisH"));
    EXPECT_EQ(PartTypeName(static_cast<TurretType>(9)), "");
    EXPECT_TRUE(IsPlayerChassis(ChassisType::ChassisE));
    EXPECT_FALSE(IsPlayerChassis(ChassisType::E_ChassisA));
}

}  // namespace
}  // namespace zemba
