// A sound source on a scene object: one clip, a volume, a pitch (playback speed), a loop switch. Play()
// starts the clip from the beginning; Stop() silences it. A source with playOnAwake off (the game's
// default) stays silent until asked; the engine loops of the cars play continuously and are driven
// only by volume. Sources are not positional: the game has one listener and no panning. Each source
// belongs to a group (sound or music) whose volume the mixer applies, so the player can switch the
// music off and keep the sounds, or the other way round.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace zemba {

class AudioClip;

enum class AudioGroup { Sound = 0, Music = 1 };
inline constexpr int AUDIO_GROUP_COUNT = 2;

class AudioSource : public Clonable<AudioSource> {
public:
    std::shared_ptr<const AudioClip> clip;
    AudioGroup group = AudioGroup::Sound;
    bool loop = false;
    bool playOnAwake = false;
    float volume() const { return gain; }
    void SetVolume(float value);  // clamped to 0..1
    float pitch() const { return speed; }
    void SetPitch(float value);  // clamped to 0.05..4

    void Play();
    void Stop();
    bool isPlaying() const { return playing; }
    float time() const;  // seconds into the clip
    // Physics steps hand the body's velocity over; without Doppler it changes nothing.
    void SetVelocity(glm::vec3 velocity) { lastVelocity = velocity; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- the mixer's side ----
    double playhead = 0.0;  // in clip frames
    void Finish() { playing = false; }

private:
    float gain = 1.0f;
    float speed = 1.0f;
    bool playing = false;
    glm::vec3 lastVelocity{0.0f};
};

class AudioListener {
public:
    // The global volume every source is heard through: not stored, kept across scene loads.
    static float volume();
    static void SetVolume(float value);  // clamped to 0..1
};

}  // namespace zemba
