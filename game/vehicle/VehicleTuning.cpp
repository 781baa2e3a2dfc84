#include "game/vehicle/VehicleTuning.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionForceAdder.h"
#include "game/vehicle/VehicleController.h"

namespace zemba {
namespace {

std::string Show(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
std::string Show(glm::vec3 v) { return "[" + Show(v.x) + ", " + Show(v.y) + ", " + Show(v.z) + "]"; }
std::string Show(glm::vec2 v) { return "[" + Show(v.x) + ", " + Show(v.y) + "]"; }
std::string Show(bool v) { return v ? "true" : "false"; }

// Reads fields of one object, logging each bad one once with its default.
class Reader {
public:
    Reader(const nlohmann::json& root, std::string_view fileLabel) : file(fileLabel), top(&root) {}

    // The sub-object `name`, or an empty one (each of its fields then logs as missing).
    Reader Section(std::string_view name) const {
        Reader r = *this;
        r.prefix = prefix + std::string(name) + ".";
        static const nlohmann::json empty = nlohmann::json::object();
        const nlohmann::json* found = Find(name);
        if (!found) {
            if (!quiet) Warn(std::string(name), "is missing", "using the defaults of all its fields");
            r.top = &empty;
            r.quiet = true;
        } else if (!found->is_object()) {
            Warn(std::string(name), "is not an object", "using the defaults of all its fields");
            r.top = &empty;
            r.quiet = true;
        } else {
            r.top = found;
        }
        return r;
    }

    void Float(std::string_view name, float& value, float min, float max, bool maxExclusive = false) const {
        const nlohmann::json* v = Find(name);
        if (!v) return Missing(name, Show(value));
        if (!v->is_number()) return Bad(name, "is not a number", Show(value));
        const double d = v->get<double>();
        const bool inRange = std::isfinite(d) && d >= min && (maxExclusive ? d < max : d <= max);
        if (!inRange) return Bad(name, "is out of range " + Range(min, max, maxExclusive), Show(value));
        value = static_cast<float>(d);
    }

    void Bool(std::string_view name, bool& value) const {
        const nlohmann::json* v = Find(name);
        if (!v) return Missing(name, Show(value));
        if (!v->is_boolean()) return Bad(name, "is not true or false", Show(value));
        value = v->get<bool>();
    }

    template <class V>
    void Vector(std::string_view name, V& value, float min) const {
        constexpr int N = V::length();
        const nlohmann::json* v = Find(name);
        if (!v) return Missing(name, Show(value));
        if (!v->is_array() || v->size() != N) return Bad(name, "is not an array of " + std::to_string(N) + " numbers", Show(value));
        V out;
        for (int i = 0; i < N; ++i) {
            const auto& e = (*v)[static_cast<std::size_t>(i)];
            if (!e.is_number()) return Bad(name, "is not an array of " + std::to_string(N) + " numbers", Show(value));
            const double d = e.get<double>();
            if (!std::isfinite(d) || d < min) return Bad(name, "has a component below " + Show(min), Show(value));
            out[i] = static_cast<float>(d);
        }
        value = out;
    }

    void Curve(std::string_view name, AnimationCurve& value) const {
        const nlohmann::json* v = Find(name);
        if (!v) return Missing(name, "a straight line from (0, 0) to (1, 1)");
        std::vector<Keyframe> keys;
        if (v->is_array()) {
            for (const auto& k : *v) {
                if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
                    keys.clear();
                    break;
                }
                Keyframe key;
                bool ok = true;
                float parts[4] = {0, 0, 0, 0};
                for (std::size_t i = 0; i < k.size(); ++i) {
                    if (!k[i].is_number() || !std::isfinite(k[i].get<double>())) ok = false;
                    else parts[i] = k[i].get<float>();
                }
                if (!ok) {
                    keys.clear();
                    break;
                }
                key.time = parts[0];
                key.value = parts[1];
                key.inTangent = parts[2];
                key.outTangent = parts[3];
                keys.push_back(key);
            }
        }
        if (keys.empty()) return Bad(name, "is not a list of [time, value(, in, out)] keys", "a straight line from (0, 0) to (1, 1)");
        value = AnimationCurve(std::move(keys));
    }

    void FrictionCurve(std::string_view name, WheelFrictionCurve& value) const {
        Reader r = Section(name);
        r.Float("extremumSlip", value.extremumSlip, 0.0f, 100.0f);
        r.Float("extremumValue", value.extremumValue, 0.0f, 100.0f);
        r.Float("asymptoteSlip", value.asymptoteSlip, 0.0f, 100.0f);
        r.Float("asymptoteValue", value.asymptoteValue, 0.0f, 100.0f);
        r.Float("stiffness", value.stiffness, 0.0f, 100.0f);
    }

    void Strings(std::string_view name, std::vector<std::string>& value) const {
        const nlohmann::json* v = Find(name);
        std::string def;
        for (const auto& s : value) def += (def.empty() ? "" : ", ") + s;
        if (!v) return Missing(name, "[" + def + "]");
        std::vector<std::string> out;
        if (v->is_array())
            for (const auto& e : *v)
                if (e.is_string()) out.push_back(e.get<std::string>());
        if (!v->is_array() || out.size() != v->size()) return Bad(name, "is not a list of names", "[" + def + "]");
        value = std::move(out);
    }

private:
    const nlohmann::json* Find(std::string_view name) const {
        auto it = top->find(std::string(name));
        return it == top->end() ? nullptr : &*it;
    }
    static std::string Range(float min, float max, bool exclusive) {
        return "[" + Show(min) + ", " + (max >= 1e29f ? std::string("...") : Show(max)) + (exclusive ? ")" : "]");
    }
    void Missing(std::string_view name, const std::string& fallback) const {
        if (!quiet) Warn(std::string(name), "is missing", "using the default " + fallback);
    }
    void Bad(std::string_view name, const std::string& problem, const std::string& fallback) const {
        Warn(std::string(name), problem, "using the default " + fallback);
    }
    void Warn(const std::string& name, const std::string& problem, const std::string& fallback) const {
        Debug::LogWarning(file + ": field '" + prefix + name + "' " + problem + "; " + fallback + ".");
    }

    std::string file;
    std::string prefix;
    const nlohmann::json* top;
    bool quiet = false;  // a missing section already said so once
};

constexpr float BIG = 1e30f;

void ReadAxle(const Reader& r, VehicleTuning::AxleTuning& a) {
    r.Bool("canSteer", a.canSteer);
    r.Bool("canMotor", a.canMotor);
    r.Bool("canBrake", a.canBrake);
    r.Bool("dynamicSlip", a.dynamicSlip);
    r.Bool("dynamicStiffness", a.dynamicStiffness);
    r.Float("maxRPM", a.maxRPM, 1e-3f, BIG);
    r.Float("stiffnessSmoothing", a.stiffnessSmoothing, 0.0f, BIG);
}

}  // namespace

VehicleTuning VehicleTuning::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogWarning(path + ": cannot be read; using the default tuning.");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogWarning(path + ": is not a JSON object; using the default tuning.");
        return {};
    }
    return FromJson(json, path);
}

