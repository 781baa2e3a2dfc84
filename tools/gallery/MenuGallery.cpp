// zemba_menu_gallery: pictures of the garage menu over a small garage, drawn offscreen (no display
// needed), for looking at the layout, the bottom bar, the shop's cards, the battle panel and the
// depth of field until the garage scene is assembled. Its saves and preferences go to a fresh
// temporary folder.
//   zemba_menu_gallery [--out DIR]
// writes into DIR (default .):
//   menu-portrait.png        540 x 960: the vehicle panel chosen, its tabs, the bar, a badge, the mute button
//   menu-portrait-turret.png the turret panel chosen: the turret shot with the longer lens
//   menu-portrait-battle.png the battle panel chosen: the next level's name and the battle button
//   menu-portrait-payout.png the payout popup over the vehicle panel
//   menu-landscape.png       1280 x 720: the same menu in a desktop window
//   dof-off.png, dof-on.png  the garage shot without and with the depth of field, no menu
//   settings-portrait.png    the garage's settings open over the menu, the music switched off
//   pause-landscape.png      an arena's pause overlay open, in a desktop window
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFeature.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/storage/File.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/IAffordable.h"
#include "game/garage/ShopCatalogue.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/MenuBuilder.h"
#include "game/menu/SettingsPopup.h"
#include "game/rendering/AmbianceManager.h"
#include "game/rendering/CurvatureRendererFeature.h"
#include "game/rendering/DepthOfFieldRendererFeature.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"

namespace {

using namespace zemba;

// Something for the badge to light for.
class AlwaysAffordable final : public Component, public IAffordable {
public:
    bool CanAfford() const override { return true; }
};

void Voxels(const std::vector<std::string>& clouds, glm::vec3 at, float yaw) {
    std::vector<std::shared_ptr<const VoxelCloudSO>> loaded;
    for (const std::string& c : clouds)
        if (auto cloud = VoxelCloudLoader::LoadContent(c)) loaded.push_back(cloud);
    if (loaded.empty()) return;
    GameObject* go = GameObject::Create("Voxels");
    go->transform().SetPositionAndRotation(at, Math::AngleAxis(yaw, Math::WORLD_UP));
    auto* structure = go->AddComponent<VoxelStructure>();
    go->AddComponent<VoxelMeshBuilder>();
    structure->Initialize(loaded);
}

// The garage floor, the preview car on the turntable and rows of cars parked at the back.
void Garage() {
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, 0, 10});
    auto* tiles = floor->AddComponent<MeshRenderer>();
    tiles->SetSharedMesh(PrimitiveMeshes::Tile(60.0f));
    tiles->sharedMaterial = "Floor Tiles";
    Voxels({"chassis/runner", "bumpers/runner/plow"}, {0, 0, 0}, 35.0f);
    for (int i = 0; i < 5; ++i) Voxels({"chassis/bruiser"}, {-8.0f + 4.0f * static_cast<float>(i), 0, 14.0f}, 180.0f);
    for (int i = 0; i < 3; ++i) Voxels({"chassis/dozer"}, {-12.0f + 12.0f * static_cast<float>(i), 0, 26.0f}, 90.0f);
}

// Each looks below the car so that on a portrait screen the car stands in the top third, over the
// panels.
const std::array<GarageShot, 3> SHOTS = {{{{-6.5f, 3.6f, -10.0f}, {0, -2.6f, 0}, 50.0f},
                                          {{0.0f, 4.2f, -12.5f}, {0, -2.8f, 0}, 48.0f},
                                          {{5.5f, 3.2f, -8.5f}, {0, -2.0f, 0}, 44.0f}}};

enum class Popup { None, Settings, Pause };

struct Options {
    bool menu = true;
    bool depthOfField = true;
    MainCanvasType panel = MainCanvasType::Vehicle;
    Popup popup = Popup::None;
    bool payout = false;  // a won battle's payout waits in its popup
};

