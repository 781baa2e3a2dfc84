/*
 * Reads the turret values of a car from two JSON documents, settles them into one TurretRigSO, and
 * builds the turret's object tree from it. Load passes both documents to FromJson, whose Settle
 * step removes repeated types, drops bad cloud names and merges the reactor values into the
 * models, so the building code can rely on its input. AddTurret checks the mount points before it
 * creates anything, then adds the controller, the mounts, a model for every turret type, the
 * indicator and the range circle. The part nodes nest so that turning or moving one carries
 * whatever hangs below it.
 */
#include "game/turret/TurretRig.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/jobs/NativeArray.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/File.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/UiBuilder.h"
#include "game/turret/TurretArea.h"
#include "game/turret/TurretController.h"
#include "game/turret/TurretIndicator.h"
#include "game/turret/TurretLayers.h"
#include "game/turret/TurretPlacer.h"
#include "game/turret/TurretPoser.h"
#include "game/turret/TurretReactors.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelCloudMeshes.h"
#include "game/voxel/VoxelCloudSO.h"

namespace zemba {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] reading the rig and the car parts manifest

// The manifest's turret members; the rest of it belongs to the car parts' own readers.
struct TurretPartsFile {
    std::vector<TurretMountPoint> turretLocations;
    std::vector<TurretModel> turretModels;
};
ZEMBA_RECORD(TurretPartsFile, turretLocations, turretModels)

OrderedJson TurretMembers(const OrderedJson& parts) {
    // Copies just the two members that TurretPartsFile declares, so the record loader is never
    // handed the rest of the manifest. A document that is not an object gives an empty one, and a
    // missing member stays missing; both lists then load empty.
    OrderedJson out = OrderedJson::object();
    if (!parts.is_object()) return out;
    for (const char* member : {"turretLocations", "turretModels"})
        if (const auto it = parts.find(member); it != parts.end()) out[member] = *it;
    return out;
}

// Empty, or plain names (letters, digits, ' ', '_', '-', '.', not starting with '.') joined by '/'.
bool PlainContentName(const std::string& name) {
    // Walks the name one segment at a time, with [start, end) as the current segment. For
    // "turrets/minigun_base" the first pass checks 0 to 7, the second 8 to 20, and since 20 is the
    // size the name is accepted.
    std::size_t start = 0;
    while (start < name.size()) {
        // With no further '/', find returns npos, which min turns into the end of the name.
        const std::size_t end = std::min(name.find('/', start), name.size());
        // An empty segment means a leading or doubled '/'. Refusing a leading '.' rules out "."
        // and "..", so a name cannot climb out of its folder.
        if (end == start || name[start] == '.') return false;
        for (std::size_t i = start; i < end; ++i) {
            const char c = name[i];
            // The cast matters: isalnum is undefined for a negative value other than EOF, which a
            // plain char can hold for non-ASCII bytes.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_' && c != '-' && c != '.') return false;
        }
        if (end == name.size()) return true;
        start = end + 1;
        if (start == name.size()) return false;  // a trailing '/'
    }
    // Reached just for the empty name, since any other one returns from inside the loop. Empty is
    // valid and means that nothing is drawn.
    return true;
}

// Entries whose type the loader refused are left out (it said why); a second one of a type is named.
template <class T>
void KeepOnePerType(std::vector<T>& list, std::string_view file, const char* member) {
    // The first entry of a type wins and the survivors keep their order. Each entry is compared
    // with those already kept, which is quadratic but suits lists bounded by the number of part
    // types.
    std::vector<T> kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!IsPartType(list[i].type)) continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const T& k) { return k.type == list[i].type; })) {
            // The index is the entry's place in the list as it came in, not among the kept ones,
            // so the warning still points at the right entry after earlier ones were left out.
            ContentLoader::Warn(file, std::string(member) + "[" + std::to_string(i) + "].type",
                                "repeats " + std::string(PartTypeName(list[i].type)), "left out");
            continue;
        }
        kept.push_back(std::move(list[i]));
    }
    list = std::move(kept);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] looks made in code

constexpr const char* RANGE_MATERIAL = "Turret Range";
constexpr float SHOT_VOLUME = 0.35f;

// Hangs the part's cloud under `part`, whose origin sits at `pivot` of the model's space.
void PartVisual(GameObject& part, const std::string& cloudName, glm::vec3 pivot) {
    // Clouds are modelled in the space of the whole model, so the mesh is shifted back by the
    // pivot. With a pivot at y 0.7 the mesh node sits at y -0.7, and a voxel at height 1.0 is
    // still at 1.0 while the part is at rest, yet the part turns about the pivot.
    if (cloudName.empty()) return;
    for (const VoxelCloudMesh& m : VoxelCloudMeshes(cloudName)) {
        GameObject* go = GameObject::Create(m.material, &part.transform());
        go->transform().SetLocalPosition(-pivot);
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->SetSharedMesh(m.mesh);
        renderer->sharedMaterial = m.material;
    }
}