VehicleTuning VehicleTuning::FromJson(const nlohmann::json& json, std::string_view fileLabel) {
    VehicleTuning t;
    static const nlohmann::json empty = nlohmann::json::object();
    const Reader root(json.is_object() ? json : empty, fileLabel);
    if (!json.is_object()) Debug::LogWarning(std::string(fileLabel) + ": is not a JSON object; using the default tuning.");

    const Reader b = root.Section("body");
    b.Float("mass", t.body.mass, 1e-3f, BIG);
    b.Float("drag", t.body.drag, 0.0f, BIG);
    b.Float("angularDrag", t.body.angularDrag, 0.0f, BIG);
    b.Vector("chassisSize", t.body.chassisSize, 1e-3f);
    b.Vector("chassisCenter", t.body.chassisCenter, -BIG);

    const Reader w = root.Section("wheels");
    w.Float("radius", t.wheels.radius, 1e-3f, BIG);
    w.Float("mass", t.wheels.mass, 1e-3f, BIG);
    w.Float("suspensionDistance", t.wheels.suspensionDistance, 0.0f, BIG);
    w.Float("spring", t.wheels.spring, 0.0f, BIG);
    w.Float("damper", t.wheels.damper, 0.0f, BIG);
    w.Float("targetPosition", t.wheels.targetPosition, 0.0f, 1.0f);
    w.Float("forceAppPointDistance", t.wheels.forceAppPointDistance, -BIG, BIG);
    w.Float("track", t.wheels.track, 0.0f, BIG);
    w.Float("frontZ", t.wheels.frontZ, -BIG, BIG);
    w.Float("rearZ", t.wheels.rearZ, -BIG, BIG);
    w.Float("mountHeight", t.wheels.mountHeight, -BIG, BIG);
    w.FrictionCurve("forwardFriction", t.wheels.forwardFriction);
    w.FrictionCurve("sidewaysFriction", t.wheels.sidewaysFriction);

    ReadAxle(root.Section("frontAxle"), t.frontAxle);
    ReadAxle(root.Section("rearAxle"), t.rearAxle);

    const Reader c = root.Section("controller");
    c.Float("maxMotorTorque", t.controller.maxMotorTorque, 0.0f, BIG);
    c.Float("maxSteeringAngle", t.controller.maxSteeringAngle, 0.0f, 90.0f);
    c.Float("brakeTorque", t.controller.brakeTorque, 0.0f, BIG);
    c.Vector("comOffset", t.controller.comOffset, -BIG);
    c.Float("downforceCoeff", t.controller.downforceCoeff, 0.0f, BIG);
    c.Float("baseRotationTorque", t.controller.baseRotationTorque, 0.0f, BIG);
    c.Float("wallRotationTorque", t.controller.wallRotationTorque, 0.0f, BIG);
    c.Float("extraRotationCoeff", t.controller.extraRotationCoeff, 0.0f, BIG);
    c.Float("softCorrectionTorque", t.controller.softCorrectionTorque, 0.0f, BIG);
    c.Float("softCorrectionAngle", t.controller.softCorrectionAngle, 0.0f, 180.0f);
    c.Float("hardCorrectionAngle", t.controller.hardCorrectionAngle, 0.0f, 180.0f);
    c.Float("hardCorrectionDelay", t.controller.hardCorrectionDelay, 0.0f, BIG);
    c.Float("throttleSmoothing", t.controller.throttleSmoothing, 0.0f, BIG);
    c.Float("headingSmoothing", t.controller.headingSmoothing, 0.0f, BIG);
    c.Strings("environmentLayers", t.controller.environmentLayers);

    const Reader d = root.Section("damage");
    d.Float("maxHP", t.damage.maxHP, 1e-3f, BIG);
    d.Float("armor", t.damage.armor, 0.0f, 1.0f);
    d.Float("maxDamage", t.damage.maxDamage, 0.0f, BIG);
    d.Float("speedUpperLimit", t.damage.speedUpperLimit, 1e-3f, BIG);
    d.Float("minimumImpactDirection", t.damage.minimumImpactDirection, 0.0f, 1.0f, true);
    d.Float("minimumImpactSpeed", t.damage.minimumImpactSpeed, 0.0f, BIG);
    d.Float("directionWeight", t.damage.directionWeight, 0.0f, BIG);
    d.Float("speedWeight", t.damage.speedWeight, 0.0f, BIG);
    d.Curve("speedCurve", t.damage.speedCurve);
    d.Curve("directionCurve", t.damage.directionCurve);
    d.Curve("finalCurve", t.damage.finalCurve);
    d.Float("minimumDamage", t.damage.minimumDamage, 0.0f, 1.0f, true);
    d.Vector("forceLimits", t.damage.forceLimits, 0.0f);
    d.Curve("forceCurve", t.damage.forceCurve);
    return t;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] applying a tuning

