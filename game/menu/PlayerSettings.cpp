/*
 * Maps each setting to a preference key and to a live switch in the engine. Load copies the store
 * into the engine, Set writes both, and IsOn asks the engine alone, so no third copy exists that
 * could drift. Both writers end by raising the shared ChangedEvent, from which listeners learn
 * what to redraw.
 */
#include "game/menu/PlayerSettings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/haptics/Haptics.h"
#include "engine/storage/PreferenceStore.h"
#include "game/garage/StoredValues.h"

namespace zemba {

std::string_view PlayerSettings::Key(PlayerSetting setting) {
    switch (setting) {
        case PlayerSetting::Sound: return SOUND_KEY;
        case PlayerSetting::Music: return MUSIC_KEY;
        case PlayerSetting::Haptics: return HAPTICS_KEY;
    }
    return SOUND_KEY;
}

std::string_view PlayerSettings::Label(PlayerSetting setting) {
    switch (setting) {
        case PlayerSetting::Sound: return "Sound";
        case PlayerSetting::Music: return "Music";
        case PlayerSetting::Haptics: return "Vibration";
    }
    return "";
}

void PlayerSettings::Load() {
    // An absent key reads as 1, and the range 0 to 1 bounds what is accepted.
    for (PlayerSetting setting : PLAYER_SETTINGS) Apply(setting, StoredValues::ReadInt(Key(setting), 1, 0, 1) == 1);
    // A second loop, so that a listener called for the first setting already finds the others
    // applied.
    for (PlayerSetting setting : PLAYER_SETTINGS) ChangedEvent().Invoke(setting);
}

bool PlayerSettings::IsOn(PlayerSetting setting) {
    switch (setting) {
        // Partial volume is on too: at 0.3 a Toggle sets 0, and the next one sets 1.
        case PlayerSetting::Sound: return AudioMixer::volume(AudioGroup::Sound) > 0.0f;
        case PlayerSetting::Music: return AudioMixer::volume(AudioGroup::Music) > 0.0f;
        case PlayerSetting::Haptics: return Haptics::enabled();
    }
    return true;
}

void PlayerSettings::Set(PlayerSetting setting, bool on) {
    Apply(setting, on);
    Prefs::SetInt(Key(setting), on ? 1 : 0);
    Prefs::Save();
    // Raised last, so a listener that calls IsOn or reads the store sees the new value.
    ChangedEvent().Invoke(setting);
}

void PlayerSettings::Apply(PlayerSetting setting, bool on) {
    switch (setting) {
        case PlayerSetting::Sound: AudioMixer::SetVolume(AudioGroup::Sound, on ? 1.0f : 0.0f); break;
        case PlayerSetting::Music: AudioMixer::SetVolume(AudioGroup::Music, on ? 1.0f : 0.0f); break;
        case PlayerSetting::Haptics: Haptics::SetEnabled(on); break;
    }
}

Event<PlayerSetting>& PlayerSettings::ChangedEvent() {
    // Built on the first call and then shared, so listeners can subscribe before Load has run.
    static Event<PlayerSetting> changed;
    return changed;
}

}  // namespace zemba
