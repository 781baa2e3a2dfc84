/*
 * Detaches the range circle once, then each update places it under the object and scales it; the
 * enable, disable and destroy callbacks must show, hide and destroy it explicitly, because it no
 * longer hangs under the object.
 */
#include "game/turret/TurretArea.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "game/turret/TurretController.h"

namespace zemba {

void TurretArea::Awake() {
    turret = GetComponentInParent<TurretController>(true);
    if (Transform* c = circle.Get()) {
        c->SetParent(nullptr, true);
        c->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    ShowCircle(gameObject().activeInHierarchy());
}

void TurretArea::OnEnable() { ShowCircle(true); }
void TurretArea::OnDisable() { ShowCircle(false); }

void TurretArea::OnDestroy() {
    if (Transform* c = circle.Get()) Destroy(&c->gameObject());
}

void TurretArea::ShowCircle(bool shown) {
    if (Transform* c = circle.Get()) c->gameObject().SetActive(shown);
}

void TurretArea::Update() {
    Transform* c = circle.Get();
    if (!c) return;
    const glm::vec3 position = transform().position();
    QueryFilter ground;
    ground.layerMask = alignMask;
    RaycastHit hit;
    // The ray starts 1 above the object and is 10 long, so it finds ground down to 9 below; on a
    // miss the circle sits at the object's own position.
    if (Physics::Raycast(position + Math::WORLD_UP * PROBE_HEIGHT, -Math::WORLD_UP, hit, PROBE_LENGTH, ground))
        c->SetPosition(hit.point + Math::WORLD_UP * GROUND_LIFT);
    else
        c->SetPosition(position);
    const float radius = turret ? turret->sensorRadius : 1.0f;
    c->SetLocalScale(glm::vec3(radius));
}

}  // namespace zemba
