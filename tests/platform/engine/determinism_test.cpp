#include <gtest/gtest.h>

#include "support/test_world.h"

namespace kw {
namespace {

/// Wanders about using the world's random numbers, a routine and a delayed call: enough moving parts
/// that any change in ordering or timing shows in the state hash.
class Wanderer : public Component {
  public:
    void start() override {
        startRoutine("hop", Hop());
        invokeRepeating("turn", 0.3f, 0.25f,
                        [this] { transform().rotate(Vec3(0, random().range(-90.0f, 90.0f), 0)); });
    }
    void update() override { transform().translate(axes::forward * time().deltaTime() * speed); }
    float speed = 1.0f;

  private:
    Routine Hop() {
        for (;;) {
            co_await Seconds{random().range(0.1f, 0.5f)};
            speed = random().range(0.5f, 3.0f);
            if (random().range(0, 10) == 0) world().instantiate([](GameObject& o) { o.name = "pebble"; });
        }
    }
};

uint64_t run(uint64_t seed) {
    test::TestWorld world(seed);
    for (int i = 0; i < 20; ++i) world.spawn<Wanderer>("w" + std::to_string(i));
    world.step(600, 1.0f / 60.0f);
    world.clock().setTimeScale(0.3f);
    world.step(120, 1.0f / 60.0f);
    return world.stateHash();
}

TEST(Determinism, SameSeedSameRunBitForBit) {
    const uint64_t first = run(11);
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
}

}  // namespace
}  // namespace kw
