/*
 * Turns a seed into a repeatable number stream. Every draw comes from `nextU32`, which advances
 * the state; the shape helpers redraw until a point fits, so they use a varying number of draws.
 */
#include "platform/engine/random.h"

#include <cmath>

namespace kw {

void Random::setSeed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    nextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    nextU32();
}

uint32_t Random::nextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    // The mask keeps the shift below 32 when `rot` is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
    // 2^24 + 1 evenly spaced values from 0 to 1 inclusive, all exact in a float.
    constexpr uint32_t kSteps = 1u << 24;
    const uint32_t n = uint32_t((uint64_t(nextU32()) * (kSteps + 1)) >> 32);
    return float(n) / float(kSteps);
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

int32_t Random::range(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    // Scales the draw instead of taking a remainder: for 0..10, a draw of 2^31 gives 5.
    return int32_t(int64_t(lo) + int64_t((uint64_t(nextU32()) * span) >> 32));
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        const Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        const Vec3 p = insideUnitSphere();
        const float len = glm::length(p);
        // Very short vectors are redrawn, as dividing by them would magnify rounding.
        if (len > 1e-4f) return p / len;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace kw
