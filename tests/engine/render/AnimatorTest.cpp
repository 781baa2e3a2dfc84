// Animation controllers as the joystick and the movement animator use them: float parameters by name,
// an idle clip that runs only while the component is enabled.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace zemba {
namespace {

// World is a member, so it already exists when the constructor body creates the "Knob" object.
// Each test gets a fresh animator with "Motion" as its one float parameter.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        // Debug is reached through static calls, so clearing it here starts the warning counts
        // below at zero.
        Debug::SetEchoToStderr(false);
        Debug::Clear();
        animator = GameObject::Create("Knob")->AddComponent<Animator>("JoystickIdle");
        animator->AddFloatParameter("Motion");
    }
    ~AnimatorTest() override { Debug::SetEchoToStderr(true); }
    World world;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, FloatParametersReadBackWhatWasSet) {
    EXPECT_FLOAT_EQ(animator->GetFloat("Motion"), 0.0f);
    animator->SetFloat("Motion", 0.75f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Motion"), 0.75f);
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u);
}

// Six sets and one read of an undeclared name give one warning in total, and setting a name does
// not declare it.
TEST_F(AnimatorTest, UnknownParameterWarnsOnceAndReadsZero) {
    animator->SetFloat("Speed", 3.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
    for (int i = 0; i < 5; ++i) animator->SetFloat("Speed", 1.0f);
    EXPECT_EQ(Debug::Count(LogType::Warning), 1u);
    EXPECT_FALSE(animator->HasParameter("Speed"));
}

TEST_F(AnimatorTest, IdleClipPlaysOnlyWhileEnabled) {
    EXPECT_EQ(animator->clipName(), "JoystickIdle");
    // Four frames of 0.125 s add up to exactly 0.5 s, and the same four frames after disabling add
    // nothing.
    world.RunFrames(4, 0.125);
    EXPECT_FLOAT_EQ(animator->playbackTime(), 0.5f);
    animator->SetEnabled(false);
    world.RunFrames(4, 0.125);
    EXPECT_FLOAT_EQ(animator->playbackTime(), 0.5f);
    EXPECT_FALSE(animator->enabled());
}

}  // namespace
}  // namespace zemba
