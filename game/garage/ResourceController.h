// One currency: its count, its place in the preference store, its counter on screen (an icon and a
// label) and the small animations that make earning and spending visible: copies of the icon that
// scatter out of a point and fly into the counter, and a copy that flies from the counter to whatever
// was bought. Every buyer reaches it through ResourceManager::GetResource.
//
// The count is kept in [0, the largest int]: adds saturate and a spend must be positive and covered.
// It is stored under "n_" + the currency's name + "_count" and written by a throttle (at most once per
// 0.2 s of game time, never in the frame of the change), after which ResourceChangedDelayedEvent is
// raised. Writes reach the disk when the store commits (PreferenceStore::Save): a change not committed
// yet, written by the throttle or still waiting for it, is committed when the counter goes (the scene
// ends, the game quits) and when the application is paused. CommitWith commits the count in one
// transaction with another key, for a grant whose record must change with the count: a bought flag, an
// upgrade level, the mark of a credited battle payout (commit it from the payout's onCredited, so a
// killed game has both on disk or neither).
//
// Money in flight to the counter is not counted yet: a scene that ends while coins fly drops them, and
// whatever granted them must not be recorded as granted until they land (AddScatteredResource's
// onCredited says when).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/garage/ResourceType.h"

namespace zemba {

class GameObject;
class RectTransform;
class RichTextLabel;
class Transform;
struct RectLayout;

class ResourceController : public Component {
public:
    // Called when a spend's icon copy has reached the spend target; null when the target is gone.
    using ResourceSpendCallbackDelegate = std::function<void(Transform* spendTarget)>;

    static constexpr float SAVE_INTERVAL = 0.2f;  // game seconds between two writes of the count
    static constexpr glm::vec4 GREEN{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 RED{1.0f, 0.0f, 0.0f, 1.0f};

    Event<ResourceController*> ResourceChangedEvent;         // inside every change of the count
    Event<ResourceController*> ResourceChangedDelayedEvent;  // after each throttled write of the count

    int startingCount = 0;                          // authored: a player with no stored count gets this
    ResourceType resourceType = ResourceType::Money;  // authored
    Ref<RectTransform> resourceIcon;   // authored: the counter's icon (an Image) with an empty child label
    Ref<RichTextLabel> resourceCountText;  // authored: the count as a plain number

    // The counter as UI data in `layout` under `parent` (a rect on a screen-space canvas): the coin icon
    // on the left, the count on the right.
    static ResourceController* Build(Transform& parent, const RectLayout& layout, int startingCount,
                                     ResourceType type = ResourceType::Money);

    int GetResource() const { return resourceCount; }
    void SetResource(int count);      // a negative count is refused and stored as 0, with a warning
    void ModifyResource(int amount);  // no animation
    // Green flash for a gain, red for a loss; an amount of 0 flashes red and changes nothing.
    void AddResource(int amount);
    // One icon copy appears at the screen point of `worldPos` and flies into the counter; the count
    // rises when it arrives. `showAmount` writes "+amount" on the copy.
    void AddResource(int amount, glm::vec3 worldPos, bool showAmount);
    // `iconCount` copies scatter out of the screen point of `worldPos` and fly into the counter; the
    // count rises by `amount` when the last one created arrives, and `onCredited` runs right after.
    // An icon count of 0 or less shows nothing and adds nothing.
    void AddScatteredResource(int amount, glm::vec3 worldPos, int iconCount, std::function<void()> onCredited = {});
    // False, with nothing changed and no flash, when `amount` is not positive or the count is smaller.
    bool TrySpendResource(int amount);
    // As above; on success an icon copy flies from the counter to `spendTarget`, then `callback` runs.
    bool TrySpendResource(int amount, Transform* spendTarget, ResourceSpendCallbackDelegate callback, bool showAmount);

    void SaveCurrency() { needsSave = true; }  // forces a write at the next eligible frame
    void PerformSave();                        // writes the count to the store now (not committed)
    // Writes the count and `key` and commits both in one transaction (with anything else written since
    // the last commit). True when they are on disk. The throttle still announces a pending change.
    bool CommitWith(std::string_view key, std::int32_t value);
    bool CommitWith(std::string_view key, std::string_view value);
    // Writes the count and commits the store now; true when it is on disk.
    bool Commit();

    const std::string& SaveName() const { return saveName; }
    const std::string& IconSprite() const { return iconSprite; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Change(std::int64_t count);
    void AnimateIconAndText(glm::vec4 flashColor);
    GameObject* CloneResourceIcon(float scale);
    GameObject* CloneResourceIcon(int amount);
    void MoveCloneAndCollect(int amount, GameObject& copy, std::function<void()> onCredited = {});
    glm::vec3 ScreenPoint(glm::vec3 worldPos) const;
    Routine FlySpentCopy(Ref<GameObject> copy, Ref<Transform> target, ResourceSpendCallbackDelegate callback);
    void OnApplicationPause(bool paused);

    bool needsSave = false;    // the throttle has a change to write
    bool needsCommit = false;  // the count changed since it was last committed
    int resourceCount = 0;
    float lastSaveTimestamp = 0.0f;  // game seconds: earliest time of the next write
    std::string saveName;
    std::string iconSprite;
    ListenerId pauseListener = 0;
};

}  // namespace zemba
