// Part statistics: the shipped numbers (every part, within CarConfig's ranges, each a real choice), the
// CarConfig a choice of parts makes, the loader's checks and fallbacks, Populate, and the shop's readouts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/StatsDisplayers.h"
#include "game/garage/VehiclePartStatisticsDatabaseSO.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

// Runs a part database through its life: built from JSON text, from the shipped file or by hand,
// filled up where parts are missing, asked for a car, and read by the shop's labels. The loader
// tests compare the exact warnings kept by the fixture's log, because a bad record is reported and
// replaced instead of stopping the load. Text given to this helper goes through the loader, so a
// list with one record comes back with one for every part; a database built by hand stays as
// written until Populate runs. The displayer tests assign the previewed parts, run a frame and
// read the labels.
VehiclePartStatisticsDatabaseSO FromText(const char* text) {
    return VehiclePartStatisticsDatabaseSO::FromJson(OrderedJson::parse(text), "stats.json");
}

// Keeps the list's order and its repeats, so one comparison with an expected list catches a
// missing part, a doubled one and a wrong order together.
template <class E, class List>
std::vector<E> Types(const List& list) {
    std::vector<E> out;
    for (const auto& r : list) out.push_back(r.type);
    return out;
}

// Counts from 0 up to PartTypeCount, so it holds only while a part enum numbers its values from 0
// without gaps.
template <class E>
std::vector<E> AllOf() {
    std::vector<E> out;
    for (int v = 0; v < PartTypeCount<E>(); ++v) out.push_back(static_cast<E>(v));
    return out;
}

class PartStatisticsTest : public test::EconomyFixture {};

TEST_F(PartStatisticsTest, TheShippedDatabaseNamesEveryPartWithNumbersInCarConfigsRanges) {
    const VehiclePartStatisticsDatabaseSO db = VehiclePartStatisticsDatabaseSO::Load(Content::Path(VehiclePartStatisticsDatabaseSO::CONTENT_PATH));
    // The conditional keeps front() from being called on an empty list when the failure message is
    // put together.
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << (log.Lines(LogType::Warning).empty() ? "" : log.Lines(LogType::Warning).front());
    // Compares whole lists, so the shipped records must also stand in the enum's order, not merely
    // all be present.
    EXPECT_EQ(Types<ChassisType>(db.chassisStatistics), AllOf<ChassisType>());
    EXPECT_EQ(Types<BumperType>(db.bumperStatistics), AllOf<BumperType>());
    EXPECT_EQ(Types<TireType>(db.tireStatistics), AllOf<TireType>());
    // 13 chassis, 5 bumpers and 5 tires make 23; adding a part to an enum means raising this
    // number as well as the shipped file.
    EXPECT_EQ(db.chassisStatistics.size() + db.bumperStatistics.size() + db.tireStatistics.size(), 23u);
    for (const auto& c : db.chassisStatistics) EXPECT_FALSE(c.name.empty()) << PartTypeName(c.type);
    for (const auto& b : db.bumperStatistics) EXPECT_FALSE(b.name.empty()) << PartTypeName(b.type);
    for (const auto& t : db.tireStatistics) EXPECT_FALSE(t.name.empty()) << PartTypeName(t.type);
    // Every choice of parts is a car the arena takes as it stands.
    for (const auto& c : db.chassisStatistics)
        for (const auto& b : db.bumperStatistics)
            for (const auto& t : db.tireStatistics) {
                // With 13 chassis, 5 bumpers and 5 tires this covers 325 cars. Sanitize works on a
                // copy, so any field it had to correct shows up as a difference from the generated
                // config.
                const CarConfig config = db.GenerateCarConfig(c.type, b.type, t.type);
                CarConfig sanitized = config;
                sanitized.Sanitize();
                EXPECT_EQ(sanitized, config) << config.PartNames();
            }
}

