#include "platform/graphics/particle_emitter.h"

#include <algorithm>

#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/graphics/graphics_scene.h"

namespace kw {

void ParticleEmitter::awake() {
    if (maxParticles < 0) maxParticles = 0;
    particles_.resize(size_t(maxParticles));
    random_.setSeed(world().system<GraphicsScene>().nextEffectSeed());
    if (playOnAwake) play();
}

void ParticleEmitter::onEnable() {
    world().system<GraphicsScene>().add(*this);
}
void ParticleEmitter::onDisable() {
    world().system<GraphicsScene>().remove(*this);
}

void ParticleEmitter::update() {
    simulate(time().deltaTime());
}

int ParticleEmitter::emit(int count) {
    int emitted = 0;
    for (; emitted < count && count_ < int(particles_.size()); ++emitted) emitOne();
    return emitted;
}

void ParticleEmitter::play() {
    playing_ = true;
    playTime_ = 0.0f;
    emitCarry_ = 0.0f;
}

void ParticleEmitter::stop(bool clearParticles) {
    playing_ = false;
    if (clearParticles) clear();
}

void ParticleEmitter::clear() {
    count_ = 0;
}

void ParticleEmitter::emitOne() {
    const Transform& t = transform();
    Particle& p = particles_[size_t(count_++)];
    p.position = t.position() + (radius > 0.0f ? random_.insideUnitSphere() * radius : Vec3(0.0f));
    // A direction inside the cone: pick the angle from forward uniformly over the cap's area.
    const float spread = clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad;
    const float cosTheta = 1.0f - random_.value() * (1.0f - std::cos(spread));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random_.range(0.0f, 2.0f * kPi);
    const Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    const float speed = startSpeed * (1.0f - clamp01(speedVariation) * random_.value());
    p.velocity = t.rotation() * local * speed;
    p.age = 0.0f;
    p.lifetime = std::max(1e-3f, startLifetime * (1.0f - clamp01(lifetimeVariation) * random_.value()));
    p.size = startSize;
}

void ParticleEmitter::simulate(float dt) {
    if (!(dt > 0.0f)) return;
    // Age and move; the dead are replaced by the last live one, so the live ones stay packed in front.
    const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    for (int i = 0; i < count_;) {
        Particle& p = particles_[size_t(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_[size_t(--count_)];
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    float span = dt;
    if (duration > 0.0f && playTime_ + dt >= duration) {
        span = std::max(0.0f, duration - playTime_);
        playing_ = false;
    }
    playTime_ += dt;
    emitCarry_ += std::max(0.0f, emissionRate) * span;
    // A hair of slack so that rate x frame time sums that land on a whole number in exact arithmetic
    // (20 per second at 0.02 s frames) do not fall one particle short through rounding.
    const int owed = int(emitCarry_ + 1e-4f);
    emitCarry_ -= float(owed);
    emit(owed);
}

Color ParticleEmitter::colorOf(const Particle& p) const {
    return lerp(startColor, endColor, p.age / p.lifetime);
}

float ParticleEmitter::sizeOf(const Particle& p) const {
    return lerp(p.size, p.size * (startSize > 0.0f ? endSize / startSize : 1.0f), p.age / p.lifetime);
}

}  // namespace kw
