/*
 * Checks a method name when the button is bound, then looks the method up by that name again on
 * each click.
 */
#include "game/framework/AuthoredBinding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

namespace zemba {

bool AuthoredBinding::BindClick(Button& button, Component& target, const std::string& method) {
    if (!target.HasInvokable(method)) {
        Debug::LogWarning("Button '" + button.gameObject().name() + "': '" + target.gameObject().name() +
                          "' has no method named '" + method + "'; the click does nothing.");
        return false;
    }
    // The button may outlive its target; the Ref then yields null and the click is ignored.
    Ref<Component> ref(&target);
    button.onClick.Add([ref, method] {
        if (Component* t = ref.Get()) t->CallInvokable(method);
    });
    return true;
}

}  // namespace zemba
