/*
 * Swaps the battle music for the end music when GameManager announces the level's end. Start
 * subscribes and OnDestroy unsubscribes from that same manager, kept in a Ref; if Start finds no
 * manager, the component stays idle.
 */
#include "game/menu/BGMController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
#include "game/framework/GameManager.h"

namespace zemba {

void BGMController::Start() {
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    gameManager = gm;
    endedListener = gm->LevelEndedEvent.Add([this] { OnLevelEnded(); });
}

void BGMController::OnLevelEnded() {
    TweenEngine& tweens = World::Current().tweens();
    // Either source may be unset; the other then fades by itself.
    if (AudioSource* end = endBGM.Get()) {
        end->Play();
        end->SetVolume(0.0f);
        tweens.To<float>(end, [end] { return end->volume(); }, [end](float v) { end->SetVolume(v); }, 1.0f, CROSSFADE_SECONDS)
            .SetEase(Ease::Linear)
            .SetUpdate(true);
    }
    if (AudioSource* battle = battleBGM.Get())
        tweens.To<float>(battle, [battle] { return battle->volume(); }, [battle](float v) { battle->SetVolume(v); }, 0.0f,
                         CROSSFADE_SECONDS)
            .SetEase(Ease::Linear)
            .SetUpdate(true);
}

void BGMController::OnDestroy() {
    // The cast relies on Start, which only ever stores a GameManager in this reference.
    if (auto* gm = static_cast<GameManager*>(gameManager.Get())) gm->LevelEndedEvent.Remove(endedListener);
}

}  // namespace zemba