bool Shoot(const std::filesystem::path& file, int width, int height, const Options& o) {
    World world;
    Screen::SetSize(width, height);
    const std::unique_ptr<Renderer> renderer = Renderer::Create(RendererBackend::Gl);
    RendererFeatures::Clear();
    CurvatureEffectConfiguration cavity;
    cavity.cavityMaterial = Material::Find("Cavity Effect");
    RendererFeatures::Add(std::make_shared<CurvatureRendererFeature>(cavity));
    DepthOfFieldConfiguration dof;
    dof.material = Material::Find("Depth Of Field");
    RendererFeatures::Add(std::make_shared<DepthOfFieldRendererFeature>(dof));
    GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Math::EulerToQuat({52.0f, -35.0f, 0.0f}));
    sun->AddComponent<DirectionalLight>();
    Garage();
    // Shown as switched off without touching the player's stored settings.
    AudioMixer::SetVolume(AudioGroup::Music, o.popup == Popup::None ? 1.0f : 0.0f);
    SettingsPopup* popup = nullptr;
    {
        CreationBatch batch;  // the menu reads its wiring once the whole tree exists
        GameObject* focus = GameObject::Create("Turntable");
        focus->transform().SetPosition({0, 0.6f, 0});
        Camera* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        Camera::SetMain(camera);
        MenuBuilder::BuildGarageCameras(nullptr, SHOTS, o.panel);
        MenuBuilder::AttachCameraBrain(*camera);
        if (o.depthOfField) MenuBuilder::BuildDepthOfField(nullptr, camera->transform(), focus->transform());
        if (o.menu) {
            GameObject* canvas = MenuBuilder::Canvas("Garage Canvas", 0);
            GarageMenu menu = MenuBuilder::BuildGarageMenu(*canvas, o.panel);
            ShopTabs tabs = MenuBuilder::BuildShopTabs(*menu.panels[0].content);
            GameObject* cards = GameObject::Create("Cards", &menu.panels[2].content->transform());
            cards->AddComponent<AlwaysAffordable>();
            MenuBuilder::BuildBadge(menu.bar.buttons[2]->holderRect->transform(), *cards);
            MenuBuilder::BuildMuteButton(canvas->transform());
            const ShopCatalogue& catalogue = ShopCatalogue::Shared();
            const GarageEconomy& economy = GarageEconomy::Shared();
            GarageBuilder::BuildCurrencyCounter(canvas->transform(), 1250);
            GarageBuilder::BuildTurretUpgrades();
            GarageBuilder::BuildCardRow<ChassisType>(*tabs.pages[0], nullptr, catalogue, economy);
            GarageBuilder::BuildCardRow<BumperType>(*tabs.pages[1], nullptr, catalogue, economy);
            GarageBuilder::BuildCardRow<TireType>(*tabs.pages[2], nullptr, catalogue, economy);
            GarageBuilder::BuildCardRow<TurretType>(*menu.panels[2].content, nullptr, catalogue, economy);
            GarageBuilder::BuildBattlePanel(*menu.panels[1].content, nullptr);
            GarageBuilder::BuildShop(*canvas, nullptr);
            if (o.payout) File::WriteAllTextAtomic(PersistentFolder::Path() / "lastLevelResult.zemba", R"({"data":{"isSuccessful":true,"currencyGain":150}})");
            GarageBuilder::BuildPayoutPopup(canvas->transform(), {0, 0.6f, 0});
            if (o.popup == Popup::Settings) popup = MenuBuilder::BuildSettingsMenu().popup;
            if (o.popup == Popup::Pause) popup = MenuBuilder::BuildPauseOverlay().popup;
        } else {
            // No menu, but the panel switch the depth of field follows.
            GameObject::Create("MainCanvasSwitcher")->AddComponent<MainCanvasSwitcher>()->startingCanvas = o.panel;
        }
    }
    // Three seconds for the starting panel to come in and the blends to settle, drawn only at the end
    // (software GL is slow, and nothing needs drawing on the way).
    world.RunFrames(40, 0.075);
    if (popup) popup->Open();  // the pause overlay holds the game: the frame below is drawn paused
    world.AddSystem(renderer.get());
    renderer->RequestCapture();
    world.Frame(1.0 / 60.0);
    std::string error;
    const bool ok = renderer->WriteCapture(file.string(), error);
    if (ok) std::printf("%s\n", file.c_str());
    else std::fprintf(stderr, "zemba_menu_gallery: %s: %s\n", file.c_str(), error.c_str());
    world.RemoveSystem(renderer.get());
    RendererFeatures::Clear();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else {
            std::fprintf(stderr, "usage: zemba_menu_gallery [--out DIR]\n");
            return 2;
        }
    }
    PlatformSettings s;
    s.mode = PlatformMode::Offscreen;
    s.width = 1280;
    s.height = 960;
    std::string error;
    const std::unique_ptr<Platform> platform = Platform::CreateSdl(s, error);
    if (!platform) {
        std::fprintf(stderr, "zemba_menu_gallery: no GL context (%s)\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directories(out);
    std::string folder = (std::filesystem::temp_directory_path() / "zemba-menu-gallery-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    PersistentFolder::SetDataDir(folder);
    PreferenceStore::UseFolder(folder);
    bool ok = Shoot(out / "menu-portrait.png", 540, 960, {});
    ok = Shoot(out / "menu-portrait-turret.png", 540, 960, {true, true, MainCanvasType::Turret}) && ok;
    ok = Shoot(out / "menu-portrait-battle.png", 540, 960, {true, true, MainCanvasType::Battle}) && ok;
    ok = Shoot(out / "menu-portrait-payout.png", 540, 960, {true, true, MainCanvasType::Vehicle, Popup::None, true}) && ok;
    ok = Shoot(out / "menu-landscape.png", 1280, 720, {}) && ok;
    ok = Shoot(out / "dof-off.png", 960, 720, {false, false, MainCanvasType::Vehicle}) && ok;
    ok = Shoot(out / "dof-on.png", 960, 720, {false, true, MainCanvasType::Vehicle}) && ok;
    ok = Shoot(out / "settings-portrait.png", 540, 960, {true, true, MainCanvasType::Vehicle, Popup::Settings}) && ok;
    ok = Shoot(out / "pause-landscape.png", 1280, 720, {true, true, MainCanvasType::Battle, Popup::Pause}) && ok;
    PreferenceStore::CloseShared();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
