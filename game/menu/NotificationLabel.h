// The affordability badge of a garage panel: lit (opaque white) while at least one of the buyable
// things under its holder can be bought, invisible otherwise, and pulsing for ever (scale 0.75 to 1.25
// and back, 1 s each way). It watches the buyables that are active when it is created (ones activated
// later are never watched) and redraws when one of them reports a state change or when the currency's
// delayed change event arrives. The currency belongs to the garage scene, which hands that event over
// with RedrawOn.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zemba {

class GameObject;
class IAffordable;
class Image;

class NotificationLabel : public Component {
public:
    static constexpr float PULSE_MIN = 0.75f, PULSE_MAX = 1.25f;
    static constexpr float PULSE_SECONDS = 1.0f;  // each way

    Ref<GameObject> affordableHolder;  // authored

    // Redraws whenever `event`, owned by `owner`, is raised (any arguments are ignored); the handler is
    // removed when the badge goes, if the owner still exists.
    template <class... A>
    void RedrawOn(Component& owner, Event<A...>& event) {
        const ListenerId id = event.Add([this](A...) { Redraw(); });
        hooks.push_back({Ref<Component>(&owner), [&event, id] { event.Remove(id); }});
    }

    // Lights the badge if any watched buyable can be afforded (the first one that can ends the scan).
    void Redraw();
    bool isLit() const;
    std::size_t watchedCount() const { return affordables.size(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Routine BeginPulsing();

    struct Hook {
        Ref<Component> owner;
        std::function<void()> remove;  // only called while `owner` lives
    };
    Image* image = nullptr;  // on this object
    std::vector<Ref<Component>> affordables;  // each implements IAffordable
    std::vector<Hook> hooks;
};

}  // namespace zemba
