// Ray, line, sphere and overlap queries.

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"

namespace kw {

namespace {

/// What every query lets through: colliders taking part, on a layer of the mask, triggers if asked.
struct QueryFilter {
    LayerMask mask;
    bool triggers;
    // Gives the collider a Bullet object stands for, or null if the query passes it by. The layer
    // is read from the game object at the time of the query. Switching triggers off does not
    // exclude a character mover, whatever its isTrigger says.
    Collider* accept(const btCollisionObject* o) const {
        Collider* c = detail::colliderOf(o);
        if (!c || !c->inWorld()) return nullptr;
        if (!triggers && detail::actsAsTrigger(*c)) return nullptr;
        return mask.contains(c->gameObject().layer()) ? c : nullptr;
    }
    // Bullet asks this per broadphase proxy, before any shape test, so a refused collider cannot
    // hide one behind it.
    bool accept(const btBroadphaseProxy* p) const {
        return accept(static_cast<const btCollisionObject*>(p->m_clientObject)) != nullptr;
    }
};

// Bullet hands over some normals in the object's own axes; those are turned by its rotation. A
// normal of length zero becomes (0, 1, 0), so there is a direction to report either way.
btVector3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorldSpace) {
    const btVector3 w = inWorldSpace ? n : o->getWorldTransform().getBasis() * n;
    const float len = w.length();
    return len > 0.0f ? w / len : btVector3(0, 1, 0);
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 normal;
    int triangle = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
    // Lowering m_closestHitFraction shortens the ray for the rest of the test, so later calls
    // bring only nearer hits. If a wall at 0.6 is met first and a box at 0.3 second, the box
    // replaces it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorldSpace);
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

/// One hit per collider (its nearest) for the all-hits cast.
struct EveryRay : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        float fraction;
        btVector3 normal;
        int triangle;
    };
    QueryFilter filter;
    std::vector<Hit>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
    // m_closestHitFraction keeps its starting value, since lowering it would cut off the colliders
    // behind the first one. A triangle mesh can report several triangles along one ray; they share
    // one object, so only the nearest is kept.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        const Hit h{r.m_collisionObject, r.m_hitFraction,
                    worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorldSpace),
                    r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1};
        for (Hit& old : *hits)
            if (old.object == h.object) {
                if (h.fraction < old.fraction) old = h;
                return m_closestHitFraction;
            }
        hits->push_back(h);
        return m_closestHitFraction;  // keep going to the end of the ray
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    const btCollisionObject* object = nullptr;
    btVector3 point, normal;
    int triangle = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
    // Works like ClosestRay for a moving shape, except for contacts at fraction 0. Those return
    // the current fraction unchanged, so the sweep goes on and object stays null unless something
    // farther along is struck.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorldSpace) override {
        // Touching at the very start means the sphere began inside or against it: passed by.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        point = r.m_hitPointLocal;  // Bullet gives the contact point in world space here
        normal = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorldSpace);
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

struct Touching : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*>* out = nullptr;
    bool stopAtFirst = false;
    bool found = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !(stopAtFirst && found) && filter.accept(proxy);
    }
    // Called for each contact point, so one collider can turn up several times; the search in out
    // keeps it single. The probe may arrive as either a or b, and the other one is the collider
    // found.
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        const btCollisionObject* other =
            a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        found = true;
        if (out) {
            Collider* c = detail::colliderOf(other);
            if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        }
        return 0.0f;
    }
};

