// The battle's music: when the level ends the end-of-battle music starts and the two cross-fade over
// half a second (linear), the battle music to silence and the end music from silence to full. The
// fade runs on real time: a lost battle ends while time is frozen, and the music must not wait for it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace zemba {

class AudioSource;

class BGMController : public Component {
public:
    static constexpr float CROSSFADE_SECONDS = 0.5f;

    Ref<AudioSource> battleBGM, endBGM;  // authored

    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelEnded();
    Ref<Component> gameManager;
    ListenerId endedListener = 0;
};

}  // namespace zemba
