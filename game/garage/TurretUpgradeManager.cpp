/*
 * Holds the turret levels in one list, loaded on Awake, brought into range in memory and then
 * searched linearly by type. SetLevel is the path by which levels change after loading, and it
 * writes the whole list through Save. Awake has to come first: a SetLevel on the still empty list
 * would save only its own entry.
 */
#include "game/garage/TurretUpgradeManager.h"

#include <algorithm>
#include <utility>
#include <string>

#include "engine/core/Log.h"
#include "engine/text/Format.h"
#include "game/framework/SaveUtility.h"

namespace zemba {

namespace {

std::string FileName() { return std::string(TurretUpgradeManager::saveKey) + std::string(SaveUtility::saveFileExtension); }

}  // namespace

void TurretUpgradeManager::Awake() {
    MonoSingleton::Awake();
    if (IsStray()) return;
    upgradeData = SaveUtility::LoadFromDisk<UpgradeData>(saveKey).value_or(UpgradeData{});
    for (std::size_t i = 0; i < upgradeData.data.size(); ++i) {
        TurretLevelData& entry = upgradeData.data[i];
        const std::string field = FileName() + ": data[" + std::to_string(i) + "]";
        // Tested before MaxLevel and PartTypeName, so neither is given a value outside the
        // enumeration.
        if (!IsPartType(entry.type)) {
            Debug::LogWarning(field + ".type is " + FormatInt(static_cast<int>(entry.type)) +
                              ", not a turret type; keeping the entry unread.");
            continue;
        }
        // With three upgrade levels the last is 2, so a stored 7 becomes 2 and a stored -4 becomes
        // -1. Only the copy in memory changes here; the file follows at the next Save.
        const int kept = std::clamp(entry.level, NOT_OWNED, MaxLevel(entry.type));
        if (kept != entry.level) {
            Debug::LogWarning(field + ".level is " + FormatInt(entry.level) + ", outside -1.." +
                              FormatInt(MaxLevel(entry.type)) + " for " + std::string(PartTypeName(entry.type)) +
                              "; reading it as " + FormatInt(kept) + ".");
            entry.level = kept;
        }
    }
}

int TurretUpgradeManager::MaxLevel(TurretType type) const {
    const TurretConfiguration* config = turretDatabase ? turretDatabase->GetConfiguration(type) : nullptr;
    // A type without levels still gets 0, not -1, so the clamp bounds stay in order and a bought
    // turret can be stored as owned.
    return config && !config->upgradeLevels.empty() ? static_cast<int>(config->upgradeLevels.size()) - 1 : 0;
}

const TurretLevelData* TurretUpgradeManager::Find(TurretType type) const {
    auto it = std::find_if(upgradeData.data.begin(), upgradeData.data.end(), [type](const TurretLevelData& e) { return e.type == type; });
    return it == upgradeData.data.end() ? nullptr : &*it;
}

TurretLevelData* TurretUpgradeManager::Find(TurretType type) {
    // Casting const away is sound because this overload runs only on a non-const manager, whose
    // entries are not const either.
    return const_cast<TurretLevelData*>(std::as_const(*this).Find(type));
}

int TurretUpgradeManager::PeekLevel(TurretType type) const {
    const TurretLevelData* entry = Find(type);
    return entry ? entry->level : NOT_OWNED;
}

int TurretUpgradeManager::GetLevel(TurretType type) {
    if (const TurretLevelData* entry = Find(type)) return entry->level;
    SetLevel(type, NOT_OWNED);
    return NOT_OWNED;
}

// Appending can move the entries, so a pointer from an earlier Find must not be used after this
// call.
void TurretUpgradeManager::SetLevel(TurretType type, int level) {
    const int kept = std::clamp(level, NOT_OWNED, MaxLevel(type));
    if (TurretLevelData* entry = Find(type))
        entry->level = kept;
    else
        upgradeData.data.push_back({type, kept});
    Save();
}

void TurretUpgradeManager::Save() const { SaveUtility::SaveToDisk(upgradeData, saveKey); }

}  // namespace zemba
