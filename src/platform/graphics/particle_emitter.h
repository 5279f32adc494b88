#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/graphics/material.h"

namespace kw {

/// A simple particle system: camera-facing squares that fly from the emitter's position in a cone around its
/// forward, fall or rise with `gravity`, and fade from `startColor` to `endColor` over their life. Used for
/// muzzle flashes and smoke, barrel smoke, impact sparks and blood.
///
/// Particles live in world space: moving the emitter does not drag the ones already out. They age with game
/// time, so they freeze while the game is paused. The particle store is sized once (`maxParticles`) when
/// the emitter wakes; emitting beyond it drops the new particles, so steady play allocates nothing.
class ParticleEmitter : public Component {
  public:
    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};  ///< metres per second
        float age = 0.0f;     ///< seconds since it was emitted
        float lifetime = 1.0f;
        float size = 0.1f;  ///< edge of the square at birth, metres
    };

    // ---- settings (read at each emission) ----
    Color startColor = colors::white;
    Color endColor{1.0f, 1.0f, 1.0f,
                   0.0f};            ///< colour at the end of a particle's life (fades out by default)
    float startLifetime = 1.0f;      ///< seconds
    float lifetimeVariation = 0.0f;  ///< 0..1: lifetimes spread down to (1 - this) of `startLifetime`
    float startSpeed = 1.0f;         ///< metres per second
    float speedVariation = 0.0f;     ///< 0..1: speeds spread down to (1 - this) of `startSpeed`
    float startSize = 0.1f;          ///< metres
    float endSize = 0.1f;            ///< metres at the end of life
    float spreadAngle = 25.0f;       ///< degrees between forward and the cone's edge; 180 is all round
    float radius = 0.0f;             ///< metres: particles start anywhere inside this sphere
    float gravity = 0.0f;            ///< metres per second squared, downwards; negative rises (smoke)
    float drag = 0.0f;               ///< per second: the share of speed lost each second
    float emissionRate = 0.0f;       ///< particles per second while playing (the constant rate)
    float duration = 0.0f;           ///< seconds one play lasts; 0 plays until `stop`
    bool playOnAwake = false;
    int maxParticles = 200;  ///< fixed when the emitter wakes
    BlendMode blend = BlendMode::Transparent;

    /// Sends out `count` particles at once (whether playing or not). Returns how many fitted.
    int emit(int count);
    /// Starts emitting at `emissionRate` (for `duration`, or until `stop`).
    void play();
    /// Stops emitting; particles already out live on unless `clearParticles`.
    void stop(bool clearParticles = false);
    void clear();
    bool isPlaying() const { return playing_; }
    /// Playing, or particles still out.
    bool isAlive() const { return playing_ || count_ > 0; }
    int particleCount() const { return count_; }
    /// The live particles, the first `particleCount()` entries.
    const Particle* particles() const { return particles_.data(); }
    /// A particle's colour and size now, by its age.
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    /// Advances the particles by `dt` game seconds (the emitter's update does this every frame).
    void simulate(float dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    void emitOne();

    std::vector<Particle> particles_;
    int count_ = 0;
    bool playing_ = false;
    float playTime_ = 0.0f;   ///< seconds since `play`
    float emitCarry_ = 0.0f;  ///< fraction of a particle owed by the rate
    Random random_;
};

}  // namespace kw
