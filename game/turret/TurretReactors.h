// The per-shot looks of a turret model: which barrel fires next, the recoil kick, the barrel spin, and
// the muzzle flash with its sound. Each reactor sits on a part of a turret model and hears every shot of
// the turret above it; the models of the other turret types stay hidden and deaf.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"

namespace zemba {

class AudioSource;
class ParticleSystem;
class TurretController;
class TurretProjectilePoolable;

class BaseTurretReactor : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void DoProjectileLaunch(TurretProjectilePoolable* projectile) = 0;
    Ref<TurretController> turret;  // among the ancestors

private:
    void OnProjectileLaunched(TurretController*, TurretProjectilePoolable* projectile);
};

// Moves the muzzle to the next barrel tip after every shot, cycling through the holder's children in
// order: the first shot leaves from tip 0.
class MuzzleCursorReactor : public BaseTurretReactor {
public:
    Ref<Transform> muzzleCursorHolder;  // its children are the barrel tips
    Ref<Transform> muzzle;              // the turret model's muzzle
    int cursor = 0;

    void Awake() override;

protected:
    void DoProjectileLaunch(TurretProjectilePoolable*) override;

private:
    void PlaceMuzzle();
};

// Snaps its object to the recoil position on every shot and eases it back to where it rested.
class RecoilReactor : public BaseTurretReactor {
public:
    glm::vec3 recoilPosition{0.0f, 0.0f, -0.1f};  // local
    BlendableVector3 targetPosition;               // authored smoothing

    void Awake() override;
    void Update() override;

protected:
    void DoProjectileLaunch(TurretProjectilePoolable*) override;
};

// Spins its object about its own z axis at full speed on every shot, slowing down between shots.
class RotaryReactor : public BaseTurretReactor {
public:
    float maxRotationSpeed = 720.0f;  // degrees per second
    BlendableFloat rotationSpeed;     // authored smoothing

    void Awake() override;
    void Update() override;

protected:
    void DoProjectileLaunch(TurretProjectilePoolable*) override;
};

// The muzzle flash and the shot's sound.
class ShootEffectReactor : public BaseTurretReactor {
public:
    Ref<ParticleSystem> shootEffect;

    void Awake() override;

protected:
    void DoProjectileLaunch(TurretProjectilePoolable*) override;

private:
    Ref<AudioSource> shootSound;  // on this object
};

}  // namespace zemba
