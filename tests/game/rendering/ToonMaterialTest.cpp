// Toon material overrides: the opaque/transparent variant switch with its queues, pulses on game time,
// fades that land on the opaque variant, the white texture for none, and the instance's ownership.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/framework/GameManager.h"
#include "game/rendering/ZembaMaterialOverrider.h"
#include "game/rendering/ZembaShaderExtensions.h"
#include "game/rendering/ZembaShaderUtilities.h"

namespace zemba {
namespace {

using K = ZembaShaderUtilities::ZembaToonKeywords;

// Checks what the overrider and the fade functions do to the material a renderer draws with.
// Renderers refer to materials by name, so Drawn looks the name up to tell whether a renderer
// still uses the shared material or has an instance of its own. The fixture sets up one piece that
// has an overrider, and PlainRenderer adds pieces without one. Pulses and fades move on as a test
// runs Frame, which makes their timing exact.
class ToonMaterialTest : public ::testing::Test {
protected:
    ToonMaterialTest() {
        shared = Material::Create("Test/Toon", ZembaShaderUtilities::opaqueShader());
        shared->SetColor(K::tint(), {0.2f, 0.4f, 0.6f, 1.0f});
        GameObject* go = GameObject::Create("Piece");
        renderer = go->AddComponent<MeshRenderer>();
        // Must be set before the overrider is added, because the overrider copies the material
        // named here into its own instance. The tint set above is expected in that copy.
        renderer->sharedMaterial = "Test/Toon";
        overrider = go->AddComponent<ZembaMaterialOverrider>();
    }
    // Runs before the members are destroyed, so the world and its renderers are still alive when
    // the shared material goes.
    ~ToonMaterialTest() override { Material::Destroy(shared); }
    void Frame(double dt = 0.02) { world.Frame(dt); }
    // A renderer that draws the shared material as it is, with no overrider of its own.
    MeshRenderer* PlainRenderer(std::string name) {
        MeshRenderer* r = GameObject::Create(std::move(name))->AddComponent<MeshRenderer>();
        r->sharedMaterial = "Test/Toon";
        return r;
    }
    // The material `r` draws with.
    static Material* Drawn(const MeshRenderer& r) { return Material::Find(r.sharedMaterial); }

    World world;
    Material* shared = nullptr;
    MeshRenderer* renderer = nullptr;
    ZembaMaterialOverrider* overrider = nullptr;
};

TEST_F(ToonMaterialTest, BothVariantsAreFoundByName) {
    ASSERT_NE(ZembaShaderUtilities::opaqueShader(), nullptr);
    ASSERT_NE(ZembaShaderUtilities::transparentShader(), nullptr);
    EXPECT_EQ(ZembaShaderUtilities::opaqueShader()->name, "Toon-v5");
    EXPECT_EQ(ZembaShaderUtilities::transparentShader()->name, "Toon-v5-Transparent");
    EXPECT_EQ(Shader::PropertyName(K::maskColor()), "_alphaOverride");
}

TEST_F(ToonMaterialTest, TheRendererDrawsItsOwnInstanceAndTheSharedMaterialIsUntouched) {
    Material* own = overrider->overriddenMaterial;
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(renderer->sharedMaterial, own->name);
    EXPECT_EQ(overrider->GetTint(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f)) << "a copy of the shared values";
    overrider->SetTint({1, 0, 0, 1});
    EXPECT_EQ(shared->GetColor(K::tint()), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    // Copied while the material exists; own must not be followed once its object has been
    // destroyed.
    const std::string name = own->name;
    // The object and its instance are looked for only after the frame below, which gives the
    // destruction its chance to be carried out.
    Object::Destroy(&overrider->gameObject());
    Frame();
    EXPECT_EQ(Material::Find("Test/Toon"), shared);
    // Echo is off just for the lookup that is meant to find nothing. The setting is static, so it
    // has to be turned on again or it would last into later tests.
    Debug::SetEchoToStderr(false);
    EXPECT_EQ(Material::Find(name), nullptr) << "the instance went with its owner";
    Debug::SetEchoToStderr(true);
}

TEST_F(ToonMaterialTest, AlphaBelowOneSwitchesToTheTransparentVariantAndOneSwitchesBack) {
    Material* m = overrider->overriddenMaterial;
    overrider->SetAlpha(0.5f);
    EXPECT_EQ(m->shader(), ZembaShaderUtilities::transparentShader());
    EXPECT_EQ(m->renderQueue(), 3000);
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 0.5f);
    // A second value below 1 only sets the alpha: a queue changed meanwhile stays.
    m->SetRenderQueue(3100);
    overrider->SetAlpha(0.25f);
    EXPECT_EQ(m->renderQueue(), 3100);
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 0.25f);
    overrider->SetAlpha(1.0f);
    EXPECT_EQ(m->shader(), ZembaShaderUtilities::opaqueShader());
    // The switch back sets the queue anew, so the 3100 put in by hand is gone.
    EXPECT_EQ(m->renderQueue(), 2450);
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 1.0f);
}

