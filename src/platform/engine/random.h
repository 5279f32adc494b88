#pragma once

#include <cstdint>

#include "platform/engine/math.h"

namespace kw {

/// Seeded random numbers (PCG32) with the engine's conventions: float ranges include both ends, integer
/// ranges exclude the upper bound, `value()` is uniform in 0..1 with both ends included.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }

    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t nextU32();
    float value();                          ///< 0..1, both ends included
    float range(float lo, float hi);        ///< lo..hi, both ends included
    int32_t range(int32_t lo, int32_t hi);  ///< lo..hi-1; lo when hi <= lo
    Vec3 insideUnitSphere();
    Vec3 onUnitSphere();
    Vec2 insideUnitCircle();

    uint64_t state() const { return state_; }  ///< for state hashes

  private:
    uint64_t seed_ = 1;
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace kw
