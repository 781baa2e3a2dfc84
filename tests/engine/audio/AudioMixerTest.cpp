// The mixer: what a source contributes (clip times volume times its group's and the listener volume),
// looping versus one-shot clips, pitch as playback speed, sources that stay silent until asked, and
// silence that holds every source's place while the world is paused.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

// Feeds the mixer clips of one constant value, so a single output sample shows the total gain and
// a zero shows silence. Source builds a source in the fixture's world without starting it, and Mix
// renders a number of frames and returns them. Playheads move either by the frames mixed or,
// through Advance, by seconds passed. The volumes are static and shared by all sources, so the
// fixture puts them back to 1 around each test.
std::shared_ptr<const AudioClip> Constant(float value, int frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = "constant";
    c->samples.assign(static_cast<std::size_t>(frames), value);
    return c;
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest() { Reset(); }
    ~AudioMixerTest() override { Reset(); }
    // Run before and after each test: the listener and group volumes outlive the fixture's world,
    // and a value left over would scale the next test's samples.
    static void Reset() {
        AudioListener::SetVolume(1.0f);
        AudioMixer::SetVolume(AudioGroup::Sound, 1.0f);
        AudioMixer::SetVolume(AudioGroup::Music, 1.0f);
    }
    AudioSource* Source(std::shared_ptr<const AudioClip> clip, float volume, bool loop, AudioGroup group = AudioGroup::Sound) {
        auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->group = group;
        s->SetVolume(volume);
        s->loop = loop;
        return s;
    }
    std::vector<float> Mix(int frames) {
        // The output is interleaved stereo, two floats a frame, so frame f has its left sample at
        // index 2 * f.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        AudioMixer::Mix(out);
        return out;
    }
    World world;
};

TEST_F(AudioMixerTest, SourcesAreSilentUntilPlayed) {
    AudioSource* s = Source(Constant(0.5f, 100), 1.0f, false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Mix(10)[0], 0.0f);
}

TEST_F(AudioMixerTest, VolumesMultiplyAndSourcesAdd) {
    // a sound and a music source, each of a constant 0.4
    struct Case {
        float sound, music, soundGroup, musicGroup, listener, expected;
    };
    // Each source adds 0.4 * volume * group * listener. The second case gives 0.4 * 0.5 + 0.4 *
    // 0.5 = 0.4, the third (0.4 + 0.4) * 0.5 = 0.4.
    for (const Case c : {Case{1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.4f}, Case{0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.4f},
                         Case{1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.4f}, Case{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
                         Case{1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.4f}, Case{1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.4f},
                         Case{1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.4f}, Case{1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}}) {
        AudioSource* a = Source(Constant(0.4f, 1000), c.sound, true);
        AudioSource* b = Source(Constant(0.4f, 1000), c.music, true, AudioGroup::Music);
        a->Play();
        b->Play();
        AudioMixer::SetVolume(AudioGroup::Sound, c.soundGroup);
        AudioMixer::SetVolume(AudioGroup::Music, c.musicGroup);
        AudioListener::SetVolume(c.listener);
        std::vector<float> out = Mix(4);
        EXPECT_NEAR(out[0], c.expected, 1e-6) << c.sound << " " << c.music << " " << c.soundGroup << " " << c.musicGroup << " "
                                              << c.listener;
        EXPECT_EQ(out[0], out[1]) << "both channels";
        // The sources stay in the world after their case, so without the stops they would add to
        // the next case's sum.
        a->Stop();
        b->Stop();
    }
}

TEST_F(AudioMixerTest, APausedWorldIsSilentAndEverySourceGoesOnFromWhereItStopped) {
    AudioSource* s = Source(Constant(0.25f, 1000), 1.0f, false);
    s->Play();
    Mix(100);
    for (PauseSource source : {PauseSource::WindowFocus, PauseSource::Player}) {
        world.SetPaused(source, true);
        // 100 in the first round and 101 in the second, because each round mixes one frame after
        // it resumes.
        const double at = s->playhead;
        for (float v : Mix(200)) ASSERT_EQ(v, 0.0f);
        AudioMixer::Advance(0.5);  // the headless path: real time passes, the sound does not
        EXPECT_EQ(s->playhead, at);
        EXPECT_TRUE(s->isPlaying());
        world.SetPaused(source, false);
        EXPECT_FLOAT_EQ(Mix(1)[0], 0.25f);
        EXPECT_EQ(s->playhead, at + 1.0);
    }
}

TEST_F(AudioMixerTest, AOneShotClipEndsAndALoopingClipWrapsAround) {
    AudioSource* once = Source(Constant(0.25f, 10), 1.0f, false);
    once->Play();
    std::vector<float> out = Mix(20);
    // Frame 9 is the last of the ten-frame clip; frame 15 below lies past its end.
    EXPECT_FLOAT_EQ(out[2 * 9], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 15], 0.0f);
    EXPECT_FALSE(once->isPlaying());

    AudioSource* loop = Source(Constant(0.25f, 10), 1.0f, true);
    loop->Play();
    out = Mix(25);
    // Frame 24 falls in the third pass, at clip frame 4. The one-shot above has ended, so the loop
    // alone makes up the 0.25.
    EXPECT_FLOAT_EQ(out[2 * 24], 0.25f);
    EXPECT_TRUE(loop->isPlaying());
}

TEST_F(AudioMixerTest, PitchIsPlaybackSpeedAndTheOutputIsClipped) {
    AudioSource* s = Source(Constant(1.0f, 100), 1.0f, false);
    s->SetPitch(2.0f);
    s->Play();
    Mix(25);
    // 25 output frames at double speed use up 50 clip frames. time() is in seconds, so the sample
    // rate turns it back into frames.
    EXPECT_NEAR(s->time() * AudioClip::SAMPLE_RATE, 50.0, 1e-3);

    // The first source still has 50 of its 100 frames left, so the two add up to 2.0 before the
    // clip to 1.
    AudioSource* t = Source(Constant(1.0f, 100), 1.0f, true);
    t->Play();
    EXPECT_FLOAT_EQ(Mix(1)[0], 1.0f) << "two full-scale sources clip at 1";
}

TEST_F(AudioMixerTest, WithoutADeviceTheFrameTimeStillMovesThePlayheads) {
    // A tenth of the sample rate in frames is a clip of 0.1 s.
    AudioSource* s = Source(Constant(0.1f, AudioClip::SAMPLE_RATE / 10), 1.0f, false);
    s->Play();
    AudioMixer::Advance(0.05);
    EXPECT_TRUE(s->isPlaying());
    AudioMixer::Advance(0.06);
    EXPECT_FALSE(s->isPlaying()) << "a 0.1 s clip is over after 0.11 s";
}

TEST(AudioClips, TheGameSoundsAreMadeByNameAndAnUnknownNameGivesNone) {
    for (auto name : AudioClip::KnownNames()) {
        auto c = AudioClip::Get(name);
        ASSERT_TRUE(c) << name;
        EXPECT_GT(c->frameCount(), 0) << name;
        float peak = 0.0f;
        for (float v : c->samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << name << " is audible";
        // This compares pointers: a second call must hand out the same clip, not an equal copy.
        EXPECT_EQ(AudioClip::Get(name), c) << "made once";
    }
    EXPECT_EQ(AudioClip::Get("no such sound"), nullptr);
}

}  // namespace
}  // namespace zemba