TEST_F(ToonMaterialTest, TriggerPulseAlternatesOnGameTimeAndRestartsWhenTriggeredAgain) {
    Frame();
    std::vector<float> seen;
    overrider->TriggerPulse(2, 0.1f);
    seen.push_back(overrider->GetPulse());
    for (int i = 0; i < 20; ++i) {
        Frame(0.02);
        // Five frames of 0.02 s make 0.1 s, so the samples fall at 0.1, 0.2, 0.3 and 0.4 s, after
        // the one taken at the trigger. The fifth value shows that the pulse stays off once both
        // rounds are over.
        if ((i + 1) % 5 == 0) seen.push_back(overrider->GetPulse());
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 1, 0, 0})) << "1, 0, 1, 0 at 0, 0.1, 0.2, 0.3 s";

    overrider->TriggerPulse(3, 0.1f);
    Frame(0.02);
    // Now 0.12 s have passed since the trigger, which is beyond the first 0.1 s, so the pulse is
    // in its off half.
    Frame(0.1);
    EXPECT_FLOAT_EQ(overrider->GetPulse(), 0.0f);
    overrider->TriggerPulse(1, 0.1f);  // midway: starts from the first pulse again
    EXPECT_FLOAT_EQ(overrider->GetPulse(), 1.0f);
    // A count of zero ends the pulse that is running and starts no new one.
    overrider->TriggerPulse(0, 0.1f);
    EXPECT_FALSE(Component::IsRoutineRunning(overrider->pulseRoutine));
}

TEST_F(ToonMaterialTest, AFadeToOneLandsOnTheOpaqueVariantAndCallsBackAFrameLater) {
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    overrider->SetAlpha(0.2f);
    int frame = 0;
    int landed = -1, called = -1, calls = 0;
    ZembaShaderExtensions::Fade(renderer, 1.0f, 0.5f, [&](MeshRenderer* r) {
        EXPECT_EQ(r, renderer);
        called = frame;
        ++calls;
    });
    Material* m = overrider->overriddenMaterial;
    EXPECT_EQ(m->shader(), ZembaShaderUtilities::transparentShader());
    // The counter goes up before the frame runs, so the callback records the number of the frame
    // it was called in. The limit of 100 frames, or 5 s for a fade of 0.5 s, ends the loop if the
    // callback never comes.
    while (called < 0 && frame < 100) {
        ++frame;
        Frame(0.05);
        // Notes only the first frame on the opaque variant, and the alpha must already be 1 in
        // that same frame.
        if (landed < 0 && m->shader() == ZembaShaderUtilities::opaqueShader()) {
            landed = frame;
            EXPECT_FLOAT_EQ(overrider->GetAlpha(), 1.0f);
        }
    }
    ASSERT_GT(landed, 0);
    // At 0.05 s a frame, 0.5 s takes ten frames, so landing in frame 9 (0.45 s) would fail. The
    // small allowance absorbs rounding in the product.
    EXPECT_GE(landed * 0.05f, 0.5f - 1e-4f) << "not before its duration";
    EXPECT_EQ(called, landed + 1) << "the callback runs the frame after the fade lands";
    // One more frame, to show that the callback is not repeated.
    Frame(0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 1.0f);
    EXPECT_EQ(m->shader(), ZembaShaderUtilities::opaqueShader());
}