TEST_F(PartStatisticsTest, EveryPartOnSaleIsARealChoice) {
    const auto& db = VehiclePartStatisticsDatabaseSO::Shared();
    const auto& economy = GarageEconomy::Shared();
    // The chassis a player can buy trade health against speed: none is at least as good as another in both.
    for (const auto& a : db.chassisStatistics)
        for (const auto& b : db.chassisStatistics) {
            // Compares two different chassis that are both for the player, and leaves out
            // ChassisA, which costs nothing and so need not earn a price.
            if (a.type == b.type || !IsPlayerChassis(a.type) || !IsPlayerChassis(b.type) || a.type == ChassisType::ChassisA ||
                b.type == ChassisType::ChassisA)
                continue;
            // The loops visit each pair in both orders, so neither may match or beat the other in
            // both numbers. A tie fails too: with equal health, whichever has the higher or equal
            // speed would leave the other pointless.
            EXPECT_FALSE(a.health >= b.health && a.speed >= b.speed) << a.name << " leaves no reason to buy " << b.name;
        }
    // A bumper or tire that costs more gives more of its one number, and every part has a price.
    auto ladder = [&](const auto& list, auto stat) {
        // Compares each record with the one before it, so the list must run from cheapest to
        // dearest. Both checks are strict: two neighbours with the same price or the same stat
        // fail. Starting at 1 keeps i - 1 inside the list.
        for (std::size_t i = 1; i < list.size(); ++i) {
            EXPECT_GT(economy.PartPrice(list[i].type), economy.PartPrice(list[i - 1].type)) << list[i].name;
            EXPECT_GT(stat(list[i]), stat(list[i - 1])) << list[i].name;
        }
    };
    ladder(db.bumperStatistics, [](const BumperStatistics& b) { return b.armor; });
    ladder(db.tireStatistics, [](const TireStatistics& t) { return t.handling; });
    // A negative price marks a chassis that is not for the player. Zero counts as a price, which
    // is why the free ChassisA passes here.
    for (ChassisType c : AllOf<ChassisType>()) EXPECT_EQ(economy.PartPrice(c) >= 0, IsPlayerChassis(c)) << PartTypeName(c);
    EXPECT_EQ(economy.PartPrice(ChassisType::ChassisA), 0) << "the starting parts are owned";
    EXPECT_EQ(economy.PartPrice(BumperType::BumperA), 0);
    EXPECT_EQ(economy.PartPrice(TireType::TireA), 0);
}

TEST_F(PartStatisticsTest, AChoiceOfPartsMakesTheirNumbersWithTheTurretLeftToTheCaller) {
    // The text has one record per list, and those three are the parts asked for below, so no
    // filled-in lower bound can reach the config.
    const VehiclePartStatisticsDatabaseSO db = FromText(R"({
        "chassisStatistics": [{"type": "ChassisB", "name": "Bruiser", "health": 135, "speed": 820}],
        "bumperStatistics": [{"type": "BumperC", "name": "Spikes", "armor": 0.14}],
        "tireStatistics": [{"type": "TireD", "name": "Offroad", "handling": 47}]})");
    const CarConfig config = db.GenerateCarConfig(ChassisType::ChassisB, BumperType::BumperC, TireType::TireD);
    EXPECT_EQ(config.chassisType, ChassisType::ChassisB);
    EXPECT_EQ(config.bumperType, BumperType::BumperC);
    EXPECT_EQ(config.tireType, TireType::TireD);
    // No turret is passed in, so the config carries MachineGun with zero damage until the caller
    // sets its own.
    EXPECT_EQ(config.turretType, TurretType::MachineGun);
    EXPECT_EQ(config.turretDamage, 0.0f);
    EXPECT_EQ(config.health, 135.0f);
    EXPECT_EQ(config.speed, 820.0f);
    EXPECT_EQ(config.armor, 0.14f);
    EXPECT_EQ(config.handling, 47.0f);
}

