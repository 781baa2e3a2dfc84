// The post-processing stack's settings: volumes that carry profiles of effect settings, resolved into
// the one set of values a frame is drawn with. Every volume here is global (it applies wherever the
// camera is); volumes are applied in ascending priority (equal priorities in the order they were
// enabled), each moving the result toward its overridden values by its weight. A value that no volume
// overrides keeps the effect's default. Drawing back ends and renderer features read the resolved
// settings; game code drives a volume's profile (a focus distance following a camera, say).
//
// An effect's settings type T derives from VolumeComponent and has
//   void BlendTowards(const T& other, float weight)  // move overridden values of `other` in
// and a copy constructor (profiles are copied with their volumes).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace zemba {

// One setting: its value, and whether this profile overrides it (values not overridden are ignored
// when the stack is resolved).
template <class T>
struct VolumeParameter {
    T value{};
    bool overrideState = false;

    VolumeParameter() = default;
    explicit VolumeParameter(T v) : value(v) {}
    void Override(T v) {
        value = v;
        overrideState = true;
    }
};

class VolumeComponent {
public:
    virtual ~VolumeComponent() = default;
    bool active = true;  // an inactive component is skipped when resolving
    virtual std::unique_ptr<VolumeComponent> Copy() const = 0;

protected:
    VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = default;
    VolumeComponent& operator=(const VolumeComponent&) = default;
};

// The effects a volume sets, at most one of each type.
class VolumeProfile {
public:
    VolumeProfile() = default;
    VolumeProfile(const VolumeProfile& other);
    VolumeProfile& operator=(const VolumeProfile& other);

    // The profile's T, added (with its defaults, nothing overridden) if it has none.
    template <class T>
    T& Add() {
        if (T* existing = TryGet<T>()) return *existing;
        components.push_back(std::make_unique<T>());
        return static_cast<T&>(*components.back());
    }
    template <class T>
    T* TryGet() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<VolumeComponent>> components;
};

class Volume : public Clonable<Volume> {
public:
    // ---- authored ----
    float priority = 0.0f;
    float weight = 1.0f;  // 0..1 (values outside are taken as the nearest end)
    VolumeProfile profile;  // this volume's own; a cloned volume gets a copy

    // Every enabled volume, in the order they were enabled.
    static const std::vector<Volume*>& enabledVolumes();

    // The settings of effect T for this frame: T's defaults moved toward each active and enabled
    // volume's overridden values, lowest priority first. Allocates nothing once warm.
    template <class T>
    static T Resolve() {
        T result;
        for (const Volume* v : SortedByPriority())
            if (const T* c = v->profile.TryGet<T>(); c && c->active) result.BlendTowards(*c, v->clampedWeight());
        return result;
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float clampedWeight() const;
    static const std::vector<Volume*>& SortedByPriority();
};

}  // namespace zemba
