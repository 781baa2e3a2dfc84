// Base of every manager: one live instance per manager type in a static slot. A later copy destroys
// its own scene object (at the end of the frame, so its derived creation step still runs) and leaves
// the slot alone. The slot is a weak reference: once the held manager is destroyed with its scene, the
// first manager of that type in the next scene takes it, with no warning.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/framework/Logger.h"

namespace zemba {

template <class T>
class MonoSingleton : public Component {
public:
    static T* instance() { return slot.Get(); }
    static bool HasInstance() { return slot.Get() != nullptr; }

    // True when this object is not the one held in the slot.
    bool IsStray() const { return slot.Get() != static_cast<const T*>(this); }

    // Derived managers call this first from their own Awake.
    void Awake() override {
        T* existing = slot.Get();
        if (existing && existing != static_cast<T*>(this)) {
            Logger::Log("Duplicate singleton found for " + existing->gameObject().name() + ". Destroying this: " +
                            gameObject().name(),
                        Logger::LogLevel::Warning);
            Destroy(&gameObject());
            return;
        }
        slot = static_cast<T*>(this);
    }

private:
    static inline Ref<T> slot;
};

}  // namespace zemba