TEST_F(PartStatisticsTest, TwoRecordsOfOneTypeUseTheFirst) {
    VehiclePartStatisticsDatabaseSO db;
    // Assigning the list directly goes round the loader, which would have left the second record
    // out, so the lookup itself has to settle the repeat.
    db.bumperStatistics = {{BumperType::BumperB, "First", 0.2f}, {BumperType::BumperB, "Second", 0.9f}};
    EXPECT_EQ(db.GetBumperStatistics(BumperType::BumperB)->name, "First");
    // Populate has not run here, so a part without a record gives null. Code that dereferences the
    // result straight away depends on a filled database.
    EXPECT_EQ(db.GetBumperStatistics(BumperType::BumperA), nullptr);
}

TEST_F(PartStatisticsTest, PopulateAddsTheMissingPartsInOrderWithTheLowerBoundsAndKeepsTheRest) {
    VehiclePartStatisticsDatabaseSO db;
    db.tireStatistics = {{TireType::TireC, "Rally", 44.0f}};
    db.Populate();
    EXPECT_EQ(db.chassisStatistics.size(), 13u);
    EXPECT_EQ(db.bumperStatistics.size(), 5u);
    // The record already there keeps index 0, and the missing types are appended after it in enum
    // order: C, then A, B, D, E. A position in the list is therefore not the enum value.
    EXPECT_EQ(Types<TireType>(db.tireStatistics),
              (std::vector<TireType>{TireType::TireC, TireType::TireA, TireType::TireB, TireType::TireD, TireType::TireE}));
    EXPECT_EQ(db.tireStatistics[0].handling, 44.0f);
    EXPECT_EQ(db.tireStatistics[1].handling, CarConfig::MIN_HANDLING);
    EXPECT_EQ(db.tireStatistics[1].name, "");
    // The chassis list started empty, so it was filled purely in enum order and index 12 holds the
    // last of the 13 types.
    EXPECT_EQ(db.chassisStatistics[12].type, ChassisType::E_ChassisJ);
    // The lower bound for health is 1, while speed and armor go down to 0.
    EXPECT_EQ(db.chassisStatistics[12].health, 1.0f);
    EXPECT_EQ(db.chassisStatistics[12].speed, 0.0f);
    EXPECT_EQ(db.bumperStatistics[4].armor, 0.0f);
}

TEST_F(PartStatisticsTest, TheLoaderNamesEachBadRecordAndFallsBack) {
    const VehiclePartStatisticsDatabaseSO db = FromText(R"({
        "chassisStatistics": [
            {"type": "ChassisZ", "name": "Nothing", "health": 100, "speed": 700},
            {"type": "ChassisA", "name": "Runner", "health": 100, "speed": 9000},
            {"type": "ChassisA", "name": "Again", "health": 200, "speed": 700}],
        "bumperStatistics": [{"type": "BumperA", "name": "Plow", "armor": 1.5}],
        "tireStatistics": [{"type": "TireA", "name": "Street"}]})");
    const Lines warnings = log.Lines(LogType::Warning);
    // The order is part of the check: warnings about numbers come first across all three lists,
    // then those about types. The index in a message is the record's place in the text, so the
    // repeated ChassisA is still number 2 although record 0 was left out.
    const Lines expected = {
        "stats.json: field 'chassisStatistics[1].speed' is out of range [0, 5000]; using the default 0.",
        "stats.json: field 'bumperStatistics[0].armor' is out of range [0, 1]; using the default 0.",
        "stats.json: field 'tireStatistics[0].handling' is missing; using the default 20.",
        "stats.json: field 'chassisStatistics[0].type' names no ChassisType (\"ChassisZ\"); left out.",
        "stats.json: field 'chassisStatistics[2].type' repeats ChassisA; left out, the first one stands.",
    };
    // Has to stop the test when it fails, because begin() + 5 on the next line would run past the
    // end of a shorter list.
    ASSERT_GE(warnings.size(), expected.size());
    EXPECT_EQ(Lines(warnings.begin(), warnings.begin() + 5), expected);
    // One usable record survives in each list, which leaves 13 - 1 = 12 chassis, 5 - 1 = 4 bumpers
    // and 5 - 1 = 4 tires to report, 25 warnings in all.
    EXPECT_EQ(warnings.size(), 5u + 12u + 4u + 4u) << "and one line for each part without a record";
    EXPECT_EQ(warnings[5], "stats.json: field 'chassisStatistics' has no record of ChassisB; using health 1 and speed 0.");
    EXPECT_EQ(db.GetChassisStatistics(ChassisType::ChassisA)->name, "Runner");
    // A number out of range costs the record that number and nothing else: 9000 is over 5000, so
    // speed becomes 0 while the name Runner stays.
    EXPECT_EQ(db.GetChassisStatistics(ChassisType::ChassisA)->speed, 0.0f);
    // Three chassis records went in, the unknown type and the repeat were dropped, and 12 were
    // filled in beside the one kept.
    EXPECT_EQ(db.chassisStatistics.size(), 13u) << "one record per part after all";
    EXPECT_EQ(db.GetBumperStatistics(BumperType::BumperA)->armor, 0.0f);
    EXPECT_EQ(db.GetTireStatistics(TireType::TireA)->handling, 20.0f);
}

