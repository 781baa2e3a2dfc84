// The car tuning file: the shipped one reads cleanly; a missing, mistyped or out-of-range field logs
// one line naming the file and the field and keeps its default.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "game/vehicle/VehicleTuning.h"

namespace zemba {
namespace {

// The log is shared by the whole program, so the constructor clears it to let each test count
// warnings from zero. The echo to stderr is switched off because warnings are expected here, and
// the destructor turns it on again for the tests that follow.
class VehicleTuningTest : public ::testing::Test {
protected:
    VehicleTuningTest() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    ~VehicleTuningTest() override { Debug::SetEchoToStderr(true); }
    // Gives each caller a fresh copy to break. A file that cannot be read or parsed makes parse
    // throw, which fails the test at once.
    static OrderedJson Shipped() {
        std::ifstream in(std::string(ZEMBA_CONTENT_DIR) + "/tuning/test_car.json");
        return OrderedJson::parse(in);
    }
};

TEST_F(VehicleTuningTest, TheShippedTestCarReadsWithoutAWarning) {
    VehicleTuning t = VehicleTuning::Load(std::string(ZEMBA_CONTENT_DIR) + "/tuning/test_car.json");
    // The text of the last warning is added to the failure message. The check for an empty log has
    // to come first, as back() must not be called on an empty container.
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u) << (Debug::Entries().empty() ? "" : Debug::Entries().back().text);
    EXPECT_EQ(t.body.mass, 1200.0f);
    EXPECT_TRUE(t.frontAxle.canSteer);
    EXPECT_FALSE(t.rearAxle.canSteer);
    EXPECT_NEAR(t.damage.speedCurve.Evaluate(0.5f), 0.5f, 1e-5f);
}

// One row of the table: where to break the shipped JSON, what to put there, and the name the log
// has to use. A discarded value means that the member is taken out instead of replaced.
struct BadField {
    const char* path;    // JSON pointer to break
    OrderedJson value;
    const char* field;   // as the log line names it
};

class TuningBadFields : public VehicleTuningTest, public ::testing::WithParamInterface<BadField> {};

// Starts from the good file and breaks one place, so the one warning expected can only come from
// that place.
TEST_P(TuningBadFields, LogOneLineAndKeepTheDefault) {
    OrderedJson j = Shipped();
    // For "/body/mass" the parent pointer is "/body" and back() is "mass", which lets the removal
    // erase the key from the object that holds it.
    const OrderedJson::json_pointer ptr(GetParam().path);
    if (GetParam().value.is_discarded())
        j[ptr.parent_pointer()].erase(ptr.back());
    else
        j[ptr] = GetParam().value;
    VehicleTuning t = VehicleTuning::FromJson(j, "test_car.json");
    const VehicleTuning defaults;
    // Exactly one line, also when the whole controller section is gone: its fields must not add a
    // warning each. It is an ASSERT because back() is read next.
    ASSERT_EQ(Debug::Count(LogType::Warning), 1u);
    const std::string line = Debug::Entries().back().text;
    EXPECT_NE(line.find("test_car.json"), std::string::npos);
    // The quotes are part of the search, so 'controller' does not match a line about
    // 'controller.environmentLayers'.
    EXPECT_NE(line.find(std::string("'") + GetParam().field + "'"), std::string::npos) << line;
    EXPECT_NE(line.find("default"), std::string::npos) << line;
    // Spot checks that the default really is what the broken field got.
    const std::string field = GetParam().field;
    if (field == "body.mass") {
        EXPECT_EQ(t.body.mass, defaults.body.mass);
    } else if (field == "damage.armor") {
        EXPECT_EQ(t.damage.armor, defaults.damage.armor);
    } else if (field == "wheels.targetPosition") {
        EXPECT_EQ(t.wheels.targetPosition, defaults.wheels.targetPosition);
    }
}

// Parsed JSON text cannot contain this value, so it cannot be confused with something a row wants
// to write.
const OrderedJson REMOVE = OrderedJson::value_t::discarded;

// The rows break fields in different ways: missing, of the wrong type, or out of range. 1e39 is a
// fine double but above the largest float, about 3.4e38. A canSteer of 1 is a number and not a
// boolean, chassisSize has two entries, and the curve has a key with a single number.
INSTANTIATE_TEST_SUITE_P(
    Table, TuningBadFields,
    ::testing::Values(BadField{"/body/mass", REMOVE, "body.mass"}, BadField{"/body/mass", "heavy", "body.mass"},
                      BadField{"/body/mass", -5, "body.mass"}, BadField{"/body/mass", 1e39, "body.mass"},
                      BadField{"/damage/armor", 1.5, "damage.armor"},
                      BadField{"/wheels/targetPosition", 2, "wheels.targetPosition"},
                      BadField{"/body/chassisSize", OrderedJson::array({1, 2}), "body.chassisSize"},
                      BadField{"/frontAxle/canSteer", 1, "frontAxle.canSteer"},
                      BadField{"/damage/minimumImpactDirection", 1.0, "damage.minimumImpactDirection"},
                      BadField{"/damage/speedCurve", OrderedJson::array({OrderedJson::array({0})}), "damage.speedCurve"},
                      BadField{"/wheels/forwardFriction/stiffness", "x", "wheels.forwardFriction.stiffness"},
                      BadField{"/controller/environmentLayers", 9, "controller.environmentLayers"},
                      BadField{"/controller", REMOVE, "controller"},
                      BadField{"/playerDriver/sensitivity", "fast", "playerDriver.sensitivity"}));

// A file that is not there is handled like a bad field: nothing is thrown, one line is logged and
// the defaults stand.
TEST_F(VehicleTuningTest, AMissingFileGivesTheDefaultsWithOneLine) {
    VehicleTuning t = VehicleTuning::Load("/nowhere/test_car.json");
    EXPECT_EQ(Debug::Count(LogType::Warning), 1u);
    EXPECT_EQ(t.body.mass, VehicleTuning{}.body.mass);
}

}  // namespace
}  // namespace zemba
