// The ambiance values every material reads: linear colours where the shaders mix in linear space,
// the horizon shift negated, and values that outlive the scene that published them.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Shader.h"
#include "game/rendering/AmbianceManager.h"

namespace zemba {
namespace {

TEST(Ambiance, PublishesOnCreationWithTheDocumentedConversions) {
    Shader::ClearGlobals();
    {
        World world;
        CreationBatch batch;
        auto* a = GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
        a->horizonShift = 0.3f;
        a->horizonColor = {0.5f, 0.5f, 0.5f, 0.7f};
        a->shadowColor = {0.5f, 0.5f, 0.5f, 0.7f};
        a->linearFogStart = 40.0f;
        a->verticalFogStart = -1.0f;
    }
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_zembaAmbiance_horizonShift"), -0.3f);
    const glm::vec4 h = Shader::GetGlobalColor("_zembaAmbiance_horizonColor");
    EXPECT_NEAR(h.r, 0.214f, 5e-4);
    EXPECT_NEAR(h.g, 0.214f, 5e-4);
    EXPECT_NEAR(h.b, 0.214f, 5e-4);
    EXPECT_FLOAT_EQ(h.a, 0.7f);
    EXPECT_EQ(Shader::GetGlobalColor("_zembaAmbiance_shadowColor"), glm::vec4(0.5f, 0.5f, 0.5f, 0.7f)) << "not converted";
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_zembaAmbiance_linearFogStart"), 40.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_zembaAmbiance_verticalFogStartHeight"), -1.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_zembaAmbiance_linearFogDepth"), 100.0f) << "default";
    // The world (and its scene) are gone; the values stay until someone publishes again.
    World next;
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_zembaAmbiance_horizonShift"), -0.3f);
}

TEST(Ambiance, ApplyParamsRepublishesAChangedShadeColour) {
    World world;
    auto* a = GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    a->shadeColor = {0.1f, 0.2f, 0.3f, 1.0f};
    EXPECT_NE(Shader::GetGlobalColor("_zembaAmbiance_shadeColor"), a->shadeColor);
    a->ApplyParams();
    EXPECT_EQ(Shader::GetGlobalColor("_zembaAmbiance_shadeColor"), a->shadeColor);
}

// Only the kept-alive managers skip their set-up when stray; a second ambiance still publishes its
// values before its object goes.
TEST(Ambiance, AStrayCopyPublishesItsValuesBeforeItGoes) {
    World world;
    auto* first = GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    Ref<GameObject> copy(GameObject::Create("Ambiance (copy)"));
    {
        CreationBatch batch;
        copy->AddComponent<AmbianceManager>()->shadowColor = {0.9f, 0.1f, 0.1f, 1.0f};
    }
    EXPECT_EQ(Shader::GetGlobalColor("_zembaAmbiance_shadowColor"), glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
    world.Frame(0.02);
    EXPECT_FALSE(copy);
    EXPECT_EQ(AmbianceManager::instance(), first);
}

}  // namespace
}  // namespace zemba
