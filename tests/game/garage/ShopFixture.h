// Shared pieces of the shop, turret upgrade and garage start-up tests: the economy's garage world with
// a preview car that records what it was asked to show, small turret and level databases, and the save
// files as text.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/ShopCatalogue.h"
#include "game/garage/ShopCosmeticsManager.h"
#include "game/garage/TurretUpgradeButton.h"
#include "game/garage/TurretUpgradeManager.h"
#include "game/turret/TurretConfiguration.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba::test {

// The car preview as the shop sees it: the parts it shows and each rebuild it was asked for.
class RecordingPreview : public Component, public IPartPreview {
public:
    PartChoice PreviewedParts() const override { return parts; }
    void SetPreviewedParts(const PartChoice& shown) override { parts = shown; }
    void RebuildPreview(bool skipEffects) override { rebuilds.push_back(skipEffects ? "quiet" : "effects"); }

    PartChoice parts;
    std::vector<std::string> rebuilds;
};

class ShopFixture : public EconomyFixture {
protected:
    ShopFixture() {
        preview = GameObject::Create("CarPreview")->AddComponent<RecordingPreview>();
        turrets = TurretConfigurationDatabaseSO::FromJson(OrderedJson::parse(R"({"configurations": [
            {"name": "Machine Gun", "type": "MachineGun", "unlockCost": 0,
             "upgradeLevels": [{"upgradeCost": 100, "damage": 4}, {"upgradeCost": 200, "damage": 5}, {"upgradeCost": 0, "damage": 6}]},
            {"name": "Minigun", "type": "Minigun", "unlockCost": 600,
             "upgradeLevels": [{"upgradeCost": 250, "damage": 1.6}, {"upgradeCost": 0, "damage": 2}]},
            {"name": "Sniper", "type": "Sniper", "unlockCost": 900,
             "upgradeLevels": [{"upgradeCost": 300, "damage": 22}, {"upgradeCost": 0, "damage": 27}]},
            {"name": "Bazooka", "type": "Bazooka", "unlockCost": 500, "upgradeLevels": [{"upgradeCost": 0, "damage": 30}]}]})"),
                                                          "test turrets");
        levels = LevelDatabaseSO::FromJson(OrderedJson::parse(R"({"minimumRandomLevelIndex": 1, "levelData": [
            {"mapBuildIndex": 7, "levelName": "First Dust", "winPayout": {"limits": [40, 50]}},
            {"mapBuildIndex": 7, "levelName": "Second Wind", "winPayout": {"limits": [40, 50]}},
            {"mapBuildIndex": 7, "levelName": "Third Gear", "winPayout": {"limits": [40, 50]}}]})"),
                                           "test levels");
        SceneManager::Register(ARENA, "TestArena", [] { GameObject::Create("TestArenaMarker"); });
    }

    // The shop as the garage has it: the four rows of cards (each on its own page, side by side on a
    // wide screen so that every button can be tapped), the turret levels and the shop manager.
    void BuildGarageShop(int startingMoney) {
        Screen::SetSize(2000, 1920);
        money = BuildMoney(startingMoney);
        CreationBatch batch;
        upgrades = GameObject::Create("TurretUpgradeManager")->AddComponent<TurretUpgradeManager>();
        upgrades->turretDatabase = &turrets;
        int page = 0;
        auto nextPage = [&]() -> RectTransform& {
            const float x = page % 2 == 0 ? 0.0f : 1.0f, y = page < 2 ? 1.0f : 0.5f;
            ++page;
            GameObject* rect = UiBuilder::Rect("Page", canvas->transform(), {{x, y}, {x, y}, {984, 834}, {x == 0 ? 500.0f : -500.0f, -417.0f}});
            return RectTransform::Require(*rect);
        };
        const ShopCatalogue& catalogue = ShopCatalogue::Shared();
        const GarageEconomy& economy = GarageEconomy::Shared();
        chassis = GarageBuilder::BuildCardRow<ChassisType>(nextPage(), preview, catalogue, economy);
        bumpers = GarageBuilder::BuildCardRow<BumperType>(nextPage(), preview, catalogue, economy);
        tires = GarageBuilder::BuildCardRow<TireType>(nextPage(), preview, catalogue, economy);
        turretCards = GarageBuilder::BuildCardRow<TurretType>(nextPage(), preview, catalogue, economy);
        for (auto& card : turretCards) card.upgrade->turretDatabase = &turrets;
        shop = GarageBuilder::BuildShop(*canvas, preview);
    }
    static std::string Identifier(auto part) { return ShopCatalogue::Shared().Card(part).identifier; }
    template <class E>
    static std::string Border(const ShopCardPieces<E>& card) {
        return card.card->borderImage->sprite();
    }

    std::string File(std::string_view name) const { return ReadBytes(folder / name); }
    void WriteFile(std::string_view name, std::string_view text) const { WriteBytes(folder / name, text); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(folder / name); }

    static constexpr int ARENA = 7;
    ScopedDataDir dataDir{folder.path};  // the save files in the test's own folder too
    ResourceController* money = nullptr;
    TurretUpgradeManager* upgrades = nullptr;
    ShopCosmeticsManager* shop = nullptr;
    std::array<ShopCardPieces<ChassisType>, 5> chassis;
    std::array<ShopCardPieces<BumperType>, 5> bumpers;
    std::array<ShopCardPieces<TireType>, 5> tires;
    std::array<ShopCardPieces<TurretType>, 5> turretCards;
    RecordingPreview* preview = nullptr;
    TurretConfigurationDatabaseSO turrets;
    LevelDatabaseSO levels;
};

}  // namespace zemba::test