void sortById(std::vector<Collider*>& v) {
    std::sort(v.begin(), v.end(), [](Collider* a, Collider* b) { return a->physicsId() < b->physicsId(); });
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Turns a Bullet hit into a RaycastHit. faceIndex and textureCoord are reset first, so a hit
// reused from an earlier cast does not keep that cast's triangle.
static void fillHit(RaycastHit& hit, const btCollisionObject* object, const Vec3& point, const Vec3& normal,
                    float distance, int triangle) {
    Collider* c = detail::colliderOf(object);
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = c;
    hit.faceIndex = -1;
    hit.textureCoord = Vec2(0.0f);
    if (c && c->shape() == Collider::Shape::Mesh) {
        auto* mesh = static_cast<MeshCollider*>(c);
        // Only a hollow mesh has faces to report. The number counts triangles in goodIndices_,
        // which keeps the mesh's own numbering, so it can go straight to textureCoordAt.
        if (!mesh->convex && triangle >= 0) {
            hit.faceIndex = triangle;
            hit.textureCoord = mesh->textureCoordAt(triangle, point);
        }
    }
}

// Checks a cast's input and sets unit and length, which are filled in only when the result is
// true. Direction (0, 0, -4) with maxDistance 10 gives (0, 0, -1) and 10, so the size of the
// direction has no effect on the reach.
bool PhysicsWorld::queryReady(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& unit,
                              float& length) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
        Log::errorOnce("physics-query-nan",
                       "a physics query was given a position, direction or distance that is "
                       "not a number; it finds nothing");
        return false;
    }
    const float dl = glm::length(direction);
    // A zero direction or a distance of zero or less finds nothing, without a report. This also
    // keeps the next line from dividing by zero.
    if (dl <= 1e-12f || maxDistance <= 0.0f) return false;
    unit = direction / dl;
    length = std::min(maxDistance, kMaxQueryDistance);
    // Comes last, so a refused query skips it, while raycast, raycastAll and sphereCast have it
    // done before they use bullet_.
    syncIfNeeded();
    return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    Vec3 unit;
    float length;
    if (!queryReady(origin, direction, maxDistance, unit, length)) return false;
    ClosestRay cb;
    cb.filter = {mask, wantsTriggers(triggers)};
    const btVector3 from = toBt(origin), to = toBt(origin + unit * length);
    bullet_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // Bullet reports how far along the segment the hit lies, from 0 to 1: 0.25 of a length of 40
    // is a distance of 10.
    const float d = cb.m_closestHitFraction * length;
    fillHit(hit, cb.m_collisionObject, origin + unit * d, toKw(cb.normal), d, cb.triangle);
    return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    RaycastHit ignored;
    return raycast(origin, direction, ignored, maxDistance, mask, triggers);
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // Cleared before the checks, so a refused cast leaves an empty list and not the previous hits.
    hits.clear();
    Vec3 unit;
    float length;
    if (!queryReady(origin, direction, maxDistance, unit, length)) return 0;
    static std::vector<EveryRay::Hit> found;  // scratch: keeps its memory from cast to cast
    found.clear();
    EveryRay cb;
    cb.filter = {mask, wantsTriggers(triggers)};
    cb.hits = &found;
    bullet_->world.rayTest(toBt(origin), toBt(origin + unit * length), cb);
    // Nearest first; colliders struck at the same distance in registration order.
    std::sort(found.begin(), found.end(), [](const EveryRay::Hit& a, const EveryRay::Hit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return detail::colliderOf(a.object)->physicsId() < detail::colliderOf(b.object)->physicsId();
    });
    hits.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const float d = found[i].fraction * length;
        fillHit(hits[i], found[i].object, origin + unit * d, toKw(found[i].normal), d, found[i].triangle);
    }
    return int(hits.size());
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::errorOnce("physics-sphere-radius",
                       "a sphere cast was given the radius " + std::to_string(radius) + "; it finds nothing");
        return false;
    }
    // A sphere of radius 0 is a point, so the ray test answers it, and ClosestSweep's rule about
    // contacts at fraction 0 does not apply.
    if (radius == 0.0f) return raycast(origin, direction, hit, maxDistance, mask, triggers);
    Vec3 unit;
    float length;
    if (!queryReady(origin, direction, maxDistance, unit, length)) return false;
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.filter = {mask, wantsTriggers(triggers)};
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * length));
    bullet_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.object) return false;
    // The distance is how far the centre travelled. A sphere of radius 0.5 cast from x = 0 along x
    // with length 10 meets a wall at x = 5 at fraction 0.45: distance 4.5, point at x = 5.
    fillHit(hit, cb.object, toKw(cb.point), toKw(cb.normal), cb.m_closestHitFraction * length, cb.triangle);
    return true;
}

