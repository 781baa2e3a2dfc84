// Ref<T>: a weak reference to an engine object. It never dangles: once the object is destroyed it
// reads as empty. Every "is it still alive" test in game code is a Ref test.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace zemba {

Object* ResolveObject(ObjectId id);  // the live object with that id, or null

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id(object ? static_cast<const Object*>(object)->GetInstanceId() : ObjectId{}) {}
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : Ref(other.Get()) {}

    T* Get() const { return id ? static_cast<T*>(ResolveObject(id)) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() { id = {}; }
    ObjectId Id() const { return id; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId id;
};

}  // namespace zemba
