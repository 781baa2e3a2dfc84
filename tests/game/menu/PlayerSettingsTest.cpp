// The player's settings as a player meets them: a tap on a switch is heard (or felt) at once, the choice
// is on disk and back in the next run, every switch of a setting shows it, and what the store holds
// that the game never wrote falls back with a warning. Then the pause overlay: a tap on its button
// holds the game, the switches still answer taps, and "Resume" lets the game go on where it stood.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/menu/MenuBuilder.h"
#include "game/menu/MuteButtonController.h"
#include "game/menu/PlayerSettings.h"
#include "game/menu/SettingToggle.h"
#include "game/menu/SettingsPopup.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr double DT = 1.0 / 60.0;

class RecordingHaptics : public HapticsService {
public:
    void PlayImpact(HapticImpact impact) override { played.push_back(impact); }
    std::vector<HapticImpact> played;
};

// As a fresh process finds the engine: everything on.
void FreshEngine() {
    AudioMixer::SetVolume(AudioGroup::Sound, 1.0f);
    AudioMixer::SetVolume(AudioGroup::Music, 1.0f);
    Haptics::SetEnabled(true);
}

glm::vec2 Centre(const Component& c) {
    std::array<glm::vec2, 4> corners{};
    EXPECT_TRUE(c.GetComponent<RectTransform>()->GetScreenCorners(corners));
    return (corners[0] + corners[2]) * 0.5f;
}

// A player's data folder of its own; the engine as a fresh process finds it, before and after.
class PlayerSettingsTest : public ::testing::Test {
protected:
    PlayerSettingsTest() {
        FreshEngine();
        PreferenceStore::UseFolder(folder.path);
    }
    ~PlayerSettingsTest() override {
        Haptics::SetService(nullptr);
        Haptics::ResetCounts();
        PreferenceStore::UseFolder({});
        FreshEngine();
    }
    // One run of the game: a world, taps, and the settings card on a canvas.
    struct Run {
        World world;
        UiEventSystem* events = GameObject::Create("Events")->AddComponent<UiEventSystem>();
        SettingsPanel panel;
        Run() {
            Screen::SetSize(1080, 1920);
            CreationBatch batch;
            panel = MenuBuilder::BuildSettingsPanel(MenuBuilder::Canvas("Canvas", 0)->transform());
        }
        SettingToggle& Switch(PlayerSetting s) { return *panel.toggles[static_cast<std::size_t>(s)]; }
        void Tap(PlayerSetting s) {
            world.RunFrames(1, DT);  // laid out
            events->Click(Centre(Switch(s)));
        }
    };
    std::int32_t OnDisk(PlayerSetting s) const {
        return PreferenceStore(folder / PreferenceStore::FILE_NAME).GetInt(PlayerSettings::Key(s), -1);
    }
    static float MixedSample(AudioSource& sound, AudioSource& music) {
        sound.Play();
        music.Play();
        std::vector<float> out(8);
        AudioMixer::Mix(out);
        return out[0];
    }
    test::TempFolder folder;
};

TEST_F(PlayerSettingsTest, ATapIsHeardOrFeltAtOnceAndTheChoiceIsBackInTheNextRun) {
    RecordingHaptics phone;
    Haptics::SetService(&phone);
    {
        Run run;
        auto constant = std::make_shared<AudioClip>();
        constant->samples.assign(1000, 0.25f);
        AudioSource* sound = GameObject::Create("Shot")->AddComponent<AudioSource>();
        AudioSource* music = MenuBuilder::BuildGarageMusic(nullptr);
        for (AudioSource* s : {sound, music}) {
            s->clip = constant;
            s->SetVolume(1.0f);
            s->loop = true;
        }
        EXPECT_FLOAT_EQ(MixedSample(*sound, *music), 0.5f) << "a new player hears everything";

        run.Tap(PlayerSetting::Music);
        EXPECT_FLOAT_EQ(MixedSample(*sound, *music), 0.25f) << "the music went, the sound stayed";
        EXPECT_EQ(OnDisk(PlayerSetting::Music), 0) << "committed with the tap";
        run.Tap(PlayerSetting::Sound);
        EXPECT_FLOAT_EQ(MixedSample(*sound, *music), 0.0f);
        run.Tap(PlayerSetting::Sound);
        EXPECT_FLOAT_EQ(MixedSample(*sound, *music), 0.25f);
        EXPECT_EQ(OnDisk(PlayerSetting::Sound), 1);

        run.Tap(PlayerSetting::Haptics);
        Haptics::PlayImpact(HapticImpact::Heavy);
        EXPECT_TRUE(phone.played.empty()) << "no pulse reaches the phone";
        EXPECT_EQ(Haptics::SkippedCount(HapticImpact::Heavy), 1);
        EXPECT_EQ(run.Switch(PlayerSetting::Haptics).label->text(), "Off");
        EXPECT_EQ(run.Switch(PlayerSetting::Haptics).image->sprite(), "tab_off");
    }
    PreferenceStore::CloseShared();
    FreshEngine();  // the next run starts as a fresh process does
    {
        Run run;
        PlayerSettings::Load();
        EXPECT_EQ(AudioMixer::volume(AudioGroup::Music), 0.0f);
        EXPECT_EQ(AudioMixer::volume(AudioGroup::Sound), 1.0f);
        EXPECT_FALSE(Haptics::enabled());
        const std::array<const char*, 3> shown{"On", "Off", "Off"};
        for (PlayerSetting s : PLAYER_SETTINGS)
            EXPECT_EQ(run.Switch(s).label->text(), shown[static_cast<std::size_t>(s)]) << PlayerSettings::Label(s);
        run.Tap(PlayerSetting::Haptics);
        Haptics::PlayImpact(HapticImpact::Light);
        EXPECT_EQ(phone.played, std::vector<HapticImpact>{HapticImpact::Light});
    }
}

