/*
 * Runs ParticleEmitter inside a TestWorld advanced in fixed 0.02 s steps, then reads back its
 * particle count, positions and velocities. Particles come either from emit(), which adds a burst
 * at once, or from play(), which feeds them in as the world steps. Settings other than
 * maxParticles are assigned after makeEmitter() returns and before the first emission. The colour
 * and size test needs no world, as it passes a hand-made particle to the emitter's query methods.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/particle_emitter.h"
#include "support/test_world.h"

namespace kw {
namespace {

// The returned emitter belongs to an object in the world, so the caller must keep that world alive
// while using the reference.
ParticleEmitter& makeEmitter(test::TestWorld& world, int maxParticles = 50) {
    GameObject& o = world.createObject("Smoke");
    World::LifecycleHold hold(world);  // settings first, then the emitter wakes and sizes its store
    auto& e = o.addComponent<ParticleEmitter>();
    e.maxParticles = maxParticles;
    return e;
}

TEST(ParticleEmitter, BurstsAreCappedAndParticlesDieAtTheirLifetime) {
    test::TestWorld world;
    auto& e = makeEmitter(world, 10);
    e.startLifetime = 0.5f;
    EXPECT_EQ(e.emit(4), 4);
    EXPECT_EQ(e.emit(20), 6);  // the store is full: the rest are dropped
    EXPECT_EQ(e.particleCount(), 10);
    EXPECT_TRUE(e.isAlive());
    EXPECT_FALSE(e.isPlaying());
    world.step(20, 0.02f);  // 0.4 s
    EXPECT_EQ(e.particleCount(), 10);
    // 26 steps in all make 0.52 s. Stopping at exactly 25 would leave the result to float rounding
    // at the 0.5 s limit.
    world.step(6, 0.02f);  // past 0.5 s
    EXPECT_EQ(e.particleCount(), 0);
    EXPECT_FALSE(e.isAlive());
}

TEST(ParticleEmitter, PlayingEmitsAtTheRateForTheDurationAndFreezesWhilePaused) {
    test::TestWorld world;
    auto& e = makeEmitter(world);
    e.emissionRate = 20.0f;
    // Outlasts the whole test, so no particle dies and particleCount() equals the number emitted
    // so far.
    e.startLifetime = 10.0f;
    e.duration = 0.5f;
    e.play();
    world.step(10, 0.02f);  // 0.2 s: 4 particles
    EXPECT_EQ(e.particleCount(), 4);
    world.clock().setTimeScale(0.0f);
    world.step(10, 0.02f);
    EXPECT_EQ(e.particleCount(), 4);
    world.clock().setTimeScale(1.0f);
    // These steps cover a full second. Without the duration limit, 20 per second would add 20
    // particles instead of the 6 still due.
    world.step(50, 0.02f);  // the play ends at 0.5 s: 10 particles in all
    EXPECT_EQ(e.particleCount(), 10);
    EXPECT_FALSE(e.isPlaying());
}

TEST(ParticleEmitter, StopEndsEmissionAndCanClear) {
    test::TestWorld world;
    auto& e = makeEmitter(world);
    e.emissionRate = 50.0f;
    e.play();
    world.step(5, 0.02f);
    // The exact number is left open. The later comparison relies on the default startLifetime
    // outlasting these ten steps.
    const int out = e.particleCount();
    EXPECT_GT(out, 0);
    e.stop();
    world.step(5, 0.02f);
    EXPECT_EQ(e.particleCount(), out);  // live particles stay, no new ones
    e.stop(true);
    EXPECT_EQ(e.particleCount(), 0);
}

TEST(ParticleEmitter, ParticlesFlyInsideTheConeAndFallWithGravity) {
    test::TestWorld world;
    auto& e = makeEmitter(world);
    e.transform().setPosition({0, 10, 0});
    e.transform().setEulerAngles({0, 90, 0});  // forward is +x
    e.startSpeed = 5.0f;
    e.spreadAngle = 10.0f;
    e.startLifetime = 5.0f;
    e.gravity = 9.81f;
    e.emit(30);
    // Velocities are checked before any step, while gravity has not yet changed them.
    for (int i = 0; i < e.particleCount(); ++i) {
        const auto& p = e.particles()[i];
        EXPECT_LE(angleBetween(p.velocity, Vec3(1, 0, 0)), 10.0f + 1e-3f);
        EXPECT_NEAR(glm::length(p.velocity), 5.0f, 1e-4f);
    }
    // Even at 10 degrees upward the climb is about 0.87 m in this second, against a fall of about
    // 4.9 m, so each particle must end below its start.
    world.step(50, 0.02f);
    for (int i = 0; i < e.particleCount(); ++i) EXPECT_LT(e.particles()[i].position.y, 10.0f);
}

TEST(ParticleEmitter, ColourAndSizeRunFromStartToEndOverALife) {
    ParticleEmitter e;
    e.startColor = {1, 0, 0, 1};
    e.endColor = {0, 0, 1, 0};
    e.startSize = 0.2f;
    e.endSize = 1.0f;
    ParticleEmitter::Particle p;
    p.lifetime = 2.0f;
    p.size = 0.2f;
    // Halfway through the life of 2 s: red and alpha go from 1 to 0 and give 0.5, and size gives
    // 0.2 + 0.8 * 0.5 = 0.6.
    p.age = 1.0f;
    EXPECT_NEAR(e.colorOf(p).x, 0.5f, 1e-6f);
    EXPECT_NEAR(e.colorOf(p).w, 0.5f, 1e-6f);
    EXPECT_NEAR(e.sizeOf(p), 0.6f, 1e-6f);
}

TEST(ParticleEmitter, TheSameSeedGivesTheSameEffects) {
    auto run = [](uint64_t seed) {
        test::TestWorld world(seed);
        auto& e = makeEmitter(world);
        // A wide cone makes the x positions depend strongly on the random directions, so different
        // seeds show up in them.
        e.spreadAngle = 60.0f;
        e.emit(5);
        world.step(3, 0.02f);
        std::vector<float> xs;
        for (int i = 0; i < e.particleCount(); ++i) xs.push_back(e.particles()[i].position.x);
        return xs;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
}  // namespace kw