TEST_F(PartStatisticsTest, AFileThatCannotBeReadGivesEveryPartTheLowerBounds) {
    const VehiclePartStatisticsDatabaseSO db = VehiclePartStatisticsDatabaseSO::Load((folder / "absent.json").string());
    // The missing file gives a single warning, unlike a readable file with gaps, which gives one
    // for each absent part.
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_EQ(db.chassisStatistics.size(), 13u);
    EXPECT_EQ(db.GetTireStatistics(TireType::TireE)->handling, CarConfig::MIN_HANDLING);
}

TEST_F(PartStatisticsTest, APartTypeFromADamagedSaveStandsInForTheFirstPartOfItsKind) {
    const auto& db = VehiclePartStatisticsDatabaseSO::Shared();
    // One value lies above the enum and one below it, so both ends of the range check are used.
    // The valid bumper between them must add no warning.
    const CarConfig config = db.GenerateCarConfig(static_cast<ChassisType>(42), BumperType::BumperB, static_cast<TireType>(-1));
    EXPECT_EQ(config.chassisType, ChassisType::ChassisA);
    EXPECT_EQ(config.health, db.GetChassisStatistics(ChassisType::ChassisA)->health);
    EXPECT_EQ(config.tireType, TireType::TireA);
    // The whole list is compared, so a third warning or the tire being reported before the chassis
    // would fail.
    EXPECT_EQ(log.Lines(LogType::Warning),
              (Lines{"Part statistics: ChassisType 42 is not a part of that kind; using ChassisA.",
                     "Part statistics: TireType -1 is not a part of that kind; using TireA."}));
}

// ---------------------------------------------------------------------------------------------------
// The shop's readouts

class StubPreview : public Component, public IPartPreview {
public:
    // Reads the public fields on each call, so a test changes the previewed car just by assigning
    // them.
    PartChoice PreviewedParts() const override { return {chassis, bumper, tire, TurretType::MachineGun}; }
    // Ignores what it is given, so the fields keep what the test assigned.
    void SetPreviewedParts(const PartChoice&) override {}
    void RebuildPreview(bool) override {}
    ChassisType chassis = ChassisType::ChassisA;
    BumperType bumper = BumperType::BumperA;
    TireType tire = TireType::TireA;
};