TEST_F(PlayerSettingsTest, EverySwitchOfASettingShowsAChangeWhereverItWasMade) {
    Run run;
    MuteButtonController* corner = nullptr;
    {
        CreationBatch batch;
        corner = MenuBuilder::BuildMuteButton(MenuBuilder::Canvas("Corner", 1)->transform());
    }
    run.Tap(PlayerSetting::Sound);
    EXPECT_EQ(corner->image->sprite(), "icon_sound_off");
    corner->button->onClick.Invoke();
    EXPECT_EQ(run.Switch(PlayerSetting::Sound).label->text(), "On");
    EXPECT_EQ(run.Switch(PlayerSetting::Music).label->text(), "On") << "the other settings are left alone";
}

TEST_F(PlayerSettingsTest, AStoredValueTheGameNeverWritesFallsBackWithAWarning) {
    struct Case {
        std::int32_t stored;
        bool on, warned;
    };
    for (const Case c : {Case{1, true, false}, Case{0, false, false}, Case{7, true, true}, Case{-1, false, true}}) {
        FreshEngine();
        World world;
        for (PlayerSetting s : PLAYER_SETTINGS) Prefs::SetInt(PlayerSettings::Key(s), c.stored);
        test::LogCapture log;
        PlayerSettings::Load();
        for (PlayerSetting s : PLAYER_SETTINGS) EXPECT_EQ(PlayerSettings::IsOn(s), c.on) << c.stored;
        EXPECT_EQ(log.Count(LogType::Warning), c.warned ? 3u : 0u) << c.stored;
        if (c.warned) {
            EXPECT_NE(log.Lines(LogType::Warning)[0].find("\"kx_soundOn\""), std::string::npos);
        }
    }
    FreshEngine();
    Prefs::DeleteAll();
    PlayerSettings::Load();
    for (PlayerSetting s : PLAYER_SETTINGS) EXPECT_TRUE(PlayerSettings::IsOn(s)) << "nothing stored: a new player";
}

// Counts physics steps: what the pause must stop.
class StepCounter : public Component {
public:
    void FixedUpdate() override { ++steps; }
    int steps = 0;
};

// Ends what it points at in its first frame.
class Leaver : public Component {
public:
    Ref<GameObject> target;
    void Update() override {
        if (GameObject* t = target.Get()) Object::Destroy(t);
    }
};

TEST_F(PlayerSettingsTest, ThePauseOverlayHoldsTheGameTakesTapsAndResumes) {
    World world;
    Screen::SetSize(1080, 1920);
    InputSystem input;
    world.AddSystem(&input);
    GameObject::Create("Events")->AddComponent<UiEventSystem>();
    StepCounter* game = GameObject::Create("Game")->AddComponent<StepCounter>();
    SettingsMenu overlay;
    {
        CreationBatch batch;
        overlay = MenuBuilder::BuildPauseOverlay();
    }
    auto tap = [&](const Component& target) {
        const glm::vec2 at = Centre(target);
        input.FingerDown(1, at);
        world.Frame(DT);
        input.FingerUp(1, at);
        world.Frame(DT);
    };
    world.RunFrames(10, DT);
    EXPECT_FALSE(overlay.popup->isOpen());

    tap(*overlay.openButton);
    EXPECT_TRUE(overlay.popup->isOpen());
    EXPECT_TRUE(world.isPaused(PauseSource::Player));
    EXPECT_FALSE(world.isApplicationPaused()) << "the application is still there";
    const int steps = game->steps;
    tap(*overlay.panel.toggles[static_cast<std::size_t>(PlayerSetting::Music)]);
    EXPECT_EQ(AudioMixer::volume(AudioGroup::Music), 0.0f) << "the switches answer while the game is held";
    world.RunFrames(30, DT);
    EXPECT_EQ(game->steps, steps);

    tap(*overlay.closeButton);
    EXPECT_FALSE(overlay.popup->isOpen());
    EXPECT_FALSE(world.isPaused());
    world.RunFrames(10, DT);
    EXPECT_GT(game->steps, steps);

    // A scene that ends in the very frame the player pauses (its load asked for earlier in that frame)
    // takes the overlay with it, and the next scene must not be held.
    const Ref<GameObject> canvas(overlay.canvas);
    const glm::vec2 at = Centre(*overlay.openButton);
    input.FingerDown(1, at);
    world.Frame(DT);
    GameObject::Create("Scene End")->AddComponent<Leaver>()->target = overlay.canvas;
    input.FingerUp(1, at);
    world.Frame(DT);
    EXPECT_FALSE(canvas) << "gone with the scene";
    EXPECT_FALSE(world.isPaused()) << "a popup that goes lets the game go on";
    world.RemoveSystem(&input);
}

}  // namespace
}  // namespace zemba
