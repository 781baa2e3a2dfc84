// What the garage's affordability badge watches: anything that can be bought (a buy button, a stat
// upgrade button). Implemented by components; StateChangedEvent is raised when the implementer's
// bought or affordable state may have changed.
#pragma once

#include "engine/core/Event.h"

namespace zemba {

class IAffordable {
public:
    virtual ~IAffordable() = default;
    Event<> StateChangedEvent;
    virtual bool CanAfford() const = 0;
};

}  // namespace zemba