// Puts one displayer of each kind on the fixture's canvas, all sharing one preview and one
// database. The database is a member because the displayers hold a pointer to it, which a local of
// the constructor would leave dangling.
class StatsDisplayerTest : public test::EconomyFixture {
protected:
    StatsDisplayerTest() {
        preview = GameObject::Create("CarPreview")->AddComponent<StubPreview>();
        db = FromText(R"({
            "chassisStatistics": [{"type": "ChassisB", "name": "Bruiser", "health": 135, "speed": 820.5}],
            "bumperStatistics": [{"type": "BumperE", "name": "Cage", "armor": 0.22}],
            "tireStatistics": [{"type": "TireC", "name": "Rally", "handling": 44}]})");
        // Comes after the load, since the partial text above logs a warning for each part it
        // lacks.
        Debug::Clear();
        const RectLayout box{{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 0}};
        chassis = ChassisStatsDisplayer::Build(canvas->transform(), box, 0, preview);
        bumper = BumperStatsDisplayer::Build(canvas->transform(), box, 1, preview);
        tire = TireStatsDisplayer::Build(canvas->transform(), box, 2, preview);
        // The list type is spelled out because the three pointers have different types, from which
        // a plain braced list could not be deduced. The database is set before any test runs a
        // frame.
        for (BaseStatsDisplayer* d : std::initializer_list<BaseStatsDisplayer*>{chassis, bumper, tire}) d->database = &db;
    }
    static std::string Text(const Ref<RichTextLabel>& label) { return label->text(); }

    StubPreview* preview = nullptr;
    VehiclePartStatisticsDatabaseSO db;
    ChassisStatsDisplayer* chassis = nullptr;
    BumperStatsDisplayer* bumper = nullptr;
    TireStatsDisplayer* tire = nullptr;
};

TEST_F(StatsDisplayerTest, TheReadoutsShowThePreviewedPartOwnedOrNot) {
    preview->chassis = ChassisType::ChassisB;
    preview->bumper = BumperType::BumperE;
    preview->tire = TireType::TireC;
    // Assigning a field of the stub notifies nobody, so the labels catch up when the displayers
    // look at the preview during a frame.
    Frames(1);
    EXPECT_EQ(Text(chassis->partNameLabel), "Bruiser");
    EXPECT_EQ(Text(chassis->healthLabel), "135");
    // A fraction is kept, while a whole number such as 135 is written without a decimal point.
    EXPECT_EQ(Text(chassis->speedLabel), "820.5");
    EXPECT_EQ(Text(bumper->partNameLabel), "Cage");
    EXPECT_EQ(Text(bumper->armorLabel), "0.22");
    EXPECT_EQ(Text(tire->partNameLabel), "Rally");
    EXPECT_EQ(Text(tire->handlingLabel), "44");

    preview->chassis = ChassisType::ChassisC;  // populated: no name, the lower bounds
    Frames(1);
    // The name must be overwritten even when the new one is empty, or Bruiser would stay above
    // another part's numbers.
    EXPECT_EQ(Text(chassis->partNameLabel), "");
    EXPECT_EQ(Text(chassis->healthLabel), "1");
    EXPECT_EQ(Text(chassis->speedLabel), "0");
}

TEST_F(StatsDisplayerTest, SwitchingTheShopTabShowsOnlyItsNameLabel) {
    Frames(1);
    for (int tab : {0, 1, 2}) {
        // All three are told about each switch, so a displayer has to hide its name for a foreign
        // tab as well as show it for its own. The tabs match the numbers 0, 1 and 2 given to
        // Build.
        for (BaseStatsDisplayer* d : std::initializer_list<BaseStatsDisplayer*>{chassis, bumper, tire}) d->OnShopTabSwitched(tab);
        EXPECT_EQ(chassis->partNameLabel->gameObject().activeSelf(), tab == 0);
        EXPECT_EQ(bumper->partNameLabel->gameObject().activeSelf(), tab == 1);
        EXPECT_EQ(tire->partNameLabel->gameObject().activeSelf(), tab == 2);
        EXPECT_TRUE(chassis->healthLabel->gameObject().activeSelf()) << "stat labels are left alone";
        EXPECT_TRUE(bumper->armorLabel->gameObject().activeSelf());
    }
}

TEST_F(StatsDisplayerTest, WithoutAPreviewNothingIsShown) {
    // Taken away before the first frame, so the frame has to cope with a null preview from the
    // outset.
    chassis->preview = nullptr;
    Frames(1);
    EXPECT_EQ(Text(chassis->partNameLabel), "");
    EXPECT_EQ(Text(chassis->healthLabel), "");
}

}  // namespace
}  // namespace zemba
