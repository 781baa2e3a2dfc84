/*
 * Each construction, copies included, registers with the current world for a fresh id; assignment
 * changes nothing, and destruction unregisters only while a world still exists.
 */
#include "engine/core/Object.h"

#include "engine/core/Assert.h"
#include "engine/core/World.h"

namespace zemba {

Object::Object() : id(World::Current().Register(this)) {}
Object::Object(const Object&) : id(World::Current().Register(this)) {}
Object& Object::operator=(const Object&) { return *this; }

Object::~Object() {
    if (World* w = World::TryCurrent()) w->Unregister(this);
}

void Object::Destroy(Object* object, float delay) { World::Current().RequestDestroy(object, delay); }

}  // namespace zemba
