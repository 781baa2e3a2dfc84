// The player's settings: sound, music and vibration, each on or off. While the game runs they live in
// the engine, so every sound and pulse obeys a change at once: the mixer's sound and music volumes
// (music is what the menu's music builders make; everything else is sound) and the haptics switch.
// Between runs they live in the preference store under SOUND_KEY, MUSIC_KEY and HAPTICS_KEY, 1 on and
// 0 off; an absent key is on, so a new player hears and feels everything. A change is committed at
// once. The game applies the stored settings with Load() as it starts, before the first sound.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/Event.h"

namespace zemba {

enum class PlayerSetting { Sound = 0, Music = 1, Haptics = 2 };

inline constexpr std::array<PlayerSetting, 3> PLAYER_SETTINGS{PlayerSetting::Sound, PlayerSetting::Music,
                                                              PlayerSetting::Haptics};

class PlayerSettings {
public:
    static constexpr std::string_view SOUND_KEY = "kx_soundOn";
    static constexpr std::string_view MUSIC_KEY = "kx_musicOn";
    static constexpr std::string_view HAPTICS_KEY = "kx_hapticsOn";

    static std::string_view Key(PlayerSetting setting);
    static std::string_view Label(PlayerSetting setting);  // "Sound", "Music", "Vibration"

    // Applies what the store holds. A value other than 0 or 1 is taken as the nearer of the two, with
    // a warning naming the key.
    static void Load();
    // As the engine applies it now: sound or music heard at all, pulses sent.
    static bool IsOn(PlayerSetting setting);
    // Applies, stores and commits; then ChangedEvent.
    static void Set(PlayerSetting setting, bool on);
    static void Toggle(PlayerSetting setting) { Set(setting, !IsOn(setting)); }

    // Raised for each setting Set or Load applied, so every switch that shows it redraws.
    static Event<PlayerSetting>& ChangedEvent();

private:
    static void Apply(PlayerSetting setting, bool on);
};

}  // namespace zemba
