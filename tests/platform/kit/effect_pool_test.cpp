/*
 * Checks how the effect pool hands out prebuilt objects and how it answers an index it cannot
 * serve. The fixture builds a pool with one usable entry of three objects and one entry without a
 * template, plus a component that plays the caller. Objects are reused in turn, so spawning
 * changes their place and active state but never the number of objects in the world. A bad index
 * throws when a caller is named, and is logged with a null result when none is.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kit_fixture.h"
#include "platform/engine/log.h"
#include "platform/kit/effect_pool.h"

namespace kw {
namespace {

/// Counts how often its object was handed out fresh.
class Freshness : public Component {
  public:
    // Goes up with each onEnable, so a rise shows that an object was switched on anew and not
    // merely moved.
    int enables = 0;
    void onEnable() override { ++enables; }
};

// Has no behaviour; its type name and the name of its object, Rifle, are what the error message is
// searched for.
class Caller : public Component {};

class EffectPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World::LifecycleHold hold(world);
        pool = &world.spawn<EffectPool>("Pool");
        pool->entries.push_back({"casing",
                                 [](GameObject& o) {
                                     o.name = "Casing";
                                     o.addComponent<Freshness>();
                                 },
                                 3});
        // Index 1 exists but has no template to build from, so index 0 is the only one that can be
        // spawned.
        pool->entries.push_back({"broken", nullptr, 2});
        caller = &world.spawn<Caller>("Rifle");
    }
    // The instance pointer is static and would otherwise still refer to this test's pool when the
    // next test begins.
    void TearDown() override { EffectPool::instance = nullptr; }

    test::TestWorld world;
    EffectPool* pool = nullptr;
    Caller* caller = nullptr;
};

TEST_F(EffectPoolTest, BuildsItsObjectsOnceAndHandsThemOutInTurnTakingTheOldestBack) {
    EXPECT_EQ(EffectPool::instance.get(), pool);
    ASSERT_EQ(pool->size(0), 3);
    for (const auto& o : pool->objects(0)) EXPECT_FALSE(o->activeSelf());
    // Taken after the pool has built its objects, as the baseline for the check at the end.
    const size_t objectsBefore = world.objects().size();

    GameObject& a = pool->spawn(0, Vec3(1, 0, 0), kIdentity, *caller, "shellRBPoolIndex");
    GameObject& b = pool->spawn(0, Vec3(2, 0, 0), kIdentity, *caller, "shellRBPoolIndex");
    GameObject& c = pool->spawn(0, Vec3(3, 0, 0), kIdentity, *caller, "shellRBPoolIndex");
    EXPECT_EQ((std::set<GameObject*>{&a, &b, &c}).size(), 3u);
    EXPECT_TRUE(a.activeSelf() && b.activeSelf() && c.activeSelf());
    EXPECT_EQ(b.transform().position(), Vec3(2, 0, 0));

    EffectPool::release(b);  // back early: it is the next one out
    GameObject& d = pool->spawn(0, Vec3(4, 0, 0), kIdentity, *caller, "shellRBPoolIndex");
    EXPECT_EQ(&d, &b);
    // All out: the oldest (the first) is taken back, moved, and starts fresh.
    const int enables = a.getComponent<Freshness>()->enables;
    GameObject& e = pool->spawn(0, Vec3(5, 0, 0), kIdentity, *caller, "shellRBPoolIndex");
    // The turn goes on from b, the last one handed out, to c and then round to a.
    EXPECT_EQ(&e, &c);
    GameObject& f = pool->spawn(0, Vec3(6, 0, 0), kIdentity, *caller, "shellRBPoolIndex");
    EXPECT_EQ(&f, &a);
    // The object was still active when it was taken back, so the extra onEnable means it was
    // switched off and on again.
    EXPECT_EQ(a.getComponent<Freshness>()->enables, enables + 1);
    EXPECT_EQ(a.transform().position(), Vec3(6, 0, 0));
    EXPECT_EQ(world.objects().size(), objectsBefore);  // nothing built while playing
}

TEST_F(EffectPoolTest, AnIndexItDoesNotKnowIsAConfigurationErrorNamingTheCallerAndField) {
    for (int index : {2, -1, 1}) {  // past the end, negative, an entry without a template
        SCOPED_TRACE(index);
        try {
            pool->spawn(index, Vec3(0.0f), kIdentity, *caller, "projectilePoolIndex");
            // Reached only if spawn returns instead of throwing.
            ADD_FAILURE() << "no configuration error";
        } catch (const ConfigError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("'Rifle'"), std::string::npos) << message;
            EXPECT_NE(message.find("Caller"), std::string::npos) << message;
            EXPECT_NE(message.find("projectilePoolIndex"), std::string::npos) << message;
        }
        // The same check without a spawn, which lets a caller test its configured index
        // beforehand.
        EXPECT_THROW(pool->requireIndex(index, *caller, "projectilePoolIndex"), ConfigError);
    }
    EXPECT_NO_THROW(pool->requireIndex(0, *caller, "projectilePoolIndex"));
    EXPECT_TRUE(Log::contains("has no template"));

    // Without a caller (the kit's own effects), it is reported once and nothing spawns.
    EXPECT_EQ(pool->spawn(7, Vec3(0.0f), kIdentity), nullptr);
    EXPECT_EQ(pool->spawn(7, Vec3(0.0f), kIdentity), nullptr);
    // Takes the text of the newest log line and counts it, so the test does not depend on the
    // wording; two failed spawns must leave one line.
    EXPECT_EQ(Log::count(Log::lines().back().text), 1);
}

}  // namespace
}  // namespace kw