namespace {

std::uint32_t MaskOf(const std::vector<std::string>& names) {
    const CollisionMatrix& m = Physics::collisionMatrix();
    std::uint32_t mask = 0;
    for (const std::string& n : names) {
        const int layer = m.NameToLayer(n);
        if (layer < 0)
            Debug::LogWarning("Vehicle tuning: environment layer '" + n + "' is not a named layer; left out of the mask.");
        else
            mask |= 1u << layer;
    }
    return mask;
}

void Configure(Axle& axle, const VehicleTuning::AxleTuning& a) {
    axle.canSteer = a.canSteer;
    axle.canMotor = a.canMotor;
    axle.canBrake = a.canBrake;
    axle.dynamicSlip = a.dynamicSlip;
    axle.dynamicStiffness = a.dynamicStiffness;
    axle.maxRPM = a.maxRPM;
    axle.stiffness.smoothing = a.stiffnessSmoothing;
}

}  // namespace

void VehicleTuning::ApplyBody(Rigidbody& rb) const {
    rb.SetMass(body.mass);
    rb.drag = body.drag;
    rb.angularDrag = body.angularDrag;
    rb.interpolation = RigidbodyInterpolation::Interpolate;
}

void VehicleTuning::ApplyDamage(CollisionDamageGenerator& gen, CollisionForceAdder& adder) const {
    const auto& d = damage;
    gen.maxDamage = d.maxDamage;
    gen.speedUpperLimit = d.speedUpperLimit;
    gen.minimumImpactDirection = d.minimumImpactDirection;
    gen.minimumImpactSpeed = d.minimumImpactSpeed;
    gen.directionWeight = d.directionWeight;
    gen.speedWeight = d.speedWeight;
    gen.speedCurve = d.speedCurve;
    gen.directionCurve = d.directionCurve;
    gen.finalCurve = d.finalCurve;
    adder.minimumDamage = d.minimumDamage;
    adder.forceLimits = d.forceLimits;
    adder.forceCurve = d.forceCurve;
}

