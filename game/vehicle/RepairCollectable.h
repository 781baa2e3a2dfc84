// A repair pickup lying in the arena: heals the first living car that takes it. This is the pickup's
// seam with the battle registry: like a car, a pickup asks to be registered through the static
// RegistrationRequestedEvent before its first frame (the registry listens while it exists), and says
// through CollectedEvent when it is taken, so the registry drops it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace zemba {

class RepairCollectable : public Component {
public:
    static inline Event<RepairCollectable*> RegistrationRequestedEvent;

    Event<RepairCollectable*> CollectedEvent;

    void Start() override { RegistrationRequestedEvent.Invoke(this); }
};

}  // namespace zemba
