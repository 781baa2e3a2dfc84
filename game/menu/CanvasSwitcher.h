// The garage's panel switching: one generic switcher per panel enumeration (the main panels chosen by
// the bottom bar, the shop's part tabs). It shows the chosen panel, hides the others (they fade,
// CanvasVisibilityController), remembers it and announces every switch, repeats included, so
// listeners must take an event for the panel already shown. One frame after the scene starts the
// starting panel is shown through an ordinary switch, by which time every listener has subscribed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/framework/CanvasVisibilityController.h"

namespace zemba {

enum class MainCanvasType : std::int32_t { Vehicle = 0, Battle = 1, Turret = 2 };
enum class ShopCanvasType : std::int32_t { ChassisPanel = 0, BumperPanel = 1, TirePanel = 2 };

template <class T>
struct CanvasEnumPair {
    T type{};
    Ref<CanvasVisibilityController> canvas;
};

template <class T>
class BaseCanvasSwitcher : public Component {
public:
    Event<T> CanvasSwitchedEvent;

    // ---- authored ----
    T startingCanvas{};
    std::vector<CanvasEnumPair<T>> canvasPairs;

    bool blockSwitching = false;
    T currentCanvas{};

    // The switcher of this enumeration: the last one created (empty once it is gone).
    static BaseCanvasSwitcher* instance() { return slot.Get(); }

    void SwitchCanvasTo(T type) {
        if (blockSwitching) return;
        for (const CanvasEnumPair<T>& pair : canvasPairs) {
            CanvasVisibilityController* panel = pair.canvas.Get();
            if (!panel) continue;
            if (pair.type == type) panel->Show();
            else panel->Hide();
        }
        currentCanvas = type;
        CanvasSwitchedEvent.Invoke(type);
    }
    // For authored UI events (a tutorial step that must not be left).
    void BlockCanvasSwitch(bool state) { blockSwitching = state; }

    void Awake() override { slot = this; }
    void Start() override { StartRoutine(ShowStartingCanvas()); }

protected:
    BaseCanvasSwitcher() = default;

private:
    Routine ShowStartingCanvas() {
        co_await NextFrame{};
        SwitchCanvasTo(startingCanvas);
    }
    static inline Ref<BaseCanvasSwitcher> slot;
};

class MainCanvasSwitcher final : public BaseCanvasSwitcher<MainCanvasType> {};
class ShopCanvasSwitcher final : public BaseCanvasSwitcher<ShopCanvasType> {};

// A listener's hold on the switcher of T: subscribes to the switcher there is when asked and
// unsubscribes from that same one, if it still exists.
template <class T>
class CanvasSwitchSubscription {
public:
    template <class F>
    BaseCanvasSwitcher<T>* Subscribe(F&& handler) {
        Unsubscribe();
        BaseCanvasSwitcher<T>* s = BaseCanvasSwitcher<T>::instance();
        if (!s) return nullptr;
        switcher = s;
        id = s->CanvasSwitchedEvent.Add(std::forward<F>(handler));
        return s;
    }
    void Unsubscribe() {
        if (BaseCanvasSwitcher<T>* s = switcher.Get()) s->CanvasSwitchedEvent.Remove(id);
        switcher.Reset();
    }

private:
    Ref<BaseCanvasSwitcher<T>> switcher;
    ListenerId id = 0;
};

}  // namespace zemba