void VehicleTuning::ApplyWheel(WheelCollider& wc) const {
    const auto& w = wheels;
    wc.radius = w.radius;
    wc.mass = w.mass;
    wc.suspensionDistance = w.suspensionDistance;
    wc.suspensionSpring = JointSpring{w.spring, w.damper, w.targetPosition};
    wc.forceAppPointDistance = w.forceAppPointDistance;
    wc.forwardFriction = w.forwardFriction;
    wc.sidewaysFriction = w.sidewaysFriction;
}

void VehicleTuning::ApplyController(VehicleController& vc, const std::array<WheelCollider*, 4>& wheelColliders) const {
    const auto& c = controller;
    vc.maxMotorTorque = c.maxMotorTorque;
    vc.maxSteeringAngle = c.maxSteeringAngle;
    vc.brakeTorque = c.brakeTorque;
    vc.comOffset = c.comOffset;
    vc.downforceCoeff = c.downforceCoeff;
    vc.baseRotationTorque = c.baseRotationTorque;
    vc.wallRotationTorque = c.wallRotationTorque;
    vc.extraRotationCoeff = c.extraRotationCoeff;
    vc.softCorrectionTorque = c.softCorrectionTorque;
    vc.softCorrectionAngle = c.softCorrectionAngle;
    vc.hardCorrectionAngle = c.hardCorrectionAngle;
    vc.hardCorrectionDelay = c.hardCorrectionDelay;
    vc.environmentMask = MaskOf(c.environmentLayers);
    vc.throttle.smoothing = c.throttleSmoothing;
    vc.heading.smoothing = c.headingSmoothing;
    vc.axles.resize(2);
    Configure(vc.axles[0], frontAxle);
    Configure(vc.axles[1], rearAxle);
    vc.axles[0].wheels = {wheelColliders[0], wheelColliders[1]};
    vc.axles[1].wheels = {wheelColliders[2], wheelColliders[3]};
}

std::array<glm::vec3, 4> VehicleTuning::WheelMounts() const {
    const auto& w = wheels;
    return {glm::vec3{-w.track, w.mountHeight, w.frontZ}, glm::vec3{w.track, w.mountHeight, w.frontZ},
            glm::vec3{-w.track, w.mountHeight, w.rearZ}, glm::vec3{w.track, w.mountHeight, w.rearZ}};
}

}  // namespace zemba
