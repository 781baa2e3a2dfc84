/*
 * Checks how an object's key is made: ten random letters, with an optional prefix put in front
 * when the key is read. The prefix cases share one body and one fixed identifier, so the results
 * differ only in the prefix and its underscore. The generator check gives two streams the same
 * seed, which makes a repeat certain unless taken identifiers are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/random/Random.h"
#include "game/framework/PersistentIdentifier.h"

namespace zemba {
namespace {

struct PrefixCase {
    PersistentIdentifier::PrependType type;
    std::string expected;
};

class PersistentIdentifierKey : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PersistentIdentifierKey, PutsThePrefixInFront) {
    World world;
    SceneManager::Register(1, "Garage", [] {});
    // The scene has to be loaded before the key is read, because the SceneName case takes "Garage"
    // from it.
    world.LoadFirstScene(1);
    auto* id = GameObject::Create("Button")->AddComponent<PersistentIdentifier>();
    id->identifier = "qwertyuiop";
    id->prependType = GetParam().type;
    EXPECT_EQ(id->GetIdentifier(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Types, PersistentIdentifierKey,
                         ::testing::Values(PrefixCase{PersistentIdentifier::PrependType::None, "qwertyuiop"},
                                           PrefixCase{PersistentIdentifier::PrependType::CumulativeStageCount, "0_qwertyuiop"},
                                           PrefixCase{PersistentIdentifier::PrependType::SceneName, "Garage_qwertyuiop"}));

TEST(PersistentIdentifier, GeneratesTenLettersNotAlreadyTaken) {
    RandomStream a(5), b(5);
    std::string first = PersistentIdentifier::GenerateUnique({}, PersistentIdentifier::PrependType::None, a);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    // The same stream with the first draw taken must move on to a different identifier.
    std::string second = PersistentIdentifier::GenerateUnique({first}, PersistentIdentifier::PrependType::None, b);
    EXPECT_NE(second, first);
}

}  // namespace
}  // namespace zemba