// The muzzle flash: a short forward cone of hot sparks that plays on every shot.
ParticleSystem* MuzzleFlash(GameObject& muzzle, float scale) {
    GameObject* flash = GameObject::Create("Flash", &muzzle.transform());
    auto* ps = flash->AddComponent<ParticleSystem>(12);
    // Neither loops nor starts by itself: the system stays idle until something plays it. The rate
    // is zero, so the burst of 8 at time zero is the sole source of particles.
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = 0.05f;
    ps->rateOverTime = 0.0f;
    ps->bursts = {{0.0f, 8}};
    ps->startLifetime = 0.07f;
    ps->startSpeed = 3.0f;
    ps->startSize = 0.35f * scale;
    ps->startColor = {1.0f, 0.85f, 0.4f, 1.0f};
    ps->shape = ParticleShape::Cone;
    ps->coneAngle = 15.0f;
    ps->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 0.6f, 0.2f, 0}};
    ps->sizeOverLifetime = {true, 1.0f, 0.4f};
    return ps;
}

// A flat ring of radius 1 facing up, for the range circle (scaled by the sensor radius).
const std::shared_ptr<Mesh>& RangeRingMesh() {
    // Built on the first call and kept for the rest of the run, so the range circles of all
    // turrets share one mesh.
    static const std::shared_ptr<Mesh> ring = [] {
        struct Vertex {
            glm::vec3 position;
            glm::vec3 normal;
            glm::vec2 uv;
        };
        constexpr int SEGMENTS = 64;
        constexpr float INNER = 0.97f;
        std::vector<Vertex> v;
        std::vector<std::uint32_t> idx;
        // One step more than there are segments: the last pair of vertices lies on the first but
        // has u = 1 instead of 0, so the texture does not run backwards across the closing
        // segment. That makes 65 pairs, 130 vertices.
        for (int i = 0; i <= SEGMENTS; ++i) {
            const float a = 2.0f * Math::PI * static_cast<float>(i) / SEGMENTS;
            const glm::vec3 d{std::sin(a), 0.0f, std::cos(a)};
            const float u = static_cast<float>(i) / SEGMENTS;
            // The inner vertex goes in before the outer one. The index loop depends on this order:
            // pair i is at 2i (inner) and 2i + 1 (outer).
            v.push_back({d * INNER, Math::WORLD_UP, {u, 0.0f}});
            v.push_back({d, Math::WORLD_UP, {u, 1.0f}});
        }
        for (std::uint32_t i = 0; i < SEGMENTS; ++i) {
            // For i = 0 the corners are 0, 1, 2, 3 and the triangles (0, 1, 2) and (1, 3, 2). The
            // last segment, i = 63, reaches vertex 129, the last one, so no index needs to wrap
            // round.
            const std::uint32_t in0 = 2 * i, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
            // Faces are wound so that (b - a) x (c - a) points up, toward whoever looks down on them.
            idx.insert(idx.end(), {in0, out0, in1, out0, out1, in1});
        }
        // Must match Vertex field for field, in order and float count (3 + 3 + 2), because the
        // vertices are uploaded as raw structs.
        static const std::array<VertexAttributeDescriptor, 3> layout = {
            VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
            VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
            VertexAttributeDescriptor{VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0}};
        auto m = std::make_shared<Mesh>();
        m->name = "turret range ring";
        const int vc = static_cast<int>(v.size()), ic = static_cast<int>(idx.size());
        m->SetVertexBufferParams(vc, layout);
        m->SetVertexBufferData(std::span<const Vertex>(v), 0, 0, vc);
        m->SetIndexBufferParams(ic, IndexFormat::UInt32);
        m->SetIndexBufferData(std::span<const std::uint32_t>(idx), 0, 0, ic);
        SubMeshDescriptor all;
        all.indexCount = ic;
        all.vertexCount = vc;
        m->SetSubMesh(0, all);
        m->RecalculateBounds();
        m->MarkModified();
        return m;
    }();
    return ring;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] building

