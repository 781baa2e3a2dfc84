/*
 * Carries the last battle's result from its save file into Money, using a stored mark to tell
 * whether it was already credited. Start either finishes at once or opens the popup; the popup's
 * callback then runs Credit, and the next delayed Money change runs Settle and Finish. Credit has
 * to come before Settle, because the mark must be on disk before the file goes.
 */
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
    // The battle counter is left alone here, since Credit advanced it before the mark was written.
    if (!mark.empty() && mark == resultVersion) {
        Debug::Log("The battle result in \"" + ResultFile() + "\" was credited before the game stopped; deleting it without paying again.");
        SaveUtility::DeleteData(resultKey);
        Prefs::DeleteKey(creditedResultKey);
        Prefs::Save();
        Finish();
        return;
    }
    // A gain of -30 becomes 0 and takes the branch below, so a won battle still advances the
    // counter.
    if (lastLevelResult.currencyGain < 0) {
        Debug::LogWarning("\"" + ResultFile() + "\": data.currencyGain is " + FormatInt(lastLevelResult.currencyGain) +
                          ", below 0; paying nothing.");
        lastLevelResult.currencyGain = 0;
    }
    if (lastLevelResult.currencyGain == 0) {
        if (Credit()) Settle();
        Finish();
        return;
    }
    CurrencyGainPopup* popup = CurrencyGainPopup::instance();
    // Nothing is credited on this path: the file stays, and the battle counter waits with it.
    // Finish still runs, so the player can go on to a battle.
    if (!resource || !popup) {
        Debug::LogWarning("The garage has no " + std::string(resource ? "payout popup" : "Money counter") + " to pay the battle's " +
                          FormatInt(lastLevelResult.currencyGain) + " into; keeping \"" + ResultFile() + "\" for the next visit.");
        Finish();
        return;
    }
    waitingForPayout = true;
    // Subscribed before the popup opens, so that the change following the landing cannot be
    // missed.
    resource->ResourceChangedDelayedEvent.Add(this, &MainMenuInitializer::OnResourceChangedDelayed);
    // The callback can outlive this component, hence the Ref. If the component is gone, nothing is
    // credited and the file remains for a later start.
    popup->Show(lastLevelResult.currencyGain, {}, [self = Ref<MainMenuInitializer>(this)] {
        if (!self) return;
        self->landed = true;
        self->committed = self->Credit();
    });
}

void MainMenuInitializer::OnDestroy() {
    if (ResourceController* money = resource.Get()) money->ResourceChangedDelayedEvent.Remove(this, &MainMenuInitializer::OnResourceChangedDelayed);
}

// The write that follows the coins' landing: the count has been on disk since they landed.
void MainMenuInitializer::OnResourceChangedDelayed(ResourceController* changed) {
    // Delayed changes from other sources can arrive before the coins land; settling on one would
    // drop a result not yet paid.
    if (!landed) return;
    changed->ResourceChangedDelayedEvent.Remove(this, &MainMenuInitializer::OnResourceChangedDelayed);
    waitingForPayout = false;
    // After a failed commit the file and mark are left as they are, but the battle selection still
    // opens.
    if (committed) Settle();
    Finish();
}

bool MainMenuInitializer::Credit() {
    // Advanced before the commit below, so the new counter is saved along with the mark.
    if (lastLevelResult.isSuccessful) BattleSelectorManager::AdvanceBattleCounter();
    bool onDisk = false;
    // With a gain, the count and the mark must reach the disk together; otherwise a kill between
    // two saves could lose the payout or repeat it. With no gain, only the mark needs writing.
    if (ResourceController* money = resource.Get(); money && lastLevelResult.currencyGain > 0) {
        onDisk = money->CommitWith(creditedResultKey, resultVersion);
    } else {
        Prefs::SetString(creditedResultKey, resultVersion);
        onDisk = Prefs::Save();
    }
    // Not on disk (the store works in memory only): keeping the file pays it on a later run, and this
    // run's count never reaches the disk, so nothing is paid twice.
    if (const ResourceController* money = resource.Get()) moneyAfterPayout = money->GetResource();
    if (!onDisk)
        Debug::LogError("The battle's payout could not be committed; keeping \"" + ResultFile() + "\" to pay it on the next start.");
    return onDisk;
}

void MainMenuInitializer::Settle() {
    // The file goes first. A stop right after it leaves a mark without a file, which Start clears;
    // the reverse order would leave an unmarked file that gets paid again.
    SaveUtility::DeleteData(resultKey);
    Prefs::DeleteKey(creditedResultKey);
    Prefs::Save();
}

void MainMenuInitializer::Finish() {
    // A count recorded by Credit is kept; the current one is taken only when no payout went in.
    if (const ResourceController* money = resource.Get(); money && !moneyAfterPayout) moneyAfterPayout = money->GetResource();
    // Comes last, so the selection starts from the counter as Credit left it.
    if (BattleSelectorManager* selector = BattleSelectorManager::instance()) selector->Initialize();
}

}  // namespace zemba