// Two renderers share one material and only one fades: the other must not turn transparent.
TEST_F(ToonMaterialTest, AFadeWithoutAnOverriderChangesOnlyThatRenderersOwnInstance) {
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    MeshRenderer* faded = PlainRenderer("Faded");
    MeshRenderer* other = PlainRenderer("Other");
    // Read before the fade, to be compared with the shared material afterwards.
    const float sharedAlpha = shared->GetFloat(K::alpha());
    int called = 0;
    ZembaShaderExtensions::Fade(faded, 0.25f, 0.2f, [&](MeshRenderer*) { ++called; });
    for (int i = 0; i < 20 && called == 0; ++i) Frame(0.05);
    ASSERT_EQ(called, 1);

    // Looked up by the renderer's present name, which the fade has changed from the shared
    // material to a copy.
    Material* own = Drawn(*faded);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_FLOAT_EQ(own->GetFloat(K::alpha()), 0.25f);
    EXPECT_EQ(own->shader(), ZembaShaderUtilities::transparentShader());
    EXPECT_EQ(own->GetColor(K::tint()), shared->GetColor(K::tint())) << "a copy of the shared values";
    EXPECT_EQ(Drawn(*other), shared);
    EXPECT_EQ(shared->shader(), ZembaShaderUtilities::opaqueShader());
    EXPECT_FLOAT_EQ(shared->GetFloat(K::alpha()), sharedAlpha);

    // Fading again keeps to the same instance.
    ZembaShaderExtensions::Fade(faded, 1.0f, 0.0f);
    // The fade lasts no time and has no callback to wait for, so a few frames are run to let it
    // finish.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Drawn(*faded), own);
    EXPECT_FLOAT_EQ(own->GetFloat(K::alpha()), 1.0f);
    EXPECT_EQ(own->shader(), ZembaShaderUtilities::opaqueShader());
}

// The alpha falls to 0 over the duration, the object goes one frame after it lands, and its material
// instance goes with it; the shared material and its other users are untouched. With and without an
// overrider of its own.
TEST_F(ToonMaterialTest, FadeOutAndDestroyTakesTheObjectAndItsInstanceAfterTheFade) {
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    MeshRenderer* other = PlainRenderer("Other");
    Frame(0.05);  // the fade's first step, taken at once, counts the frame time in progress
    // The plain piece goes first and the fixture's own piece second. Each round destroys its
    // piece, so neither could serve twice.
    for (bool hasOverrider : {false, true}) {
        SCOPED_TRACE(hasOverrider ? "with an overrider" : "without an overrider");
        MeshRenderer* faded = hasOverrider ? renderer : PlainRenderer("Faded");
        const std::size_t materialsBefore = Material::RegisteredCount();
        // Turns false once the object is destroyed, which is what ends the loop below.
        Ref<GameObject> object = &faded->gameObject();
        ZembaShaderExtensions::FadeOutAndDestroy(faded, 0.2f);
        Material* own = Drawn(*faded);
        ASSERT_NE(own, shared);
        const std::size_t materialsDuring = Material::RegisteredCount();
        // An overrider made its instance in the constructor, so it is already in the first count.
        // Without one, the fade itself has to add the instance.
        EXPECT_EQ(materialsDuring, materialsBefore + (hasOverrider ? 0 : 1));

        std::vector<float> alphas;
        while (object && alphas.size() < 20) {
            // Read before the frame, while the loop condition has just shown the object alive; the
            // instance goes with it. Each 0.05 s is a quarter of the 0.2 s fade, so the alpha
            // falls by 0.25 a frame.
            alphas.push_back(own->GetFloat(K::alpha()));
            Frame(0.05);
        }
        EXPECT_FALSE(object) << "destroyed";
        // 1, 0.75, 0.5, 0.25 while fading; 0 once landed, for the one frame before the object goes.
        EXPECT_EQ(alphas, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
        // Compared with the count during the fade, not the one before it, so exactly one material
        // must go in both rounds.
        EXPECT_EQ(Material::RegisteredCount(), materialsDuring - 1) << "the instance went with the object";
        EXPECT_EQ(Drawn(*other), shared);
        EXPECT_EQ(shared->shader(), ZembaShaderUtilities::opaqueShader());
        EXPECT_FLOAT_EQ(shared->GetFloat(K::alpha()), 1.0f);
    }
}

TEST_F(ToonMaterialTest, OutlineValuesGoThroughTheRenderersPropertyBlock) {
    overrider->SetOutlineThickness(3.0f);
    overrider->SetOutlineColor({1, 0, 1, 1});
    // The fallback of -1 makes a value that was never set fail the check.
    EXPECT_EQ(renderer->propertyBlock().GetFloat("_outlineThickness").value_or(-1.0f), 3.0f);
    EXPECT_EQ(renderer->propertyBlock().GetColor("_outlineColor").value_or(glm::vec4(0.0f)), glm::vec4(1, 0, 1, 1));
    // The value must not be written to the material as well.
    EXPECT_FALSE(overrider->overriddenMaterial->HasValue(ZembaShaderUtilities::ZembaPassKeywords::outlineThickness()));
}

TEST_F(ToonMaterialTest, NoTextureMeansThePlainWhiteOne) {
    overrider->SetTexture(nullptr);
    EXPECT_EQ(overrider->GetTexture(), Texture::White());
}

}  // namespace
}  // namespace zemba