void BuildModel(Transform& turret, const TurretModel& model, const TurretRigSO& rig, glm::vec3 restPosition) {
    // Makes the chain root, Base, Body, Recoil, an optional Barrel, then Tips. The manifest gives
    // pivots and muzzles in model space, so each node below subtracts its parent's pivot to get a
    // local position.
    GameObject* root = GameObject::Create(std::string(PartTypeName(model.type)), &turret);
    root->transform().SetLocalPosition(restPosition);
    // The scale sits on the root, so everything below stays in unscaled model units. At scale 2 a
    // body pivot 0.7 up ends 1.4 above the base.
    root->transform().SetLocalScale(glm::vec3(model.scale));
    auto* poser = root->AddComponent<TurretPoser>();
    poser->type = model.type;
    poser->baseRotation.smoothing = rig.baseSmoothing;
    poser->bodyRotation.smoothing = rig.bodySmoothing;

    GameObject* base = GameObject::Create("Base", &root->transform());
    PartVisual(*base, model.base, glm::vec3(0.0f));
    GameObject* body = GameObject::Create("Body", &base->transform());
    body->transform().SetLocalPosition(model.bodyPivot);
    // The body's own node under its pivot, which the recoil moves when the model has no barrel.
    GameObject* kick = GameObject::Create("Recoil", &body->transform());
    PartVisual(*kick, model.body, model.bodyPivot);

    // The tips hang under the barrel when the model has one, so the barrel carries them round and back.
    GameObject* tipParent = kick;
    glm::vec3 tipOrigin = model.bodyPivot;
    if (model.hasBarrel) {
        GameObject* barrel = GameObject::Create("Barrel", &kick->transform());
        // The parent's origin is already at the body pivot, so just the difference is left: with
        // the default pivots (0, 0.7, 0.5) - (0, 0.7, 0) = (0, 0, 0.5).
        barrel->transform().SetLocalPosition(model.barrelPivot - model.bodyPivot);
        PartVisual(*barrel, model.barrel, model.barrelPivot);
        // A spin of zero adds no reactor. A model without a barrel never gets here, so its
        // barrelSpin has no effect.
        if (model.barrelSpin > 0.0f) {
            auto* spin = barrel->AddComponent<RotaryReactor>();
            spin->maxRotationSpeed = model.barrelSpin;
            spin->rotationSpeed.smoothing = rig.spinSmoothing;
        }
        // From here on the parent and its pivot must change together, or the tips would be offset
        // by the wrong amount.
        tipParent = barrel;
        tipOrigin = model.barrelPivot;
    }
    if (model.recoil != glm::vec3(0.0f)) {
        auto* recoil = tipParent->AddComponent<RecoilReactor>();
        // The kicked position is a full local position, not an offset, so it starts from where the
        // node rests. A default barrel at z 0.5 with a recoil of -0.1 is kicked to z 0.4; without
        // a barrel the Recoil node goes from 0 to -0.1. This has to run after the barrel was
        // placed.
        recoil->recoilPosition = tipParent->transform().localPosition() + model.recoil;
        recoil->targetPosition.smoothing = rig.recoilSmoothing;
    }

    GameObject* tips = GameObject::Create("Tips", &tipParent->transform());
    for (std::size_t i = 0; i < model.muzzles.size(); ++i) {
        GameObject* tip = GameObject::Create("Tip " + std::to_string(i), &tips->transform());
        // The default muzzle (0, 0.7, 1.6) lands at z 1.1 under a barrel whose pivot is at z 0.5,
        // or at z 1.6 when it hangs under the body.
        tip->transform().SetLocalPosition(model.muzzles[i] - tipOrigin);
    }
    // One muzzle serves all the tips: flash and shot sound live on it, and the cursor reactor
    // below gets it together with the holder of the tips. It is created after them, so the tips
    // come first under the holder.
    GameObject* muzzle = GameObject::Create("Muzzle", &tips->transform());
    auto* effect = muzzle->AddComponent<ShootEffectReactor>();
    auto* sound = muzzle->AddComponent<AudioSource>();
    sound->clip = AudioClip::Get(model.shotSound);
    sound->SetVolume(SHOT_VOLUME);
    effect->shootEffect = MuzzleFlash(*muzzle, model.scale);

    auto* cursor = root->AddComponent<MuzzleCursorReactor>();
    cursor->muzzleCursorHolder = &tips->transform();
    cursor->muzzle = &muzzle->transform();
    // The poser gets the same muzzle transform as the cursor, so both work from one firing point.
    poser->muzzle = &muzzle->transform();
    poser->turretBase = &base->transform();
    poser->turretBody = &body->transform();
}

