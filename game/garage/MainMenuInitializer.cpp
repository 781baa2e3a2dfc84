#include "game/garage/MainMenuInitializer.h"

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/framework/SaveUtility.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/garage/ResourceManager.h"

namespace zemba {

namespace {

std::string ResultFile() { return std::string(MainMenuInitializer::resultKey) + std::string(SaveUtility::saveFileExtension); }

}  // namespace

void MainMenuInitializer::Start() {
    const std::optional<ResultData> record = SaveUtility::LoadFromDisk<ResultData>(resultKey);
    resource = ResourceManager::Find(ResourceType::Money);
    const std::string mark = Prefs::GetString(creditedResultKey, "");
    if (!record) {
        // A mark without its file: the last start-up was killed after deleting the file.
        if (!mark.empty()) {
            Prefs::DeleteKey(creditedResultKey);
            Prefs::Save();
        }
        Finish();
        return;
    }
    resultVersion = SaveUtility::Version(resultKey).value_or("unknown");
    lastLevelResult = record->data;
    if (!mark.empty() && mark == resultVersion) {
        Debug::Log("The battle result in \"" + ResultFile() + "\" was credited before the game stopped; deleting it without paying again.");
        SaveUtility::DeleteData(resultKey);
        Prefs::DeleteKey(creditedResultKey);
        Prefs::Save();
        Finish();
        return;
    }
    if (lastLevelResult.currencyGain < 0) {
        Debug::LogWarning("\"" + ResultFile() + "\": data.currencyGain is " + FormatInt(lastLevelResult.currencyGain) +
                          ", below 0; paying nothing.");
        lastLevelResult.currencyGain = 0;
    }
    if (lastLevelResult.currencyGain == 0) {
        Settle();
        return;
    }
    CurrencyGainPopup* popup = CurrencyGainPopup::instance();
    if (!resource || !popup) {
        Debug::LogWarning("The garage has no " + std::string(resource ? "payout popup" : "Money counter") + " to pay the battle's " +
                          FormatInt(lastLevelResult.currencyGain) + " into; keeping \"" + ResultFile() + "\" for the next visit.");
        Finish();
        return;
    }
    waitingForPayout = true;
    popup->Show(lastLevelResult.currencyGain, {}, [self = Ref<MainMenuInitializer>(this)] {
        if (self) self->Settle();
    });
}

void MainMenuInitializer::Settle() {
    waitingForPayout = false;
    if (lastLevelResult.isSuccessful) BattleSelectorManager::AdvanceBattleCounter();
    bool committed = false;
    if (ResourceController* money = resource.Get(); money && lastLevelResult.currencyGain > 0) {
        committed = money->CommitWith(creditedResultKey, resultVersion);
    } else {
        Prefs::SetString(creditedResultKey, resultVersion);
        committed = Prefs::Save();
    }
    // Not on disk (the store works in memory only): keeping the file pays it on a later run, and this
    // run's count never reaches the disk, so nothing is paid twice.
    if (committed) {
        SaveUtility::DeleteData(resultKey);
        Prefs::DeleteKey(creditedResultKey);
        Prefs::Save();
    } else {
        Debug::LogError("The battle's payout could not be committed; keeping \"" + ResultFile() + "\" to pay it on the next start.");
    }
    Finish();
}

void MainMenuInitializer::Finish() {
    if (BattleSelectorManager* selector = BattleSelectorManager::instance()) selector->Initialize();
}

}  // namespace zemba
