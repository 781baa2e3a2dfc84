/*
 * Builds the garage in one pass and returns pointers to its main pieces. BuildGarage sets up the
 * hall and the turntable first, because the cards, the stat displays and the payout are later
 * given the preview car or a point above it; the camera, the canvas and the menu follow, then what
 * fills the menu's panels. The switch events of the menu and the tabs drive PartStatCards, so that
 * at most one stat card is on show. startingPanelButton outlives the call and lets GarageTakesTaps
 * answer without a GarageScene. BuildGarageScene opens on the battle panel and adds the tutorials.
 */
#include "game/scenes/GarageScene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/CarPreviewManager.h"
#include "game/garage/CurrencyRewarder.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/GarageReport.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/ShopCatalogue.h"
#include "game/garage/ShopCosmeticsManager.h"
#include "game/garage/StatsDisplayers.h"
#include "game/input/InputManager.h"
#include "game/input/TouchSurface.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/NotificationLabel.h"
#include "game/rendering/AmbianceManager.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/tutorial/TutorialBuilder.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

// Each shot looks below the car, so that on a portrait screen the car stands in the top third, over
// the panels.
constexpr std::array<GarageShot, 3> SHOTS = {{{{-10.5f, 5.8f, -16.5f}, {0, -4.8f, 0}, 46.0f},
                                              {{0.0f, 6.2f, -19.0f}, {0, -5.0f, 0}, 44.0f},
                                              {{12.0f, 7.2f, -20.0f}, {0, -4.4f, 0}, 40.0f}}};
// The plate's upper face, with boxes centred on their positions: the plinth fills 0 to 0.08, and
// the plate, at 0.1 and 0.04 thick, 0.08 to 0.12. A change to either box has to be carried over
// here, or the car floats or sinks.
constexpr glm::vec3 TURNTABLE_TOP{0.0f, 0.12f, 0.0f};
// A button of the last garage built's starting panel.
Ref<Button> startingPanelButton;

constexpr float STAT_ROW = 66.0f;  // a readout's row: its labels 14 dp and more

// Makes a car for show out of voxel clouds. Clouds that don't load are left out, and when none
// loads no object is created.
void StaticVoxels(const std::vector<std::string>& clouds, glm::vec3 at, float yaw) {
    std::vector<std::shared_ptr<const VoxelCloudSO>> loaded;
    for (const std::string& c : clouds)
        if (auto cloud = VoxelCloudLoader::LoadContent(c)) loaded.push_back(cloud);
    if (loaded.empty()) return;
    GameObject* go = GameObject::Create("Parked", nullptr);
    go->transform().SetPositionAndRotation(at, Math::AngleAxis(yaw, Math::WORLD_UP));
    auto* structure = go->AddComponent<VoxelStructure>();
    // Attached before Initialize, so the mesh builder is already on the object when the structure
    // receives its clouds.
    go->AddComponent<VoxelMeshBuilder>();
    structure->Initialize(loaded);
}

// The place is relative to the parent. The mesh is made at its final size, so the transform needs
// no scale.
void Box(const std::string& name, Transform* parent, glm::vec3 at, glm::vec3 size, const std::string& material) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMesh(PrimitiveMeshes::Box(size, 1.0f));
    r->sharedMaterial = material;
}

// The hall: a tiled floor, the sun, and the cars the player has yet to beat parked at the back.
void BuildHall() {
    GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Math::EulerToQuat({52.0f, -35.0f, 0.0f}));
    sun->AddComponent<DirectionalLight>();
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, 0, 10});
    auto* tiles = floor->AddComponent<MeshRenderer>();
    tiles->SetSharedMesh(PrimitiveMeshes::Tile(60.0f));
    tiles->sharedMaterial = "Floor Tiles";
    // Five in a row at x = -8, -4, 0, 4 and 8.
    for (int i = 0; i < 5; ++i) StaticVoxels({"chassis/bruiser"}, {-8.0f + 4.0f * static_cast<float>(i), 0, 14.0f}, 180.0f);
    // A row farther back, a quarter turn from the first, at x = -12, 0 and 12.
    for (int i = 0; i < 3; ++i) StaticVoxels({"chassis/dozer"}, {-12.0f + 12.0f * static_cast<float>(i), 0, 26.0f}, 90.0f);
}

// The turntable with the preview car on it, turning on its own and spun by a drag across the hall.
CarPreviewManager* BuildTurntable() {
    GameObject* turntable = GameObject::Create("Turntable");
    Box("Plinth", &turntable->transform(), {0.0f, 0.04f, 0.0f}, {4.6f, 0.08f, 4.6f}, "VoxelDark");
    Box("Plate", &turntable->transform(), {0.0f, 0.1f, 0.0f}, {4.2f, 0.04f, 4.2f}, "VoxelMetal");
    const CarPreviewSettings& s = CarPreviewSettings::Shared();
    auto* controller = turntable->AddComponent<TurntableController>();
    controller->turntable = &turntable->transform();
    controller->turnRate = s.turnRate;
    controller->turnStrength = s.turnStrength;
    controller->velocity.smoothing = s.velocitySmoothing;
    CarPreviewManager* preview = CarPreviewManager::Build(turntable->transform());
    // The preview is a child of the turntable, so this offset is local and the car turns along
    // with it.
    preview->transform().SetLocalPosition(TURNTABLE_TOP);
    return preview;
}