// The turret is the parent, not a model, so the indicator neither turns with the poser's parts nor
// takes on a model's scale.
void BuildIndicator(Transform& turret, float height) {
    GameObject* go = GameObject::Create("Indicator", &turret);
    go->AddComponent<Canvas>(RenderMode::WorldSpace);
    RectTransform& rect = RectTransform::Require(*go);
    rect.SetSizeDelta({140.0f, 140.0f});
    go->transform().SetLocalPosition({0.0f, height, 0.0f});
    go->transform().SetLocalScale(glm::vec3(0.01f));  // canvas units to world: 1.4 units across
    Image* ring = UiBuilder::Panel("Reload Ring", go->transform(), RectLayout{{0.5f, 0.5f}, {0.5f, 0.5f}, {120, 120}, {0, 0}},
                                   {1.0f, 0.85f, 0.3f, 0.9f}, "circle");
    // A filled image draws a fraction of its sprite, here a sweep round the circle starting at the
    // top, which is how one picture can show progress.
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = static_cast<int>(Origin360::Top);
    // Ring and counter are for display and must not take pointer hits meant for what lies behind
    // them.
    ring->SetRaycastTarget(false);
    RichTextLabel* counter = UiBuilder::Label("Bullets", go->transform(), RectLayout{{0.5f, 0.5f}, {0.5f, 0.5f}, {140, 60}, {0, 0}},
                                              "", 40.0f);
    counter->SetRaycastTarget(false);
    auto* indicator = go->AddComponent<TurretIndicator>();
    indicator->fillImage = ring;
    indicator->bulletCounter = counter;
}

}  // namespace

// The pointer leads into turretModels and is valid until that vector changes. Types are unique
// after Settle, so the first match is the one match.
const TurretModel* TurretRigSO::Model(TurretType type) const {
    for (const TurretModel& m : turretModels)
        if (m.type == type) return &m;
    return nullptr;
}

void TurretRigSO::Settle(std::string_view rigLabel, std::string_view partsLabel) {
    // Repeats go first, so that the later steps warn about kept entries alone and a lookup by type
    // has one answer. The label differs because the reactors come from the rig document and the
    // other two lists from the parts manifest.
    KeepOnePerType(turretLocations, partsLabel, "turretLocations");
    KeepOnePerType(turretModels, partsLabel, "turretModels");
    KeepOnePerType(turretReactors, rigLabel, "turretReactors");
    for (TurretModel& m : turretModels) {
        // The pairs hold pointers, so clearing a refused name below changes the model itself.
        for (auto [part, cloud] : {std::pair{"base", &m.base}, std::pair{"body", &m.body}, std::pair{"barrel", &m.barrel}})
            if (!PlainContentName(*cloud)) {
                ContentLoader::Warn(partsLabel, "turretModels." + std::string(PartTypeName(m.type)) + "." + part,
                                    "is not a content name (\"" + *cloud + "\")", "the part is not drawn");
                cloud->clear();
            }
        // Set after the name check on purpose: a barrel whose name was refused counts as no
        // barrel, and tips and recoil then move to the body.
        m.hasBarrel = !m.barrel.empty();
        if (m.muzzles.empty()) {
            ContentLoader::Warn(partsLabel, "turretModels." + std::string(PartTypeName(m.type)) + ".muzzles", "holds no point",
                                "using the default muzzle");
            // Takes the single default point, so a settled model has at least one tip to fire
            // from.
            m.muzzles = TurretModel{}.muzzles;
        }
    }
    // Copies the reactor values onto the model of the same type. A model that has no entry here
    // keeps its defaults, a recoil of -0.1 along z and no spin.
    for (const TurretReactorValues& r : turretReactors) {
        auto it = std::find_if(turretModels.begin(), turretModels.end(), [&](const TurretModel& m) { return m.type == r.type; });
        if (it == turretModels.end()) {
            // A type with reactor values but no model gets an empty model to carry them. Its
            // defaults already have a muzzle, no clouds and no barrel, so it can miss the checks
            // above. Appending may move the vector's storage, hence the iterator is taken anew.
            turretModels.emplace_back().type = r.type;
            it = turretModels.end() - 1;
        }
        it->recoil = r.recoil;
        it->barrelSpin = r.barrelSpin;
    }
}

TurretRigSO TurretRigSO::FromJson(const OrderedJson& rigJson, std::string_view rigLabel, const OrderedJson& partsJson,
                                  std::string_view partsLabel) {
    TurretRigSO rig = ContentLoader::FromJson<TurretRigSO>(rigJson, rigLabel);
    const TurretPartsFile parts = ContentLoader::FromJson<TurretPartsFile>(TurretMembers(partsJson), partsLabel);
    // These two lists are not in the record of TurretRigSO, so they are carried over by hand, and
    // before Settle, which works on them.
    rig.turretLocations = parts.turretLocations;
    rig.turretModels = parts.turretModels;
    rig.Settle(rigLabel, partsLabel);
    return rig;
}

