/*
 * Keeps one clamped integer count in memory and makes the label, the preference store and the
 * listeners follow it. After Awake has built the key and loaded the count, every change goes
 * through Change, which sets two flags: needsSave, which Update turns into a throttled write, and
 * needsCommit, which Commit clears. Gains that fly to the counter call Change at the landing,
 * while spends call it before the takeoff. The flights are chains of tweens or a routine, and they
 * test their Ref handles again at the later steps, because the controller, the copy or the target
 * may be gone by then.
 */
#include "game/garage/ResourceController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CameraManager.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/StoredValues.h"

namespace zemba {
namespace {

// Held in 64 bits so that Change can compare it with sums that no longer fit an int.
constexpr std::int64_t MAX_COUNT = std::numeric_limits<int>::max();
constexpr glm::vec4 WHITE{1.0f};

TweenEngine& Tweens() { return World::Current().tweens(); }

// Uniform scale of a transform, as the tweens below animate it.
TweenHandle TweenScale(Transform& t, float to, float duration) {
    // The transform's address is the tween's target, the key by which KillTarget finds a running
    // pulse. The getter reads x alone while the setter writes all three axes.
    Transform* target = &t;
    return Tweens().To<float>(
        target, [target] { return target->localScale().x; }, [target](float s) { target->SetLocalScale(glm::vec3(s)); }, to,
        duration);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] building and lifecycle

ResourceController* ResourceController::Build(Transform& parent, const RectLayout& layout, int startingCount,
                                              ResourceType type) {
    CreationBatch batch;  // the fields below are set before the controller's creation step reads them
    GameObject* counter = UiBuilder::Rect(std::string(ResourceTypeName(type)) + "Counter", parent, layout);
    const float height = layout.sizeDelta.y;
    Image* icon = UiBuilder::Panel("Icon", counter->transform(), {{0.0f, 0.5f}, {0.0f, 0.5f}, {height, height}, {height * 0.5f, 0}},
                                   WHITE, "coin");
    // Copies made by CloneResourceIcon inherit this, so flying coins do not catch taps meant for
    // the buttons under them.
    icon->SetRaycastTarget(false);
    // A child of the icon, so that cloning the icon brings the label along and CloneResourceIcon
    // can write the amount on it.
    RichTextLabel* amount = UiBuilder::Label("Amount", icon->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {height * 3, height}, {0, height * 0.5f}},
                                             "", height * 0.6f);
    amount->SetRaycastTarget(false);
    RichTextLabel* count = UiBuilder::Label("Count", counter->transform(), {{0.0f, 0.0f}, {1.0f, 1.0f}, {-height * 1.2f, 0}, {height * 0.6f, 0}},
                                            "", height * 0.8f);
    count->alignment = TextAnchor::MiddleLeft;
    count->SetRaycastTarget(false);
    ResourceController* controller = counter->AddComponent<ResourceController>();
    controller->startingCount = startingCount;
    controller->resourceType = type;
    controller->resourceIcon = &RectTransform::Require(icon->gameObject());
    controller->resourceCountText = count;
    return controller;
}

// The order matters: the key comes first because the store is read and written under it, then the
// count, then the label that shows it.
void ResourceController::Awake() {
    saveName = "n_" + std::string(ResourceTypeName(resourceType)) + "_count";
    if (RectTransform* icon = resourceIcon.Get()) {
        if (const Image* image = icon->GetComponent<Image>()) iconSprite = image->sprite();
        // The icon's own label stays empty; its copies show the amount they carry.
        if (RichTextLabel* amount = icon->GetComponentInChildren<RichTextLabel>(true)) amount->SetText("");
    }
    const bool stored = Prefs::HasKey(saveName);
    // The fallback is raised to at least 0, so an authored startingCount of -5 is offered as 0.
    resourceCount = StoredValues::ReadInt(saveName, std::max(0, startingCount), 0, std::numeric_limits<int>::max());
    // A new player's starting count is on disk from the first run on (and a corrected one replaces the bad value).
    if (!stored || Prefs::GetInt(saveName, -1) != resourceCount) Commit();
    // Set here rather than through Change, so loading raises no ResourceChangedEvent; a listener
    // that needs the first value reads GetResource.
    if (RichTextLabel* label = resourceCountText.Get()) label->SetText(FormatInt(resourceCount));
    pauseListener = World::Current().ApplicationPauseEvent.Add(this, &ResourceController::OnApplicationPause);
}

// The timestamp holds the next allowed time, not the last write. A write at 10.0 sets it to 10.2;
// changes at 10.05 and 10.15 only set needsSave, and the first frame after 10.2 writes the latest
// count once.
void ResourceController::Update() {
    if (!needsSave || lastSaveTimestamp >= Time::time()) return;
    lastSaveTimestamp = Time::time() + SAVE_INTERVAL;
    // Cleared before the event, so a listener that changes the count again sets it anew and gets
    // another write after the interval.
    needsSave = false;
    PerformSave();
    ResourceChangedDelayedEvent.Invoke(this);
}

void ResourceController::OnDestroy() {
    if (pauseListener) World::Current().ApplicationPauseEvent.Remove(pauseListener);
    pauseListener = 0;
    // The scene is ending or the game is quitting: a change not on disk yet goes there now.
    needsSave = false;
    if (needsCommit) Commit();
}

void ResourceController::OnApplicationPause(bool paused) {
    // A paused app may be killed without another word: commit what is pending. The throttle still
    // writes and announces it as usual when the game resumes.
    if (paused && needsCommit) Commit();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the count

void ResourceController::PerformSave() { Prefs::SetInt(saveName, resourceCount); }

// Leaves needsSave alone: a change still waiting for the throttle is written again by Update,
// which then raises the delayed event.
bool ResourceController::Commit() {
    PerformSave();
    needsCommit = false;
    return Prefs::Save();
}

// The key is written before Commit adds the count, so a single Save covers both; a Save in between
// could leave one on disk without the other.
bool ResourceController::CommitWith(std::string_view key, std::int32_t value) {
    Prefs::SetInt(key, value);
    return Commit();
}

bool ResourceController::CommitWith(std::string_view key, std::string_view value) {
    Prefs::SetString(key, value);
    return Commit();
}

// The only place that alters the count after loading. Callers pass a 64-bit sum, so the result is
// clamped instead of wrapping: 2147483000 + 1000 becomes 2147483647, and 3 - 10 becomes 0.
void ResourceController::Change(std::int64_t count) {
    resourceCount = static_cast<int>(std::clamp<std::int64_t>(count, 0, MAX_COUNT));
    if (RichTextLabel* label = resourceCountText.Get()) label->SetText(FormatInt(resourceCount));
    // Both flags are set before the event, so a listener may commit at once; set afterwards,
    // needsCommit would mark a count as pending that is already committed.
    needsSave = true;
    needsCommit = true;
    ResourceChangedEvent.Invoke(this);
}

// The clamp in Change turns a negative count into 0; the test here only adds the warning. Setting
// the current value again still raises the event and schedules a write.
void ResourceController::SetResource(int count) {
    if (count < 0)
        Debug::LogWarning("A " + std::string(ResourceTypeName(resourceType)) + " count of " + FormatInt(count) +
                          " was refused; using 0.");
    Change(count);
}

// A loss larger than the count is not refused but stops at 0; TrySpendResource is the call that
// insists on a covered price.
void ResourceController::ModifyResource(int amount) {
    if (amount != 0) Change(static_cast<std::int64_t>(resourceCount) + amount);
}

void ResourceController::AddResource(int amount) {
    if (amount != 0) Change(static_cast<std::int64_t>(resourceCount) + amount);
    AnimateIconAndText(amount > 0 ? GREEN : RED);
}

bool ResourceController::TrySpendResource(int amount) {
    // A negative spend would pass the comparison below and raise the count: -20 from 50 would
    // leave 70.
    if (amount <= 0) {
        Debug::LogWarning("A spend of " + FormatInt(amount) + " " + std::string(ResourceTypeName(resourceType)) +
                          " was refused: a spend must be positive.");
        return false;
    }
    // Only landed money counts. With 50 in the counter a spend of 51 fails and one of 50 leaves 0.
    if (resourceCount < amount) return false;
    Change(static_cast<std::int64_t>(resourceCount) - amount);
    AnimateIconAndText(RED);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] animations

void ResourceController::AnimateIconAndText(glm::vec4 flashColor) {
    if (RichTextLabel* label = resourceCountText.Get()) {
        Tweens().KillTarget(label);  // a new flash starts from its own colour
        label->SetColor(flashColor);
        Tweens().To<glm::vec4>(label, [label] { return label->color(); }, [label](glm::vec4 c) { label->SetColor(c); }, WHITE, 0.5f);
    }
    if (RectTransform* icon = resourceIcon.Get()) {
        Transform& t = icon->transform();
        Tweens().KillTarget(&t);
        // Squeezes the icon to 0.55 in 0.05 s, then springs back past full size and settles at 1.
        // From(1.0f) gives each pulse the same start, even if the previous one was cut short at a
        // smaller scale.
        TweenScale(t, 0.55f, 0.05f).From(1.0f).SetEase(Ease::OutCubic).OnComplete([&t] {
            TweenScale(t, 1.0f, 0.2f).SetEase(Ease::OutBack, {.overshoot = 2.0f});
        });
    }
}

// The argument's type picks the overload: an int selects the one below, so CloneResourceIcon(1)
// writes "+1" instead of scaling to 1. Returns null without an icon, which callers must handle.
GameObject* ResourceController::CloneResourceIcon(float scale) {
    RectTransform* icon = resourceIcon.Get();
    if (!icon) return nullptr;
    // The copy is the icon's sibling, so it shares the icon's local space, which
    // MoveCloneAndCollect relies on, and is not scaled by the icon's pulse.
    GameObject* copy = Instantiate(icon->gameObject(), icon->transform().parent());
    copy->SetName("IconCopy");
    copy->transform().SetLocalScale(glm::vec3(0.0f));
    TweenScale(copy->transform(), scale, 0.1f);
    return copy;
}

GameObject* ResourceController::CloneResourceIcon(int amount) {
    GameObject* copy = CloneResourceIcon(1.5f);
    if (!copy) return nullptr;
    if (RichTextLabel* label = copy->GetComponentInChildren<RichTextLabel>(true)) {
        // A negative number brings its own minus sign, and 0 leaves the label as it was copied.
        if (amount > 0) {
            label->SetText("+" + FormatInt(amount));
            label->SetColor(GREEN);
        } else if (amount < 0) {
            label->SetText(FormatInt(amount));
            label->SetColor(RED);
        }
    }
    return copy;
}

void ResourceController::MoveCloneAndCollect(int amount, GameObject& copy, std::function<void()> onCredited) {
    Transform* t = &copy.transform();
    // Read once, so the flight does not follow a counter that moves. Without an icon the copy
    // stays where it is, and the credit still comes after the same delay.
    const glm::vec3 counter = resourceIcon ? resourceIcon->transform().localPosition() : t->localPosition();
    Tweens()
        .To<glm::vec3>(t, [t] { return t->localPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); }, counter, 0.5f)
        .SetDelay(0.25f)
        .SetEase(Ease::InOutCubic)
        .OnComplete([self = Ref<ResourceController>(this), amount, credited = std::move(onCredited)] {
            if (!self) return;
            // Runs before the callback, so a CommitWith made there includes this amount. Copies
            // that carry 0 only make the counter flash.
            if (amount != 0) self->Change(static_cast<std::int64_t>(self->resourceCount) + amount);
            self->AnimateIconAndText(GREEN);
            if (credited) credited();
        });
    // Shrinking starts at 0.75 s, as the 0.25 s delay and 0.5 s flight end, and takes 0.1 s.
    // Destruction at 2 s leaves the tweens time to finish with the transform they point to.
    TweenScale(*t, 0.0f, 0.1f).SetDelay(0.75f);
    Destroy(&copy, 2.0f);
}

glm::vec3 ResourceController::ScreenPoint(glm::vec3 worldPos) const {
    const CameraManager* cameras = CameraManager::instance();
    const Camera* camera = cameras && cameras->mainCam ? cameras->mainCam.Get() : Camera::main();
    if (camera) {
        const glm::vec3 p = camera->WorldToScreenPoint(worldPos);
        return {p.x, p.y, 0.0f};
    }
    return resourceIcon ? resourceIcon->transform().position() : transform().position();
}

void ResourceController::AddResource(int amount, glm::vec3 worldPos, bool showAmount) {
    GameObject* copy = showAmount ? CloneResourceIcon(amount) : CloneResourceIcon(1.5f);
    if (!copy) {
        ModifyResource(amount);  // no counter to fly to: the amount still counts
        return;
    }
    copy->transform().SetPosition(ScreenPoint(worldPos));
    MoveCloneAndCollect(amount, *copy);
}

void ResourceController::AddScatteredResource(int amount, glm::vec3 worldPos, int iconCount, std::function<void()> onCredited) {
    if (iconCount <= 0) return;
    // Also guards the loop below, which uses each clone without a null test.
    if (!resourceIcon) {
        ModifyResource(amount);
        if (onCredited) onCredited();
        return;
    }
    const glm::vec3 origin = ScreenPoint(worldPos);
    const float screenWidth = static_cast<float>(Screen::width());
    for (int i = 0; i < iconCount; ++i) {
        GameObject* copy = CloneResourceIcon(1.0f);
        const float angle = glm::radians(Random::Range(0.0f, 360.0f));
        // Turns the up vector about z: 90 degrees gives (-1, 0, 0). The distance is 10 to 40
        // percent of the screen width, 100 to 400 on a width of 1000.
        const glm::vec3 direction = glm::angleAxis(angle, glm::vec3(0, 0, 1)) * glm::vec3(0, 1, 0);
        const float distance = Random::Range(0.1f, 0.4f) * screenWidth;
        Transform* t = &copy->transform();
        t->SetPosition(origin);
        const float duration = 0.5f + Random::Range(-0.1f, 0.1f);
        // One copy carries the whole amount: for 100 and 5 icons, the first four bring 0 and the
        // fifth brings 100. Durations vary from 0.4 to 0.6 s, so others may land after it.
        const bool last = i == iconCount - 1;
        Tweens()
            .To<glm::vec3>(t, [t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, origin + direction * distance,
                           duration)
            .SetEase(Ease::OutCubic)
            .OnComplete([self = Ref<ResourceController>(this), copy = Ref<GameObject>(copy), amount, last, onCredited] {
                if (self && copy) self->MoveCloneAndCollect(last ? amount : 0, *copy, last ? onCredited : nullptr);
            });
    }
}

bool ResourceController::TrySpendResource(int amount, Transform* spendTarget, ResourceSpendCallbackDelegate callback,
                                          bool showAmount) {
    if (!TrySpendResource(amount)) return false;
    // The amount is positive here, so negating it cannot overflow and gives the label its red
    // minus form.
    GameObject* copy = showAmount ? CloneResourceIcon(-amount) : CloneResourceIcon(1.5f);
    if (!copy) {
        if (callback) callback(spendTarget);
        return true;
    }
    StartRoutine(FlySpentCopy(copy, spendTarget, std::move(callback)));
    return true;
}

// Parameters are taken by value because the coroutine keeps its own copies across each suspension,
// after the caller's arguments are gone.
Routine ResourceController::FlySpentCopy(Ref<GameObject> copy, Ref<Transform> target, ResourceSpendCallbackDelegate callback) {
    // Shrinks from 0.7 to 0.85 s, around the arrival at about 0.75 s.
    TweenScale(copy->transform(), 0.0f, 0.15f).SetDelay(0.7f);
    co_await WaitForSeconds{0.25f};
    const glm::vec3 start = resourceIcon ? resourceIcon->transform().position() : transform().position();
    glm::vec3 end = start;
    constexpr float FLIGHT = 0.5f;
    for (float elapsed = 0.0f; elapsed < FLIGHT; elapsed += Time::deltaTime()) {
        if (!copy) co_return;
        // Aimed anew each frame, as the target or camera may move; if the target vanishes, the
        // last point seen stays the goal.
        if (target) end = ScreenPoint(target->position());
        // Squaring makes the copy speed up: halfway through the time, k is 0.25.
        const float k = std::min(1.0f, (elapsed / FLIGHT) * (elapsed / FLIGHT));
        copy->transform().SetPosition(start + k * (end - start));
        co_await NextFrame{};
    }
    if (!copy) co_return;
    // The loop can end before k reaches 1, so the final position is set here and shown for a
    // frame.
    if (target) end = ScreenPoint(target->position());
    copy->transform().SetPosition(end);
    co_await NextFrame{};
    if (copy) {
        copy->SetActive(false);
        Destroy(copy.Get(), 1.0f);
    }
    if (callback) callback(target.Get());
}

}  // namespace zemba