bool PhysicsWorld::linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask,
                            QueryTriggers triggers) {
    // The separation serves as both direction and reach: from (0, 0, 0) to (0, 3, 4) the ray is 5
    // long. With start equal to end the length is 0 and queryReady refuses it.
    const Vec3 d = end - start;
    return raycast(start, d, hit, glm::length(d), mask, triggers);
}

bool PhysicsWorld::linecast(const Vec3& start, const Vec3& end, LayerMask mask, QueryTriggers triggers) {
    RaycastHit ignored;
    return linecast(start, end, ignored, mask, triggers);
}

namespace {

// Shared by the overlap and check queries. With a list it returns the number of distinct
// colliders, sorted by id; without one, 1 or 0. The probe lives on the stack and is not added to
// the world.
int overlap(btDiscreteDynamicsWorld& world, btCollisionShape& shape, const btTransform& pose, LayerMask mask,
            bool triggers, std::vector<Collider*>* out, bool stopAtFirst) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    Touching cb;
    cb.filter = {mask, triggers};
    cb.self = &probe;
    cb.out = out;
    cb.stopAtFirst = stopAtFirst;
    world.contactTest(&probe, cb);
    if (out) sortById(*out);
    return cb.found ? (out ? int(out->size()) : 1) : 0;
}

}  // namespace

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                QueryTriggers triggers) {
    out.clear();
    if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) return 0;
    syncIfNeeded();
    // A radius of 0 is allowed and becomes a tiny sphere of 1e-4, in effect a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    return overlap(bullet_->world, sphere, btTransform(btQuaternion::getIdentity(), toBt(center)), mask,
                   wantsTriggers(triggers), &out, false);
}

int PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                             std::vector<Collider*>& out, LayerMask mask, QueryTriggers triggers) {
    out.clear();
    if (!finite(center) || !finite(halfExtents)) return 0;
    syncIfNeeded();
    const Vec3 half = glm::max(absScale(halfExtents), Vec3(1e-4f));
    btBoxShape box(toBt(half));
    // Bullet's margin is part of the box's thickness, so it has to stay below the smallest half
    // extent. Half extents of (1, 1, 1) give 0.04, and (1, 0.02, 1) gives 0.005.
    box.setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    return overlap(bullet_->world, box, toBt(center, normalizedOrIdentity(orientation)), mask,
                   wantsTriggers(triggers), &out, false);
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) return false;
    syncIfNeeded();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // Without a list nothing is collected, and the first contact found spares the remaining
    // colliders their shape tests.
    return overlap(bullet_->world, sphere, btTransform(btQuaternion::getIdentity(), toBt(center)), mask,
                   wantsTriggers(triggers), nullptr, true) > 0;
}

bool PhysicsWorld::checkCapsule(const Vec3& start, const Vec3& end, float radius, LayerMask mask,
                                QueryTriggers triggers) {
    if (!finite(start) || !finite(end) || !std::isfinite(radius) || radius < 0.0f) return false;
    syncIfNeeded();
    const Vec3 axis = end - start;
    const float length = glm::length(axis);
    // start and end are the centres of the two round ends, and Bullet's height is the distance
    // between them. From (0, 0, 0) to (0, 2, 0) with radius 0.5 the capsule covers y from -0.5 to
    // 2.5.
    btCapsuleShape capsule(std::max(radius, 1e-4f), length);
    // Bullet's capsule stands along its own y axis, so it is turned onto the segment. Coinciding
    // ends give no direction, and a capsule of height 0 is a sphere, so the identity serves.
    const Quat turn = length > 1e-6f ? fromToRotation(axes::up, axis / length) : kIdentity;
    return overlap(bullet_->world, capsule, toBt((start + end) * 0.5f, turn), mask, wantsTriggers(triggers),
                   nullptr, true) > 0;
}

}  // namespace kw
