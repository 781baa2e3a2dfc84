// Authored bindings: a layout names a method on a component ("OnTapRestart") and it is resolved when the
// scene loads. A name the target does not have is reported once, at load, and the binding is dropped.
#pragma once

#include <string>

namespace zemba {

class Button;
class Component;

class AuthoredBinding {
public:
    // Calls target's registered method `method` on every click. Returns false (with a warning naming
    // both) when the target has no such method.
    static bool BindClick(Button& button, Component& target, const std::string& method);
};

}  // namespace zemba
