/*
 * Turns a content file of part figures into three lists, one each for chassis, bumpers and tires,
 * and combines one record of each into a CarConfig. Loading resolves part names to enumerators,
 * warns about gaps and then fills them with default records, so a loaded database has a record for
 * every part. The plain getters report a missing record as null, while GenerateCarConfig replaces
 * bad types and missing records and always returns a config.
 */
#include "game/garage/VehiclePartStatisticsDatabaseSO.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/ContentLoader.h"

namespace zemba {
namespace {

// The file's records: as the asset's, with each part named by its enumerator.
struct ChassisEntry {
    std::string type;
    std::string name;
    float health = CarConfig::MIN_HEALTH;
    float speed = CarConfig::MIN_SPEED;
};
struct BumperEntry {
    std::string type;
    std::string name;
    float armor = CarConfig::MIN_ARMOR;
};
struct TireEntry {
    std::string type;
    std::string name;
    float handling = CarConfig::MIN_HANDLING;
};
struct StatisticsFile {
    std::string comment;  // the designers' note
    std::vector<ChassisEntry> chassisStatistics;
    std::vector<BumperEntry> bumperStatistics;
    std::vector<TireEntry> tireStatistics;
};

// Every value but the comment must be given.
constexpr Check NAME = Check::Name().NotEmpty().Required();
// The speed, armor and handling limits and the lower health limit come from CarConfig, so changing
// them there also changes which files are accepted. Only the upper health limit, 1e6, is set here.
ZEMBA_RECORD(ChassisEntry, (type, NAME), (name, Check().NotEmpty().Required()),
             (health, Check::Between(CarConfig::MIN_HEALTH, 1e6).Required()),
             (speed, Check::Between(CarConfig::MIN_SPEED, CarConfig::MAX_SPEED).Required()))
ZEMBA_RECORD(BumperEntry, (type, NAME), (name, Check().NotEmpty().Required()),
             (armor, Check::Between(CarConfig::MIN_ARMOR, CarConfig::MAX_ARMOR).Required()))
ZEMBA_RECORD(TireEntry, (type, NAME), (name, Check().NotEmpty().Required()),
             (handling, Check::Between(CarConfig::MIN_HANDLING, CarConfig::MAX_HANDLING).Required()))
ZEMBA_RECORD(StatisticsFile, comment, (chassisStatistics, Check().Required()), (bumperStatistics, Check().Required()),
             (tireStatistics, Check().Required()))

template <class Record, class List>
const Record* FindFirst(const List& list, decltype(Record::type) type) {
    // The result points into the list and is lost once the list grows. Callers must name Record,
    // since it cannot be deduced from the arguments.
    auto it = std::find_if(list.begin(), list.end(), [type](const Record& r) { return r.type == type; });
    return it == list.end() ? nullptr : &*it;
}

// Entries of one list into records: an unknown or repeated part is named and left out.
template <class Record, class Entry, class Fill>
std::vector<Record> Resolve(std::string_view file, std::string_view list, const std::vector<Entry>& entries, Fill fill) {
    using E = decltype(Record::type);
    std::vector<Record> out;
    out.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Gives the place in the file, such as "tireStatistics[2].type", counted over all entries
        // including those left out.
        const std::string field = std::string(list) + "[" + std::to_string(i) + "].type";
        const std::optional<E> type = PartTypeFromName<E>(entries[i].type);
        if (!type) {
            ContentLoader::Warn(file, field, "names no " + std::string(PartTypeInfo<E>::KIND) + " (\"" + entries[i].type + "\")", "left out");
        } else if (FindFirst<Record>(out, *type)) {
            // Repeats are looked for among the records already accepted. Entries naming parts A,
            // B, A give records A, B and a warning for index 2.
            ContentLoader::Warn(file, field, "repeats " + entries[i].type, "left out, the first one stands");
        } else {
            Record r;
            r.type = *type;
            r.name = entries[i].name;
            // Type and name are common to all three kinds; the caller's fill copies the figures
            // that differ.
            fill(r, entries[i]);
            out.push_back(std::move(r));
        }
    }
    return out;
}

// Names every enumerator the list has no record of (the caller then populates them).
template <class Record, class List>
void WarnMissing(std::string_view file, std::string_view list, const List& records, std::string_view fallback) {
    using E = decltype(Record::type);
    // Counting from 0 and casting relies on the enumerators being numbered from 0 without gaps.
    for (int v = 0; v < PartTypeCount<E>(); ++v)
        if (!FindFirst<Record>(records, static_cast<E>(v)))
            ContentLoader::Warn(file, list, "has no record of " + std::string(PartTypeName(static_cast<E>(v))), fallback);
}

// Appends a default record for each part the list lacks and leaves present ones as they are, so a
// second call adds nothing. A list holding parts 2 and 0 of a kind with four ends up in the order
// 2, 0, 1, 3, which is why look-ups go by type and not by index.
template <class Record, class List>
void PopulateList(List& list) {
    using E = decltype(Record::type);
    for (int v = 0; v < PartTypeCount<E>(); ++v) {
        if (FindFirst<Record>(list, static_cast<E>(v))) continue;
        Record r;
        r.type = static_cast<E>(v);
        list.push_back(std::move(r));
    }
}

// The part to look up: `type` itself, or the first of its kind when a damaged value is outside the kind.
template <class E>
E Checked(E type) {
    // An outside value must be replaced before anything asks for its name or record; value 0
    // stands in for it.
    if (IsPartType(type)) return type;
    Debug::LogWarning("Part statistics: " + std::string(PartTypeInfo<E>::KIND) + " " + std::to_string(static_cast<int>(type)) +
                      " is not a part of that kind; using " + std::string(PartTypeName(static_cast<E>(0))) + ".");
    return static_cast<E>(0);
}

// Returns a copy, so the caller gets a usable record even when the list has none, as in a database
// that was never populated.
template <class Record, class List>
Record RecordOrDefault(const List& list, decltype(Record::type) type) {
    if (const Record* r = FindFirst<Record>(list, type)) return *r;
    Debug::LogWarning("Part statistics: " + std::string(PartTypeName(type)) + " has no record; using the lower bounds.");
    Record fallback;
    // The default record would carry its own default type, so the requested one is put in for the
    // config to name the right part.
    fallback.type = type;
    return fallback;
}

}  // namespace

