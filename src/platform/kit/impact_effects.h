#pragma once

#include <array>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class Collider;
class EffectPool;
class LineRenderer;
class ParticleEmitter;
class PlayerMotion;
struct RaycastHit;

/// The marks shots leave: impact bursts (dust, sparks, blood, splashes by the struck object's tag),
/// bullet marks (pooled flat quads stuck to the struck object) and tracers (short streaks that fly
/// along the shot). Its emitters live in world space, so one emitter serves every impact of its kind;
/// tracers and marks are reused in turn. Nothing is created per shot.
class ImpactEffects : public Component {
  public:
    /// What a surface is made of, told by its object's tag.
    enum class Surface : uint8_t { Dirt, Flesh, Metal, Water, Wood, Glass };
    static constexpr int kSurfaceCount = 6;
    static Surface surfaceOf(const GameObject& object);

    int impactParticles = 12;        ///< particles per bullet impact
    int meleeParticles = 5;          ///< particles per melee impact
    int bulletMarkPoolIndex = -1;    ///< the effect pool's entry for bullet marks (-1: no marks)
    float bulletMarkOffset = 0.01f;  ///< metres a mark floats off the surface
    int tracerCount = 8;             ///< tracers kept ready
    float tracerSpeed = 350.0f;      ///< metres per second
    float tracerLength = 3.0f;       ///< metres of the streak
    float tracerRange = 200.0f;      ///< metres a tracer flies at most
    float tracerWidth = 0.02f;
    float defaultTracerOffset = 2.0f;  ///< metres from the start where a tracer shows, when not given
    Color tracerColor{1.0f, 0.85f, 0.5f, 0.9f};
    Ref<EffectPool> pool;      ///< the scene's pool when left empty
    Ref<PlayerMotion> motion;  ///< to tell whether the player is under water (tracer lengths)

    void awake() override;
    void update() override;
    void onDestroy() override;

    /// An impact burst of the struck `collider`'s surface at `position`, facing along `normal`.
    /// `npcAttack`: an NPC's shot (smaller, no blood spray towards the player); `melee`: a blow.
    void spawnImpact(Collider& collider, const Vec3& position, bool npcAttack, bool melee,
                     const Vec3& normal);
    /// A bullet mark where `hit` struck, stuck to the struck object (blows leave none; neither do flesh
    /// and water).
    void spawnBulletMark(const RaycastHit& hit, bool melee);
    /// A tracer from `start` along `direction`, showing from `distance` metres on (`swimDistance` while
    /// the player is under water; 0 or less: the default offset). `fromPlayer` tracers are brighter.
    void spawnTracer(const Vec3& direction, const Vec3& start, float distance, float swimDistance,
                     bool fromPlayer);

    ParticleEmitter* emitter(Surface surface) const;
    /// Tracers in flight now.
    int activeTracers() const;

    /// One streak, reused in turn.
    struct Tracer {
        Ref<LineRenderer> line;
        Vec3 origin{0.0f};
        Vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length
        float begin = 0.0f;                ///< metres from the origin where it first shows
        float travelled = 0.0f;
        float end = 0.0f;
        bool active = false;
    };
    /// Every streak, flying or waiting (for tests and debugging views).
    const std::vector<Tracer>& tracers() const { return tracers_; }

  private:
    void buildEmitters();
    void buildTracers();

    std::array<Ref<ParticleEmitter>, kSurfaceCount> emitters_;
    std::vector<Tracer> tracers_;
    size_t nextTracer_ = 0;
};

}  // namespace kw
