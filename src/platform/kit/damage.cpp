/*
 * Routes damage to whatever component on an object can take it, either for one direct hit or for
 * every collider a blast reaches. Both paths share the same test for living NPCs and the same prop
 * handling. A blast gathers colliders, scales its effect by distance, pushes each loose body, then
 * resolves each collider to one owner so that several colliders of a character count once. Taking
 * damage can set off a further blast before the first has finished, so the working lists are kept
 * per nesting depth.
 */
#include "platform/kit/damage.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_status.h"
#include "platform/kit/props.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace kw {

namespace {

// An NPC without a controller counts as alive; one whose controller is disabled does not, nor does
// one whose death is being held.
bool npcAlive(const NpcHealth* health) {
    if (!health || health->dead() || health->deathHeld()) return false;
    const NpcController* brain = health->controller.get();
    return !brain || brain->enabled();
}

// The result says that a component was handed the damage, not that the prop broke or went off.
bool damageProps(GameObject& object, float amount) {
    bool took = false;
    if (DropOnHit* drop = object.getComponent<DropOnHit>()) {
        drop->ApplyDamage(amount);
        took = true;
    }
    if (Breakable* breakable = object.getComponent<Breakable>()) {
        breakable->ApplyDamage(amount);
        took = true;
    } else if (ExplosiveProp* explosive = object.getComponent<ExplosiveProp>()) {
        explosive->ApplyDamage(amount);
        took = true;
    } else if (Mine* mine = object.getComponent<Mine>()) {
        mine->ApplyDamage(amount);
        took = true;
    }
    return took;
}

}  // namespace

// The checks are not exclusive: an object carrying several kinds of taker passes the dose to each.
// Only the NPC health reports back whether it took it; for the others, being handed the dose
// counts as taking it.
bool applyDamage(GameObject& object, const DamageInfo& info) {
    bool took = false;
    if (NpcHealth* health = object.getComponent<NpcHealth>(); npcAlive(health))
        took |= health->ApplyDamage(info.amount, info.direction, info.attackerPosition, info.attacker,
                                    info.fromPlayer, info.explosion, nullptr, info.force);
    if (NpcBodyPart* part = object.getComponent<NpcBodyPart>(); part && npcAlive(part->health.get())) {
        part->ApplyDamage(info.amount, info.direction, info.attackerPosition, info.attacker, info.fromPlayer,
                          info.explosion);
        took = true;
    }
    if (EnemyHitBox* box = object.getComponent<EnemyHitBox>(); box && box->enemyAlive()) {
        box->Damage(info.amount, info.force, info.direction);
        took = true;
    }
    if (PlayerStatus* player = object.getComponent<PlayerStatus>(); player && !player->dead()) {
        player->ApplyDamage(info.amount, info.attacker, false);
        took = true;
    }
    if (LeanHitRelay* relay = object.getComponent<LeanHitRelay>()) {
        relay->ApplyDamage(info.amount);
        took = true;
    }
    took |= damageProps(object, info.amount);
    return took;
}