TurretRigSO TurretRigSO::Load(const std::filesystem::path& rigPath, const std::filesystem::path& partsPath) {
    // A file that cannot be read says so and leaves its defaults; the other one still counts.
    auto read = [](const std::filesystem::path& path) {
        const std::string file = ContentLoader::Resolve(path).string();
        std::string error;
        std::optional<OrderedJson> json;
        // Reading and parsing write to the same error text, so the one warning below covers both
        // failures.
        if (const std::optional<std::string> text = File::ReadAllText(file, &error)) json = JsonRecord::Parse(*text, &error);
        if (json) return *json;
        Debug::LogWarning(file + ": cannot be read as JSON (" + error + "); using the built-in defaults.");
        // For the parts manifest an empty object means no mount points at all, so a manifest that
        // cannot be read later makes CheckMountPoints refuse the template.
        return OrderedJson::object();
    };
    return FromJson(read(rigPath), ContentLoader::Resolve(rigPath).string(), read(partsPath), ContentLoader::Resolve(partsPath).string());
}

const TurretRigSO& TurretRigSO::Shared() {
    // Loaded from the default paths on first use and kept; later changes to the files are not
    // picked up in the same run.
    static const TurretRigSO shared = Load();
    return shared;
}

bool CheckMountPoints(const TurretRigSO& rig, std::string_view templateName) {
    std::vector<ChassisType> covered;
    for (const TurretMountPoint& m : rig.turretLocations) covered.push_back(m.type);
    const std::optional<ChassisType> missing = TurretPlacer::MissingChassis(covered);
    if (!missing) return true;
    Debug::LogError("Car template '" + std::string(templateName) + "': chassis " + std::string(PartTypeName(*missing)) +
                    " has no turret mount point; the template is refused.");
    return false;
}

TurretController* AddTurret(GameObject& carRoot, const TurretRigSO& rig, const TurretConfigurationDatabaseSO& database,
                            std::string_view templateName) {
    // Comes before any creation, so a refusal leaves the car untouched. It also ensures that the
    // list of locations has a first entry, which the resting position below reads without a check.
    if (!CheckMountPoints(rig, templateName)) return nullptr;
    GameObject* turret = GameObject::Create("Turret", &carRoot.transform());
    auto* controller = turret->AddComponent<TurretController>();
    controller->guidedTypes = rig.guidedTypes;
    controller->reloadCooldown = rig.reloadCooldown;
    controller->sensorRadius = rig.sensorRadius;
    controller->aimMask = TurretLayerMask(rig.aimLayers);
    controller->environmentMask = TurretLayerMask(rig.environmentLayers);
    // Keeps an address, not a copy: the database must outlive the controller.
    controller->configDatabase = &database;

    auto* placer = turret->AddComponent<TurretPlacer>();
    GameObject* mounts = GameObject::Create("Mounts", &turret->transform());
    for (const TurretMountPoint& m : rig.turretLocations) {
        GameObject* point = GameObject::Create("Mount " + std::string(PartTypeName(m.type)), &mounts->transform());
        point->transform().SetLocalPositionAndRotation(m.position, Math::AngleAxis(m.yaw, Math::WORLD_UP));
        // The placer finds a mount by chassis type through these entries, which point at child
        // transforms of the same turret.
        placer->locations.push_back({&point->transform(), m.type});
    }

    // Until Initialize moves the car's own model to its chassis' mount, every model rests on the first.
    const glm::vec3 rest = rig.turretLocations.front().position;
    // Runs over the enumeration rather than the loaded models, so a type missing from the manifest
    // still gets its node, poser and muzzle; it just draws nothing.
    for (int i = 0; i < PartTypeCount<TurretType>(); ++i) {
        const auto type = static_cast<TurretType>(i);
        TurretModel fallback;
        fallback.type = type;
        const TurretModel* model = rig.Model(type);
        BuildModel(turret->transform(), model ? *model : fallback, rig, rest);
    }

    BuildIndicator(turret->transform(), rig.indicatorHeight);
    GameObject* circle = GameObject::Create("Range Circle", &turret->transform());
    auto* ring = circle->AddComponent<MeshRenderer>();
    ring->SetSharedMesh(RangeRingMesh());
    ring->sharedMaterial = RANGE_MATERIAL;
    ring->castShadows = false;
    // Sits on the turret and is handed the circle's transform, so the circle node itself holds
    // nothing but the renderer.
    auto* area = turret->AddComponent<TurretArea>();
    area->alignMask = TurretLayerMask(rig.groundLayers);
    area->circle = &circle->transform();
    return controller;
}

}  // namespace zemba