// The statistics card of the shop tab on show, only while the vehicle panel is.
class PartStatCards final : public Component {
public:
    // Show compares the index with the tab's numeric value, so the order here must follow the
    // enum.
    std::array<Ref<GameObject>, 3> cards;  // owned children of the canvas, by ShopCanvasType
    MainCanvasType panel = MainCanvasType::Vehicle;
    ShopCanvasType tab = ShopCanvasType::ChassisPanel;

    // Each switcher's event brings only one of the two values, so both are kept and a handler
    // passes the other one back in. The vehicle panel with tab value 1 turns card 1 on and cards 0
    // and 2 off; another panel turns all three off.
    void Show(MainCanvasType shownPanel, ShopCanvasType shownTab) {
        panel = shownPanel;
        tab = shownTab;
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (GameObject* card = cards[i].Get())
                card->SetActive(panel == MainCanvasType::Vehicle && static_cast<std::size_t>(tab) == i);
    }
    // Applies whatever the two fields hold, which is the vehicle panel and the chassis tab until a
    // switch event brings other values.
    void Awake() override { Show(panel, tab); }
};

}  // namespace

GarageScene BuildGarage(MainCanvasType starting) {
    // Ends on return, by which time the fields set after each AddComponent, such as the cards of
    // PartStatCards, are filled in.
    CreationBatch batch;
    GarageScene g;
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    // Kept alive from the entry scene; a garage started on its own brings its own.
    if (!UiEventSystem::current()) GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    GameObject::Create("InputManager")->AddComponent<InputManager>()->frameDeltaSmoothing = 0.05f;
    GameObject::Create("GarageReport")->AddComponent<GarageReport>();
    BuildHall();
    g.preview = BuildTurntable();
    // A point 0.6 above the preview's origin, for the currency bonus and the payout popup. It is a
    // value taken now and doesn't follow the preview.
    const glm::vec3 turntablePosition = g.preview->transform().position() + glm::vec3(0.0f, 0.6f, 0.0f);

    Camera* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    Camera::SetMain(camera);
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;
    // The starting panel goes to the cameras here and to the menu below; both need the same one,
    // or the first shot wouldn't fit the panel on show.
    MenuBuilder::BuildGarageCameras(nullptr, SHOTS, starting);
    MenuBuilder::AttachCameraBrain(*camera);
    MenuBuilder::BuildDepthOfField(nullptr, camera->transform(), g.preview->transform());

    g.canvas = MenuBuilder::Canvas("Garage Canvas", 0);
    // Under everything else: a drag that starts on no button spins the turntable.
    Image* surface = UiBuilder::Panel("TouchSurface", g.canvas->transform(), RectLayout::Stretch(), {0, 0, 0, 0});
    surface->gameObject().AddComponent<TouchSurface>();
    g.menu = MenuBuilder::BuildGarageMenu(*g.canvas, starting);
    // Panel 0 is the vehicle panel, 1 the battle panel and 2 the turret panel, and the fixed
    // indices below rely on that order.
    g.tabs = MenuBuilder::BuildShopTabs(*g.menu.panels[0].content);

    const ShopCatalogue& cards = ShopCatalogue::Shared();
    const GarageEconomy& economy = GarageEconomy::Shared();
    Component* preview = g.preview;
    g.money = GarageBuilder::BuildCurrencyCounter(g.canvas->transform(), economy.startingCount);
    g.turretUpgrades = GarageBuilder::BuildTurretUpgrades();
    // This row's cards are kept because the starting button may be one of them; the bumper and
    // tire rows need no handle here.
    const auto chassisCards = GarageBuilder::BuildCardRow<ChassisType>(*g.tabs.pages[0], preview, cards, economy);
    GarageBuilder::BuildCardRow<BumperType>(*g.tabs.pages[1], preview, cards, economy);
    GarageBuilder::BuildCardRow<TireType>(*g.tabs.pages[2], preview, cards, economy);
    g.turretCards = GarageBuilder::BuildCardRow<TurretType>(*g.menu.panels[2].content, preview, cards, economy);
    g.battle = GarageBuilder::BuildBattlePanel(*g.menu.panels[1].content, preview);
    const auto& turretCards = g.turretCards;
    const BattlePanel& battle = g.battle;
    g.battleButton = battle.button;
    g.statUpgrades = GarageBuilder::BuildStatUpgrades(*g.menu.panels[1].content, economy);
    // Follows the panel the garage opens on: the first chassis card's button, the battle button or
    // the first turret card's button. The next garage built overwrites it.
    startingPanelButton = starting == MainCanvasType::Vehicle ? chassisCards[0].card->previewButton.Get()
                          : starting == MainCanvasType::Battle ? battle.button->GetComponent<Button>()
                                                               : turretCards[0].card->previewButton.Get();

    // The shown part's name and numbers on a card at the hall's left, the one of the tab on show.
    auto* statCards = g.canvas->AddComponent<PartStatCards>();
    for (int tab = 0; tab < 3; ++tab) {
        const float rows = tab == 0 ? 3.0f : 2.0f;  // the name, then a chassis's two numbers or one
        // The height is the rows plus 30 and the centre moves down by half the rows, so the cards
        // share one top edge: 3 rows are 228 high at y -315, 2 rows are 162 high at y -282, and
        // both reach up to -201. At x 174 and 300 wide, the left edge is 24 from the canvas's.
        Image* card = UiBuilder::Panel("PartStats" + std::to_string(tab), g.canvas->transform(),
                                       {{0.0f, 1.0f}, {0.0f, 1.0f}, {300.0f, rows * STAT_ROW + 30.0f}, {174.0f, -216.0f - rows * STAT_ROW * 0.5f}},
                                       MenuLayout::PANEL_COLOR, "panel");
        card->SetRaycastTarget(false);
        statCards->cards[static_cast<std::size_t>(tab)] = &card->gameObject();
    }
    // Leaves a margin in the card of 18 at each side, half of 300 - 264, and 15 above and below,
    // half of the extra 30. The row counts passed in must be the ones the loop above used.
    auto inset = [](float rows) { return RectLayout{{0.5f, 0.5f}, {0.5f, 0.5f}, {264.0f, rows * STAT_ROW}, {0.0f, 0.0f}}; };
    ChassisStatsDisplayer::Build(statCards->cards[0]->transform(), inset(3.0f), 0, preview);
    BumperStatsDisplayer::Build(statCards->cards[1]->transform(), inset(2.0f), 1, preview);
    TireStatsDisplayer::Build(statCards->cards[2]->transform(), inset(2.0f), 2, preview);
    // Holds a Ref and not a pointer, so an event that comes after the cards are gone does nothing.
    // This handler changes the panel and keeps the tab.
    g.menu.switcher->CanvasSwitchedEvent.Add([cards = Ref<PartStatCards>(statCards)](MainCanvasType t) {
        if (PartStatCards* c = cards.Get()) c->Show(t, c->tab);
    });
    if (ShopCanvasSwitcher* tabs = g.tabs.switcher)
        tabs->CanvasSwitchedEvent.Add([cards = Ref<PartStatCards>(statCards)](ShopCanvasType t) {
            // The other half: the tab changes and the panel stays, so a tab switched while another
            // panel is up shows its card only once the vehicle panel is back.
            if (PartStatCards* c = cards.Get()) c->Show(c->panel, t);
        });

    g.bonus = CurrencyRewarder::Build(g.canvas->transform(), {{1.0f, 1.0f}, {1.0f, 1.0f}, {330.0f, 150.0f}, {-189.0f, -258.0f}},
                                      economy.currencyBonus, turntablePosition);
    g.shop = GarageBuilder::BuildShop(*g.canvas, preview);
    // A separate handler on the same event, since the shop takes the panel as a plain number and
    // can go away independently of the cards.
    g.menu.switcher->CanvasSwitchedEvent.Add([shop = Ref<ShopCosmeticsManager>(g.shop)](MainCanvasType t) {
        if (ShopCosmeticsManager* s = shop.Get()) s->OnMainPanelSwitched(static_cast<int>(t));
    });

    // A badge on each bar button while something on its panel can be bought.
    if (ResourceController* money = g.money->GetResource(ResourceType::Money)) {
        for (int panel = 0; panel < 3; ++panel) {
            // The bar's buttons and the menu's panels run in parallel: badge 1 sits on button 1
            // and is given the content of panel 1.
            NotificationLabel* badge = MenuBuilder::BuildBadge(g.menu.bar.buttons[static_cast<std::size_t>(panel)]->holderRect->transform(),
                                                               g.menu.panels[static_cast<std::size_t>(panel)].content->gameObject());
            // Redrawn on the delayed change event, so a badge follows the Money count without
            // checking it every frame.
            badge->RedrawOn(*money, money->ResourceChangedDelayedEvent);
        }
    }
    MenuBuilder::BuildMuteButton(g.canvas->transform());
    MenuBuilder::BuildSettingsMenu();
    MenuBuilder::BuildGarageMusic(nullptr);

    // Last, over everything: the payout of the last battle.
    g.startup = GarageBuilder::BuildPayoutPopup(g.canvas->transform(), turntablePosition);
    return g;
}

bool GarageTakesTaps() {
    const Button* button = startingPanelButton.Get();
    // An empty Ref gives null, so with no garage built yet, or with its button destroyed, the
    // answer is false and no dead button is read.
    return button && button->IsInteractable();
}

void BuildGarageScene() {
    // Opened on the next battle: the first thing a player is asked to do, and where the first
    // tutorial's hand points.
    const GarageScene garage = BuildGarage(MainCanvasType::Battle);
    // The bonus may be null, and the tutorials then get a null target in place of its object.
    TutorialBuilder::BuildGarageTutorials(GarageTutorialTargets::From(garage.menu, garage.tabs, garage.battle, garage.turretCards,
                                                                      garage.bonus ? &garage.bonus->gameObject() : nullptr));
}

}  // namespace zemba
