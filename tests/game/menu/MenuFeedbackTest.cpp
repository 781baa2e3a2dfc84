// Menu feedback: the affordability badge, the click sound, the mute switch, the battle music's hand-
// over, the depth of field following the garage camera, the layout refresher and the arrow ripple.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Volume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "game/framework/GameManager.h"
#include "game/garage/IAffordable.h"
#include "game/menu/ArrowAnimator.h"
#include "game/menu/BGMController.h"
#include "game/menu/ButtonSound.h"
#include "game/menu/CanvasSwitcher.h"
#include "game/menu/DOFAdjuster.h"
#include "game/menu/LayoutGroupUpdater.h"
#include "game/menu/MuteButtonController.h"
#include "game/menu/NotificationLabel.h"
#include "game/menu/PlayerSettings.h"

namespace zemba {
namespace {

// Checks the small reactions around the menu one at a time, each in a world holding just the
// objects it needs. Fakes stand in for shop cards and currency, and a test plays the player's part
// by invoking events, switching panels or moving the camera. Some reactions must show immediately
// after the event and others only after a set number of frames, so the exact frame counts are part
// of what is tested. Volumes, player settings and the time scale are reached through static calls,
// so the tests that change them set them back.
constexpr double DT = 1.0 / 60.0;

// A shop card whose price the test controls. Changing affordable tells nobody, so a test must also
// invoke StateChangedEvent, or the currency's event, before the badge can react.
class FakeBuyable final : public Component, public IAffordable {
public:
    bool affordable = false;
    bool CanAfford() const override { return affordable; }
};

// Stands for the currency: the badge only needs its delayed change event.
class FakeCurrency final : public Component {
public:
    // The badge receives this event together with the object that owns it, so either of the two
    // can be destroyed first.
    Event<FakeCurrency*> ResourceChangedDelayedEvent;
};

class BadgeTest : public ::testing::Test {
protected:
    // Makes a holder with the active cards first and the inactive ones after them, then a badge
    // watching that holder. MakeBadge(1, 2) gives an active card 0 and inactive cards 1 and 2.
    // Cards from later calls are appended to the same vector, so cards.back() belongs to the
    // newest badge.
    NotificationLabel* MakeBadge(int buyables, int inactive = 0) {
        CreationBatch batch;
        GameObject* holder = GameObject::Create("Cards");
        for (int i = 0; i < buyables + inactive; ++i) {
            GameObject* card = GameObject::Create("Card", &holder->transform());
            cards.push_back(card->AddComponent<FakeBuyable>());
            if (i >= buyables) card->SetActive(false);
        }
        GameObject* go = GameObject::Create("Badge");
        go->AddComponent<Image>()->SetColor(glm::vec4(0.0f));  // authored unlit
        auto* badge = go->AddComponent<NotificationLabel>();
        // Set while the batch is still open, so the badge already has its holder when it looks for
        // cards to watch.
        badge->affordableHolder = holder;
        return badge;
    }
    World world;
    std::vector<FakeBuyable*> cards;
};

TEST_F(BadgeTest, InvisibleUntilSomethingIsAffordableThenLitOnTheNextNotice) {
    NotificationLabel* badge = MakeBadge(3);
    FakeCurrency* money = GameObject::Create("Money")->AddComponent<FakeCurrency>();
    badge->RedrawOn(*money, money->ResourceChangedDelayedEvent);
    // The first redraw waits two frames, so after three it has happened and found nothing to show.
    world.RunFrames(3, DT);
    EXPECT_EQ(badge->GetComponent<Image>()->color(), glm::vec4(0.0f)) << "nothing affordable: fully transparent";

    cards[2]->affordable = true;  // earned enough, but the badge has not been told yet
    EXPECT_FALSE(badge->isLit());
    // The handler runs inside Invoke, so the badge is lit on the next line without a frame
    // passing.
    money->ResourceChangedDelayedEvent.Invoke(money);
    EXPECT_EQ(badge->GetComponent<Image>()->color(), glm::vec4(1.0f));

    cards[2]->affordable = false;  // bought: the button reports its state change
    cards[2]->StateChangedEvent.Invoke();
    EXPECT_FALSE(badge->isLit());
}

TEST_F(BadgeTest, ButtonsInactiveAtCreationAreNeverWatched) {
    NotificationLabel* badge = MakeBadge(1, 2);
    // Read straight after creation: the badge has picked its cards by then and left out the two
    // inactive ones.
    EXPECT_EQ(badge->watchedCount(), 1u);
    world.RunFrames(3, DT);
    cards[1]->gameObject().SetActive(true);
    cards[1]->affordable = true;
    cards[1]->StateChangedEvent.Invoke();
    EXPECT_FALSE(badge->isLit());
    // Goes further than an unlit badge: the late card has no listener at all, so the badge never
    // subscribed to it.
    EXPECT_FALSE(cards[1]->StateChangedEvent.HasListeners());
}

TEST_F(BadgeTest, ItPulsesBetweenThreeQuartersAndFiveQuartersOfItsSize) {
    NotificationLabel* badge = MakeBadge(1);
    cards[0]->affordable = true;
    world.RunFrames(2, DT);
    EXPECT_FALSE(badge->isLit()) << "the first redraw waits two frames";
    world.RunFrames(1, DT);
    EXPECT_TRUE(badge->isLit());
    // Both start outside the expected range, so the first sample replaces them. The 240 frames
    // cover four seconds, time for the pulse to reach both its extremes.
    float lo = 10.0f, hi = 0.0f;
    for (int i = 0; i < 240; ++i) {
        world.RunFrames(1, DT);
        const float s = badge->transform().localScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 0.75f, 0.01f);
    EXPECT_NEAR(hi, 1.25f, 0.01f);
}

// Destroys the two sides in both orders, first the badge before its event owners, then the owners
// before the badge. A handler left behind in either case would later be called on an object that
// is gone.
TEST_F(BadgeTest, WhicheverGoesFirstNoHandlerIsLeftBehind) {
    NotificationLabel* badge = MakeBadge(1);
    FakeCurrency* money = GameObject::Create("Money")->AddComponent<FakeCurrency>();
    badge->RedrawOn(*money, money->ResourceChangedDelayedEvent);
    Object::Destroy(&badge->gameObject());
    // Destruction is completed by running a frame, so the listeners are checked only after one.
    world.RunFrames(1, DT);
    EXPECT_FALSE(money->ResourceChangedDelayedEvent.HasListeners());
    EXPECT_FALSE(cards[0]->StateChangedEvent.HasListeners());

    NotificationLabel* second = MakeBadge(1);
    FakeCurrency* other = GameObject::Create("Money")->AddComponent<FakeCurrency>();
    second->RedrawOn(*other, other->ResourceChangedDelayedEvent);
    Object::Destroy(&other->gameObject());
    // The newest card is the only one the second badge watches. The first badge's card is still at
    // the front of the vector.
    Object::Destroy(&cards.back()->gameObject());
    world.RunFrames(1, DT);
    Object::Destroy(&second->gameObject());  // its owners are gone: nothing to remove, nothing touched
    world.RunFrames(1, DT);
}

class AudioFeedbackTest : public ::testing::Test {
protected:
    // Runs while the world is still alive, since members are destroyed after the destructor's
    // body, and leaves the sound on for the next test.
    ~AudioFeedbackTest() override { PlayerSettings::Set(PlayerSetting::Sound, true); }
    World world;
};

// The mute button is the player's sound switch: the sounds go, the music and the listener stay.
TEST_F(AudioFeedbackTest, TwoClicksOnTheMuteButtonRestoreFullVolumeWhateverItWas) {
    // Starts from full, partial and no volume. The button knows only on and off, so 0.4 goes to 0
    // and then to 1 and never returns to 0.4.
    for (float before : {1.0f, 0.4f, 0.0f}) {
        AudioMixer::SetVolume(AudioGroup::Sound, before);
        MuteButtonController* mute;
        Button* button;
        Image* icon;
        {
            CreationBatch batch;
            GameObject* go = GameObject::Create("Mute");
            button = go->AddComponent<Button>();
            icon = go->AddComponent<Image>();
            mute = go->AddComponent<MuteButtonController>();
            // These fields are filled in after AddComponent, which works because the batch holds
            // back the component's start-up until it closes. The right icon is therefore expected
            // without a frame.
            mute->onSprite = "on";
            mute->offSprite = "off";
            mute->image = icon;
            mute->button = button;
        }
        auto sound = [] { return AudioMixer::volume(AudioGroup::Sound); };
        EXPECT_EQ(icon->sprite(), before > 0.0f ? "on" : "off");
        button->onClick.Invoke();
        EXPECT_EQ(sound(), before > 0.0f ? 0.0f : 1.0f) << before;
        button->onClick.Invoke();
        EXPECT_EQ(sound(), before > 0.0f ? 1.0f : 0.0f) << before;
        button->onClick.Invoke();
        button->onClick.Invoke();
        EXPECT_EQ(sound(), before > 0.0f ? 1.0f : 0.0f);
        // Four clicks have been made by now. Starting from on, the sound is on again and two more
        // clicks keep it so. Starting from 0 it is off again, so a single click is enough. Both
        // paths end at full volume.
        if (before > 0.0f) {
            button->onClick.Invoke();
            button->onClick.Invoke();
        } else {
            button->onClick.Invoke();
        }
        EXPECT_EQ(sound(), 1.0f) << "from " << before;
        EXPECT_EQ(icon->sprite(), "on");
        // Muting through the sound group must leave the music group and the listener at full
        // volume.
        EXPECT_EQ(AudioMixer::volume(AudioGroup::Music), 1.0f);
        EXPECT_EQ(AudioListener::volume(), 1.0f);
    }
}

TEST_F(AudioFeedbackTest, AButtonClicksFromItsThirdFrameOnEachTimeFromTheStart) {
    AudioSource* source;
    Button* button;
    {
        CreationBatch batch;
        GameObject* go = GameObject::Create("Button");
        button = go->AddComponent<Button>();
        source = go->AddComponent<AudioSource>();
        source->clip = AudioClip::Get("click");
        // Set on purpose to the opposite of what is wanted, so the silence checked below has to
        // come from ButtonSound switching it off.
        source->playOnAwake = true;
        go->AddComponent<ButtonSound>();
    }
    world.RunFrames(1, DT);
    EXPECT_FALSE(source->isPlaying()) << "told not to play by itself";
    button->onClick.Invoke();
    EXPECT_FALSE(source->isPlaying()) << "too early: the scene's own set-up may be clicking";
    world.RunFrames(3, DT);
    button->onClick.Invoke();
    EXPECT_TRUE(source->isPlaying());
    // Pretends that the sound is well under way, so a click that merely let it play on would leave
    // the playhead at 100.
    source->playhead = 100.0;
    button->onClick.Invoke();
    EXPECT_EQ(source->playhead, 0.0) << "a second click starts it again";
}

TEST_F(AudioFeedbackTest, TheEndMusicCrossFadesInWhenTheLevelEndsEvenWithTimeFrozen) {
    GameManager* gm = GameObject::Create("GM")->AddComponent<GameManager>();
    AudioSource *battle, *end;
    {
        CreationBatch batch;
        battle = GameObject::Create("Battle")->AddComponent<AudioSource>();
        battle->playOnAwake = true;
        battle->clip = AudioClip::Get("music_battle");
        end = GameObject::Create("End")->AddComponent<AudioSource>();
        end->clip = AudioClip::Get("music_garage");
        auto* bgm = GameObject::Create("BGM")->AddComponent<BGMController>();
        bgm->battleBGM = battle;
        bgm->endBGM = end;
    }
    world.RunFrames(2, DT);
    gm->StartGame();
    EXPECT_FALSE(end->isPlaying());
    // With the scale at zero, scaled time does not advance, so the cross-fade can only progress on
    // unscaled time.
    Time::SetTimeScale(0.0f);  // a lost battle ends while time stands still
    gm->EndGame(false);
    EXPECT_TRUE(end->isPlaying());
    world.RunFrames(15, DT);
    EXPECT_NEAR(end->volume(), 0.5f, 0.05f) << "linear: half way at 0.25 s";
    EXPECT_NEAR(battle->volume(), 0.5f, 0.05f);
    // Together with the 15 frames before, 0.75 s have passed, beyond the 0.5 s fade, so the
    // volumes must rest at exactly 1 and 0.
    world.RunFrames(30, DT);
    EXPECT_EQ(end->volume(), 1.0f);
    EXPECT_EQ(battle->volume(), 0.0f);
    // The time scale is global, and left at zero it would freeze the tests that follow.
    Time::SetTimeScale(1.0f);
}

// A camera six units from a car at the origin, with a volume whose depth of field the adjuster
// drives. Tests move the camera or switch panels and read the result through dof, which points
// into the volume's own profile and so is valid only while that volume exists.
class DepthOfFieldFollowTest : public ::testing::Test {
protected:
    DepthOfFieldFollowTest() {
        CreationBatch batch;
        switcher = GameObject::Create("Switcher")->AddComponent<MainCanvasSwitcher>();
        cam = GameObject::Create("Cam");
        cam->transform().SetPosition({0, 0, -6});
        GameObject* car = GameObject::Create("Car");
        GameObject* go = GameObject::Create("DOF");
        dof = &go->AddComponent<Volume>()->profile.Add<DepthOfField>();
        dof->mode.Override(DepthOfFieldMode::Bokeh);
        // The adjuster is not given the depth of field. It sits on the same object as the volume
        // and is handed just the camera and the focus point.
        adjuster = go->AddComponent<DOFAdjuster>();
        adjuster->cam = &cam->transform();
        adjuster->focusPoint = &car->transform();
        adjuster->focalLength.smoothing = 3.0f;
        adjuster->focusDistance.smoothing = 8.0f;
    }
    World world;
    MainCanvasSwitcher* switcher = nullptr;
    GameObject* cam = nullptr;
    DepthOfField* dof = nullptr;
    DOFAdjuster* adjuster = nullptr;
};

TEST_F(DepthOfFieldFollowTest, TheLensStartsAtOneMillimetreAndBlendsToThePanelsLength) {
    // The two values start differently: the lens begins at 1 and has to blend, while the focus
    // takes the measured distance at once.
    world.RunFrames(1, DT);
    EXPECT_FLOAT_EQ(dof->focalLength.value, 1.0f);
    EXPECT_TRUE(dof->focalLength.overrideState);
    EXPECT_FLOAT_EQ(dof->focusDistance.value, 6.0f) << "focused on the car from the start";
    world.RunFrames(1, DT);  // the vehicle panel is shown
    world.RunFrames(1, DT);
    // Strictly between start and target, which rules out both a lens that has not moved and one
    // that jumped.
    EXPECT_GT(dof->focalLength.value, 1.0f);
    EXPECT_LT(dof->focalLength.value, 150.0f);
    world.RunFrames(300, DT);
    EXPECT_NEAR(dof->focalLength.value, 150.0f, 0.1f);
    switcher->SwitchCanvasTo(MainCanvasType::Turret);
    world.RunFrames(300, DT);
    EXPECT_NEAR(dof->focalLength.value, 300.0f, 0.1f);
    switcher->SwitchCanvasTo(MainCanvasType::Battle);
    world.RunFrames(300, DT);
    EXPECT_NEAR(dof->focalLength.value, 150.0f, 0.1f);
    EXPECT_NEAR(Volume::Resolve<DepthOfField>().focalLength.value, 150.0f, 0.1f) << "what the frame is drawn with";
}

TEST_F(DepthOfFieldFollowTest, TheFocusTrailsTheCameraAsItMoves) {
    world.RunFrames(2, DT);
    // Doubles the distance to the car from 6 to 12.
    cam->transform().SetPosition({0, 0, -12});
    world.RunFrames(1, DT);
    // The frame that sees the move only sets the new target. The blend towards it begins one frame
    // later, which the next check relies on.
    EXPECT_FLOAT_EQ(dof->focusDistance.value, 6.0f) << "the new distance is the target from this frame on";
    world.RunFrames(1, DT);
    EXPECT_GT(dof->focusDistance.value, 6.0f);
    EXPECT_LT(dof->focusDistance.value, 12.0f);
    world.RunFrames(120, DT);
    EXPECT_NEAR(dof->focusDistance.value, 12.0f, 1e-3f);
    Object::Destroy(cam);
    // The adjuster keeps running after its camera is gone, and must neither fail nor let the focus
    // drift from the last distance.
    world.RunFrames(5, DT);
    EXPECT_NEAR(dof->focusDistance.value, 12.0f, 1e-3f) << "a missing camera keeps the focus where it is";
}

TEST(LayoutRefresher, LeavesTheSpacingAsItWas) {
    World world;
    GameObject* row = GameObject::Create("Row");
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->SetSpacing(12.5f);
    row->AddComponent<LayoutGroupUpdater>();
    world.RunFrames(10, DT);
    // Compared exactly, so whatever the refresher does to the spacing in those ten frames must be
    // undone in full.
    EXPECT_EQ(group->spacing(), 12.5f);
}

TEST(ArrowRipple, EachArrowSwellsAndGlowsAQuarterSecondAfterTheOneBefore) {
    World world;
    std::vector<MeshRenderer*> arrows;
    {
        CreationBatch batch;
        GameObject* row = GameObject::Create("Arrows");
        // The arrows are children of the row in the order they are made, and the ripple runs in
        // that order.
        for (int i = 0; i < 3; ++i) arrows.push_back(GameObject::Create("Arrow", &row->transform())->AddComponent<MeshRenderer>());
        row->AddComponent<ArrowAnimator>();
    }
    // A pulse stays between 0 and 1, so -1 can mark an arrow whose property has not been set yet.
    auto pulse = [&](int i) { return arrows[static_cast<std::size_t>(i)]->propertyBlock().GetFloat("_pulse").value_or(-1.0f); };
    auto scale = [&](int i) { return arrows[static_cast<std::size_t>(i)]->transform().localScale().x; };
    world.RunFrames(15, DT);  // 0.25 s: the first is half way up, the second starts
    EXPECT_NEAR(pulse(0), 0.5f, 0.05f);
    // The size follows the pulse, from 0.6 at rest to 1 at the peak, so half way up it is 0.6 +
    // 0.4 * 0.5 = 0.8.
    EXPECT_NEAR(scale(0), 0.6f + 0.4f * pulse(0), 1e-4f);
    EXPECT_LT(pulse(1), 0.05f);
    EXPECT_EQ(pulse(2), -1.0f) << "not started yet";
    world.RunFrames(15, DT);  // 0.5 s: the first at its peak, the second half way
    EXPECT_NEAR(pulse(0), 1.0f, 0.01f);
    EXPECT_NEAR(scale(0), 1.0f, 1e-3f);
    // The second arrow started 0.25 s late, so it now stands where the first one stood at the
    // previous check.
    EXPECT_NEAR(pulse(1), 0.5f, 0.05f);
    EXPECT_EQ(arrows[0]->propertyBlock().GetColor("_pulseColor"), glm::vec4(1.0f));
    world.RunFrames(30, DT);  // 1 s: the first back down
    EXPECT_NEAR(pulse(0), 0.0f, 0.01f);
    EXPECT_NEAR(scale(0), 0.6f, 1e-3f);
}

}  // namespace
}  // namespace zemba
