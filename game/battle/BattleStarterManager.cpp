/*
 * Runs the opening countdown as one routine on game-time waits. Awake parks the slides beyond the
 * screen's edges, Initialize launches the routine, and the routine starts each tween without
 * waiting for it to finish. The level therefore starts in the same step that launches the go
 * image's flash, which plays on over the running battle.
 */
#include "game/battle/BattleStarterManager.h"

#include "engine/core/Application.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/BattleTweens.h"
#include "game/framework/GameManager.h"

namespace zemba {

namespace tw = battle_tweens;

std::array<Ref<Image>, 3> BattleStarterManager::SlideImages() const { return {oneImage, twoImage, threeImage}; }

void BattleStarterManager::Awake() {
    MonoSingleton::Awake();
    // Screen pixels: under a screen-space canvas an element's world x is its pixel column.
    const auto placeX = [](Image* image, float x) {
        if (!image) return;
        Transform& t = image->transform();
        const glm::vec3 p = t.position();
        t.SetPosition({x, p.y, p.z});
    };
    if (Image* one = oneImage.Get()) placeX(one, -one->rectTransform().width());
    if (Image* two = twoImage.Get()) placeX(two, static_cast<float>(Screen::width()) + two->rectTransform().width());
    if (Image* three = threeImage.Get()) placeX(three, -three->rectTransform().width());
    if (Image* go = goImage.Get()) {
        go->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        tw::SetWholeAlpha(*go, 0.0f);
    }
}

void BattleStarterManager::Initialize() {
    // A call during a countdown is ignored, so two routines never move the same images or start
    // the level twice.
    if (IsCountingDown()) return;
    countdown = StartRoutine(BattleStartRoutine());
}

bool BattleStarterManager::IsCountingDown() const { return IsRoutineRunning(countdown); }

Routine BattleStarterManager::BattleStartRoutine() {
    co_await WaitForSeconds{FIRST_IMAGE_DELAY};
    for (const Ref<Image>& slide : SlideImages()) {
        if (Image* image = slide.Get()) {
            Transform& t = image->transform();
            const glm::vec3 p = t.position();
            tw::Move(t, {static_cast<float>(Screen::width()) * 0.5f, p.y, p.z}, SLIDE_DURATION);
            tw::Scale(t, 1.0f, SLIDE_DURATION).From(glm::vec3(SLIDE_START_SCALE));
        }
        // The wait stands outside the null check, so a missing image still takes its 0.75 s and
        // the level start stays at 0.5 + 3 x 0.75 = 2.75 s.
        co_await WaitForSeconds{IMAGE_HOLD};
    }
    for (const Ref<Image>& slide : SlideImages())
        if (Image* image = slide.Get()) tw::Scale(image->transform(), 0.0f, SLIDE_DURATION);
    if (Image* go = goImage.Get()) {
        tw::FadeWhole(*go, 1.0f, GO_FADE_IN);
        tw::Scale(go->transform(), 1.0f, GO_GROW).From(glm::vec3(GO_START_SCALE));
        // Delayed to 1 s, well after the fade-in ends at 0.25 s, so the two fades never write the
        // alpha at the same time.
        tw::FadeWhole(*go, 0.0f, GO_FADE_OUT).SetDelay(GO_FADE_OUT_DELAY);
    }
    if (GameManager* game = GameManager::instance()) game->StartGame();
}

}  // namespace zemba
