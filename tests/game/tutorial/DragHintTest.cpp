// The arena's drag hint: touches during the countdown leave it up; the first drag once the level has
// started hides it, and it stays hidden.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/framework/GameManager.h"
#include "game/tutorial/TutorialBuilder.h"
#include "game/tutorial/TutorialInfinityHand.h"
#include "tests/game/input/TouchFixture.h"

namespace zemba {
namespace {

class DragHintTest : public test::TouchFixture {
protected:
    DragHintTest() {
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        hint = TutorialBuilder::BuildArenaDragHint(canvas->transform());
        Frame();
    }
    void Drag(int finger) {
        input.FingerDown(finger, {540, 900});
        Frame();
        input.FingerMove(finger, {700, 900});
        Frame();
        input.FingerUp(finger, {700, 900});
        Frame();
    }
    bool HintShown() const { return hint->gameObject().activeInHierarchy(); }

    GameManager* game = nullptr;
    TutorialInfinityHand* hint = nullptr;
};

TEST_F(DragHintTest, StaysThroughTheCountdownAndGoesWithTheFirstDragOfTheBattle) {
    Drag(1);
    ASSERT_FALSE(continues.empty()) << "the drag reached the input manager";
    EXPECT_TRUE(HintShown()) << "a drag during the countdown";

    game->StartGame();
    Frame();
    EXPECT_TRUE(HintShown()) << "nothing dragged yet";
    Drag(2);
    EXPECT_FALSE(HintShown());

    game->EndGame(true);
    Drag(3);
    EXPECT_FALSE(HintShown());
}

}  // namespace
}  // namespace zemba
