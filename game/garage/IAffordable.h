// What the garage's affordability badge watches: something that can be bought, and an event raised
// whenever whether it can be bought may have changed.
#pragma once

#include "engine/core/Event.h"

namespace zemba {

class IAffordable {
public:
    virtual ~IAffordable() = default;
    virtual Event<>& GetStateChangedEvent() = 0;
    virtual bool CanAfford() const = 0;
};

}  // namespace zemba