// Null when the list has no record, without a warning. The pointer stays good only while the list
// is neither changed nor destroyed.
const ChassisStatistics* VehiclePartStatisticsDatabaseSO::GetChassisStatistics(ChassisType type) const {
    return FindFirst<ChassisStatistics>(chassisStatistics, type);
}
const BumperStatistics* VehiclePartStatisticsDatabaseSO::GetBumperStatistics(BumperType type) const {
    return FindFirst<BumperStatistics>(bumperStatistics, type);
}
const TireStatistics* VehiclePartStatisticsDatabaseSO::GetTireStatistics(TireType type) const {
    return FindFirst<TireStatistics>(tireStatistics, type);
}

CarConfig VehiclePartStatisticsDatabaseSO::GenerateCarConfig(ChassisType chassis, BumperType bumper, TireType tire) const {
    // Two separate failures are covered: Checked replaces a value outside the kind, then
    // RecordOrDefault handles a valid part without a record.
    const ChassisStatistics c = RecordOrDefault<ChassisStatistics>(chassisStatistics, Checked(chassis));
    const BumperStatistics b = RecordOrDefault<BumperStatistics>(bumperStatistics, Checked(bumper));
    const TireStatistics t = RecordOrDefault<TireStatistics>(tireStatistics, Checked(tire));
    CarConfig config;
    // Types are taken from the records, not the arguments, so a replaced type and its figures stay
    // together in the config.
    config.chassisType = c.type;
    config.bumperType = b.type;
    config.tireType = t.type;
    // The three lists hold no turret figures, so the turret fields get the same fixed values for
    // every combination of parts.
    config.turretType = TurretType::MachineGun;
    config.turretDamage = 0.0f;
    config.health = c.health;
    config.armor = b.armor;
    config.speed = c.speed;
    config.handling = t.handling;
    return config;
}

void VehiclePartStatisticsDatabaseSO::Populate() {
    PopulateList<ChassisStatistics>(chassisStatistics);
    PopulateList<BumperStatistics>(bumperStatistics);
    PopulateList<TireStatistics>(tireStatistics);
}

namespace {

VehiclePartStatisticsDatabaseSO FromFile(const StatisticsFile& file, std::string_view fileLabel) {
    VehiclePartStatisticsDatabaseSO db;
    // Entries and records are separate types because the file names a part by text and the
    // database by enumerator.
    db.chassisStatistics = Resolve<ChassisStatistics>(fileLabel, "chassisStatistics", file.chassisStatistics,
                                                      [](ChassisStatistics& r, const ChassisEntry& e) {
                                                          r.health = e.health;
                                                          r.speed = e.speed;
                                                      });
    db.bumperStatistics = Resolve<BumperStatistics>(fileLabel, "bumperStatistics", file.bumperStatistics,
                                                    [](BumperStatistics& r, const BumperEntry& e) { r.armor = e.armor; });
    db.tireStatistics = Resolve<TireStatistics>(fileLabel, "tireStatistics", file.tireStatistics,
                                                [](TireStatistics& r, const TireEntry& e) { r.handling = e.handling; });
    // The warnings must come before Populate, which fills the very gaps they look for. Their
    // fallback texts are fixed strings, so a change to a record's defaults has to be repeated
    // here.
    WarnMissing<ChassisStatistics>(fileLabel, "chassisStatistics", db.chassisStatistics, "using health 1 and speed 0");
    WarnMissing<BumperStatistics>(fileLabel, "bumperStatistics", db.bumperStatistics, "using armor 0");
    WarnMissing<TireStatistics>(fileLabel, "tireStatistics", db.tireStatistics, "using handling 20");
    db.Populate();
    return db;
}

}  // namespace

// Shares FromFile with Load, so both treat unknown, repeated and missing parts alike; the label
// only tells the warnings what to name as their source.
VehiclePartStatisticsDatabaseSO VehiclePartStatisticsDatabaseSO::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    return FromFile(ContentLoader::FromJson<StatisticsFile>(json, fileLabel, ContentFields::Optional), fileLabel);
}

VehiclePartStatisticsDatabaseSO VehiclePartStatisticsDatabaseSO::Load(const std::string& path) {
    StatisticsFile file;
    std::string whyNot;
    if (!ContentLoader::TryLoad(path, file, ContentFields::Optional, &whyNot)) {
        // A file that fails to load gives this one warning instead of one for each missing part,
        // and the database still comes back complete.
        Debug::LogWarning(whyNot + "; every part gets the lower bounds.");
        VehiclePartStatisticsDatabaseSO db;
        db.Populate();
        return db;
    }
    return FromFile(file, ContentLoader::Resolve(path).string());
}

const VehiclePartStatisticsDatabaseSO& VehiclePartStatisticsDatabaseSO::Shared() {
    // Loaded on the first call and kept until the program ends, so later edits to the file are not
    // picked up. Being const, its lists never change, and pointers from the getters stay valid for
    // as long as it lives.
    static const VehiclePartStatisticsDatabaseSO shared = Load(Content::Path(CONTENT_PATH));
    return shared;
}

}  // namespace zemba
