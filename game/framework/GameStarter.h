// Starts the level on its own (two frames after play starts) or on the first tap on its UI element.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace zemba {

class GameStarter : public Component, public IPointerDownHandler {
public:
    bool autoStart = false;  // authored
    bool readyToReceiveScreenTap = false;

    void Start() override;
    void OnPointerDown(const PointerEventData& data) override;

private:
    Routine AutoStart();
};

}  // namespace zemba