int explode(World& world, const Vec3& center, const ExplosionSettings& settings, Transform* attacker,
            bool fromPlayer, const GameObject* ignore) {
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones, before the division by the radius below.
    if (!(settings.radius > 0.0f)) return 0;
    PhysicsWorld& physics = PhysicsWorld::of(world);
    // A blast may set off another from inside this call (a mine under a barrel): each depth has its
    // own lists, kept from blast to blast so that explosions allocate nothing once warmed up.
    struct Lists {
        std::vector<Collider*> colliders;
        std::vector<Object*> done;
        std::vector<RigidBody*> pushed;
    };
    // Held by pointer because a nested blast may grow this vector; the lists the outer blast still
    // refers to then stay where they are.
    static std::vector<std::unique_ptr<Lists>> byDepth;
    static size_t depth = 0;
    if (byDepth.size() <= depth) byDepth.push_back(std::make_unique<Lists>());
    Lists& lists = *byDepth[depth];
    struct Depth {
        // Raised for the rest of the call and lowered by the destructor on every way out, so a
        // blast set off inside the loop picks the next set of lists.
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } nested;
    std::vector<Collider*>& colliders = lists.colliders;
    std::vector<Object*>& done = lists.done;
    std::vector<RigidBody*>& pushed = lists.pushed;
    done.clear();
    pushed.clear();
    physics.overlapSphere(center, settings.radius, colliders, settings.mask, QueryTriggers::Ignore);
    int hurt = 0;
    const Transform* ignored = ignore ? &ignore->transform() : nullptr;

    for (Collider* collider : colliders) {
        // Checked at each step because damage dealt earlier in this loop may have destroyed a
        // collider that is still listed.
        if (!collider || !collider->alive()) continue;
        GameObject& object = collider->gameObject();
        if (ignored && object.transform().isChildOf(*ignored)) continue;
        const Bounds box = collider->bounds();
        // Distance is measured to the nearest point of the bounding box, not to its centre, so a
        // blast inside the box has distance 0 and full effect. With radius 6, damage 150 and force
        // 600, a box 3 metres away gets falloff 0.5: 75 damage and a push of 300.
        const Vec3 nearest = glm::clamp(center, box.min, box.max);
        const float distance = glm::distance(center, nearest);
        const float falloff = clamp01(1.0f - distance / settings.radius);
        if (falloff <= 0.0f) continue;
        if (!settings.shelterMask.empty()) {
            RaycastHit wall;
            // The line runs to the centre of the box. A hit on the target's own hierarchy, above
            // or below it, is no shelter; otherwise an object on a shelter layer would shield
            // itself.
            if (physics.linecast(center, box.center(), wall, settings.shelterMask, QueryTriggers::Ignore) &&
                wall.gameObject() && !wall.gameObject()->transform().isChildOf(object.transform()) &&
                !object.transform().isChildOf(wall.gameObject()->transform()))
                continue;
        }

        // Push the body it belongs to, once.
        if (RigidBody* body = collider->attachedRigidbody();
            body && !body->isKinematic && std::find(pushed.begin(), pushed.end(), body) == pushed.end()) {
            pushed.push_back(body);
            // Lowering the origin tilts the push upwards: a body level with the centre and 3
            // metres away, with upwards at 1, is pushed along about 0.95 outwards and 0.32 up.
            const Vec3 from = center - Vec3(0.0f, settings.upwards, 0.0f);
            const Vec3 dir = normalizedOrZero(body->transform().position() - from);
            body->addForceAtPosition(dir * settings.force * falloff, nearest, ForceMode::Impulse);
        }

        // Damage what it belongs to, once: a character once however many of its parts are in reach.
        DamageInfo info;
        info.amount = settings.damage * falloff;
        info.direction = normalizedOrZero(nearest - center);
        info.attackerPosition = center;
        info.attacker = attacker;
        info.fromPlayer = fromPlayer;
        info.explosion = true;
        info.force = settings.force * falloff;
        Object* key = nullptr;
        bool took = false;
        // The key is the one object that stands for everything this collider belongs to. Body
        // parts and hit boxes resolve to their shared health, while a prop stands for itself, so
        // two colliders on one prop also count once.
        if (NpcBodyPart* part = object.getComponentInParent<NpcBodyPart>(); part && part->health) {
            key = part->health.get();
        } else if (NpcHealth* health = object.getComponentInParent<NpcHealth>()) {
            key = health;
        } else if (EnemyHitBox* hitBox = object.getComponent<EnemyHitBox>(); hitBox && hitBox->health) {
            key = hitBox->health.get();
        } else if (PlayerStatus* player = object.getComponentInParent<PlayerStatus>()) {
            key = player;
        } else {
            key = &object;
        }
        // The first collider listed for an owner sets its dose, even if a later one is nearer. The
        // push above comes before this test, so separate bodies of one character are each pushed.
        if (std::find(done.begin(), done.end(), key) != done.end()) continue;
        done.push_back(key);
        if (auto* health = dynamic_cast<NpcHealth*>(key)) {
            if (npcAlive(health))
                took = health->ApplyDamage(info.amount, info.direction, info.attackerPosition, attacker,
                                           fromPlayer, true, nullptr, info.force);
        } else if (auto* enemy = dynamic_cast<EnemyHealth*>(key)) {
            // Straight to the health: a blast is no head shot, whichever box is nearest.
            if (!enemy->dead()) {
                enemy->ApplyDamage(info.amount);
                took = true;
            }
        } else if (auto* player = dynamic_cast<PlayerStatus*>(key)) {
            if (!player->dead()) {
                player->ApplyDamage(info.amount, attacker, false);
                took = true;
            }
        } else {
            took = damageProps(object, info.amount);
        }
        if (took) ++hurt;
    }
    return hurt;
}

}  // namespace kw
