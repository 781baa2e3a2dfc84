/*
 * Prepares what the first scene needs, in order: stored settings, random seed, platform services,
 * physics layers, car templates, renderer features and the scene table. It then turns the
 * requested scene into a build index for the caller to load, or returns -1 with an error.
 */
#include "app/GameScenes.h"

#include "app/DevScenes.h"

#include <charconv>
#include <chrono>

#include "engine/core/Content.h"
#include "engine/core/Scene.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/car/CarTemplates.h"
#include "game/scenes/ArenaScene.h"
#include "game/scenes/EntryScene.h"
#include "engine/tween/TweenEngine.h"
#include "game/scenes/GarageScene.h"
#include "game/rendering/CurvatureRendererFeature.h"
#include "game/rendering/DepthOfFieldRendererFeature.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFeature.h"
#include "engine/services/PlatformServices.h"
#include "game/menu/PlayerSettings.h"
#include "game/monetization/Analytics.h"

namespace zemba {

int SetUpGame(GameSetup& setup, const std::string& scene, std::string& error) {
    // Set before the settings load and before the folder's path is handed to the platform services
    // below.
    PersistentFolder::SetDataDir(setup.dataDir);
    PreferenceStore::UseFolder({});
    PlayerSettings::Load();
    // Written back to the setup so that RunGame can put the seed in a recording's header and give
    // it to the autopilot. The optional is tested, not the number, so a seed of 0 counts as given.
    setup.seedUsed = setup.seed ? *setup.seed
                                : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::InitState(setup.seedUsed);
    World::Current().tweens().SetShakeSeed(setup.seedUsed);

    PlatformServices::Install(World::Current(), PersistentFolder::Path());
    Analytics::ConnectLevelProgress();

    Physics::SetCollisionMatrix(CollisionMatrix::Load(Content::Path("data/physics_layers.json")));
    // Content names these templates: the cars, an arena's boost pads, a breakable's explosion.
    CarTemplates::Register();

    // The renderer's extensions, as a renderer asset would author them: the cavity pass after the sky,
    // depth of field (where a volume asks for it) after everything in the scene.
    RendererFeatures::Clear();
    CurvatureEffectConfiguration cavity;
    cavity.queue = RenderPassEvent::BeforeRenderingTransparents;
    // Setting the variable to any value, even an empty one, leaves the material null; the feature
    // is added either way.
    cavity.cavityMaterial = std::getenv("ZEMBA_NO_CAVITY") ? nullptr : Material::Find("Cavity Effect");
    RendererFeatures::Add(std::make_shared<CurvatureRendererFeature>(cavity));
    DepthOfFieldConfiguration dof;
    dof.material = Material::Find("Depth Of Field");
    RendererFeatures::Add(std::make_shared<DepthOfFieldRendererFeature>(dof));

    // RunGame treats index 2 and up as past the garage, so these two must keep 0 and 1.
    SceneManager::Register(0, "EntryScene", BuildEntryScene);
    SceneManager::Register(1, "Garage", BuildGarageScene);
    for (const ArenaSceneEntry& arena : ARENA_SCENES)
        SceneManager::Register(arena.buildIndex, arena.name, [arena] { BuildArenaScene(arena); });
    RegisterDevScenes(setup.car);

    if (scene.empty()) return 0;
    int index = -1;
    // A text that is a number in full is taken as an index, so "51" means the scene at 51.
    // Anything else, such as "tutorial-1", is looked up by name, and the check below covers both
    // ways.
    auto [ptr, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (ec != std::errc() || ptr != scene.data() + scene.size()) index = SceneManager::BuildIndexOf(scene);
    if (!SceneManager::IsRegistered(index)) {
        error = "unknown scene '" + scene + "'";
        return -1;
    }
    return index;
}

// RunGame also calls this when it gives up because the recording cannot be opened.
void ShutDownGame() { PreferenceStore::CloseShared(); }

}  // namespace zemba
