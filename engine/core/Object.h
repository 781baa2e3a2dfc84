// Every engine object (scene objects and their components) carries an id of slot index plus
// generation in the world's registry. A Ref resolves that id; once the object is really gone (after the
// frame's pending destructions) the slot's generation moves on and every old Ref reads empty.
#pragma once

#include <cstdint>
#include <string>

namespace zemba {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = no object
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&);             // a copy is a new object with its own id
    Object& operator=(const Object&);  // keeps this object's id

    ObjectId GetInstanceId() const { return id; }
    // True from Destroy() until the object is gone; the object is still fully usable meanwhile.
    bool IsDestroyRequested() const { return destroyRequested; }

    // Destruction takes effect after the current frame's updates (or `delay` seconds of game time
    // later). Destroying a scene object destroys its whole subtree.
    static void Destroy(Object* object, float delay = 0.0f);

protected:
    Object();

private:
    friend class World;
    ObjectId id;
    bool destroyRequested = false;
};

}  // namespace zemba
