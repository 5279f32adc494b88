/*
 * Checks what references do once their target is gone, and how an absent one is reported. A
 * destroyed object stays reachable until its frame ends, after which the references to it read as
 * absent. Following an absent reference in a step logs an error and switches off the component
 * that did it, while the world keeps running. The last test covers copying, which reruns the
 * recipe an object was built from.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace kw {
namespace {

class Target : public Component {
  public:
    int hits = 0;
};

class Follower : public Component {
  public:
    // The owner and the field name are handed over so that an error can say exactly which link is
    // unset. Tests that want the failure simply leave it empty.
    Required<Target> target{this, "target"};
    Ref<Target> optional;
    int updates = 0;
    void update() override {
        // Counted before the link is followed, so an update that fails on the next line still
        // shows up as one.
        ++updates;
        target->hits++;
    }
};

TEST(References, ReadAbsentOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
    test::TestWorld world;
    Target& t = world.spawn<Target>("t");
    Ref<Target> ref(&t);
    Ref<GameObject> object(&t.gameObject());
    // A second reference made by copying, to show that it goes absent too and not just the first.
    Ref<Target> copy = ref;
    world.destroy(t.gameObject());
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    EXPECT_TRUE(t.gameObject().destroying());
    // The end of this frame carries out the destruction, which clears the references to the
    // component as well as the one to its object.
    world.step(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(object);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(world.objects().size(), 0u);
}

TEST(References, DestroyingAComponentLeavesItsObject) {
    test::TestWorld world;
    GameObject& o = world.createObject("o");
    Target& t = o.addComponent<Target>();
    Ref<Target> ref(&t);
    world.destroy(t);
    EXPECT_EQ(o.getComponent<Target>(), nullptr) << "a component being destroyed is no longer found";
    world.step(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(o.alive());
    EXPECT_TRUE(o.components().empty());
}

TEST(References, DelayedDestroyWaitsGameTime) {
    test::TestWorld world;
    Target& t = world.spawn<Target>();
    Ref<Target> ref(&t);
    world.destroy(t.gameObject(), 1.0f);
    world.clock().setTimeScale(0.0f);
    // 120 frames at time scale 0 add no game time, so the 1 s delay has not moved at all.
    world.step(120, 0.02f);
    EXPECT_TRUE(ref);
    world.clock().setTimeScale(1.0f);
    // 49 * 0.02 s is 0.98 s, just short of the delay. Two more frames reach 1.02 s, so the test
    // does not hang on rounding at exactly 1 s.
    world.step(49, 0.02f);
    EXPECT_TRUE(ref);
    world.step(2, 0.02f);
    EXPECT_FALSE(ref);
}

TEST(References, AbsentRequiredLinkIsAConfigurationErrorNamingObjectComponentAndField) {
    test::TestWorld world;
    Follower& f = world.createObject("Gunner").addComponent<Follower>();
    world.step(3, 0.02f);
    EXPECT_EQ(f.updates, 1) << "the failing component is switched off after its first failure";
    EXPECT_FALSE(f.enabled());
    EXPECT_TRUE(Log::contains("object 'Gunner', component 'Follower', field 'target' is not set"))
        << test::logText();
    EXPECT_EQ(Log::lines().size(), 1u) << test::logText();  // the error, and nothing more after it
}

TEST(References, FollowingAPlainAbsentRefIsReportedNotUndefined) {
    test::TestWorld world;
    struct Careless : Component {
        Ref<Target> target;
        void update() override { target->hits++; }
    };
    // A plain reference was given no owner or field name, so its message can name just the type it
    // points to.
    Careless& c = world.spawn<Careless>("careless");
    world.step(0.01f);
    EXPECT_FALSE(c.enabled());
    EXPECT_TRUE(Log::contains("absent reference to a Target")) << test::logText();
}

TEST(References, RequiredLinkWorksWhileItsTargetLives) {
    test::TestWorld world;
    Target& t = world.spawn<Target>("t");
    Follower& f = world.spawn<Follower>("f");
    f.target = &t;
    world.step(2, 0.01f);
    EXPECT_EQ(t.hits, 2);
    world.destroy(t.gameObject());
    // Two frames are needed: the target lives through the first one and is removed at its end, so
    // the follower fails in the second.
    world.step(2, 0.01f);
    EXPECT_FALSE(f.enabled());
}

TEST(References, ProgrammerErrorsReachTheirHandler) {
    test::TestWorld world;
    EXPECT_THROW(KW_ASSERT(1 + 1 == 3, "arithmetic is broken"), ProgrammerError);
}

TEST(Templates, CopiesRebuildTheirTemplateAndPlainObjectsCannotBeCopied) {
    test::TestWorld world;
    int built = 0;
    // The recipe names and fills the root itself. It holds built by reference, so the counter
    // shows how often it ran.
    Prefab crate = [&built](GameObject& root) {
        ++built;
        root.name = "crate";
        root.tag = "Prop";
        root.addComponent<Target>();
    };
    GameObject& a = world.instantiate(crate, Vec3(1, 2, 3), kIdentity);
    // Copying an instance runs its recipe a second time, giving the copy a component of its own.
    GameObject* b = world.instantiate(a, Vec3(4, 5, 6), kIdentity);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(b->tag, "Prop");
    EXPECT_NE(b->getComponent<Target>(), a.getComponent<Target>());
    EXPECT_EQ(b->transform().position(), Vec3(4, 5, 6));

    GameObject& plain = world.createObject("plain");
    // An object made directly has no recipe to rerun, so the result is null and callers have to
    // check for it.
    EXPECT_EQ(world.instantiate(plain, Vec3(0), kIdentity), nullptr);
    EXPECT_TRUE(Log::contains("cannot copy 'plain'"));
}

}  // namespace
}  // namespace kw
