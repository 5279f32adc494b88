/*
 * Pins down when a world calls the steps of its components. Recorders append their steps to one
 * global list, and the tests compare that list after creating, stepping, switching or destroying
 * objects. Because the list is shared, it shows the order across objects as well as within one.
 * Tests clear it between phases so that an expectation covers just the latest action. Many frames
 * are only 0.001 s long, which is too short to owe a physics step and keeps fixedUpdate out of the
 * expected lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace kw {
namespace {

// Global so that recorders on different objects write into one sequence. It outlives a test, which
// is why SetUp empties it.
std::vector<std::string> g_events;

/// Records every step it receives as "<object>.<step>".
class Recorder : public Component {
  public:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

  private:
    void note(const char* step) { g_events.push_back(gameObject().name + "." + step); }
};

/// Counts the objects of the scene it can see when it wakes.
class Census : public Component {
  public:
    size_t seen = 0;
    // Runs the search during awake itself, so the number shows how much of the scene existed at
    // that moment. Searching later would hide a wake that came too early.
    void awake() override { seen = world().findObjectsOfType<Recorder>().size(); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events.clear(); }
    test::TestWorld world;
    using Events = std::vector<std::string>;
};

TEST_F(LifecycleTest, OneFrameRunsTheStepsInTheirDocumentedOrder) {
    world.spawn<Recorder>("a");
    world.spawn<Recorder>("b");
    EXPECT_EQ(g_events, (Events{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
    g_events.clear();
    world.step(0.02f);  // exactly one physics step
    // A step runs on both objects before the next kind of step begins, and start comes ahead of
    // the first physics step.
    EXPECT_EQ(g_events, (Events{"a.start", "b.start", "a.fixedUpdate", "b.fixedUpdate", "a.update",
                                "b.update", "a.lateUpdate", "b.lateUpdate"}));
    g_events.clear();
    // Destruction is deferred: "a" still gets its update and lateUpdate in this frame and is
    // disabled and destroyed after them.
    world.destroy(world.find("a")->transform().gameObject());
    world.step(0.01f);  // no physics step owed yet
    EXPECT_EQ(g_events,
              (Events{"a.update", "b.update", "a.lateUpdate", "b.lateUpdate", "a.onDisable", "a.onDestroy"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeNotFrames) {
    struct Counter : Component {
        int steps = 0;
        void fixedUpdate() override { ++steps; }
    };
    Counter& c = world.spawn<Counter>();
    // 0.5 s at 0.02 s per physics step gives 25 steps, although 50 frames ran.
    world.step(50, 0.01f);  // 0.5 s of game time
    EXPECT_EQ(c.steps, 25);
    world.clock().setTimeScale(0.5f);
    // Half speed turns 50 * 0.01 s into 0.25 s, which is 12.5 steps. Twelve run, making 37, and
    // the half step stays owed.
    world.step(50, 0.01f);  // 0.25 s more
    EXPECT_EQ(c.steps, 37);
    world.clock().setTimeScale(0.0f);
    // Frozen game time adds nothing to the owed half step, so the count stands still however many
    // frames pass.
    world.step(50, 0.01f);
    EXPECT_EQ(c.steps, 37);
}

TEST_F(LifecycleTest, ObjectCreatedMidFrameStartsOnTheNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            world().createObject("late").addComponent<Recorder>();
        }
    };
    world.spawn<Spawner>();
    // The new object wakes inside the spawner's update, but it gets no start, update or lateUpdate
    // in the frame that created it.
    world.step(0.001f);
    EXPECT_EQ(g_events, (Events{"late.awake", "late.onEnable"}));
    g_events.clear();
    world.step(0.001f);
    EXPECT_EQ(g_events, (Events{"late.start", "late.update", "late.lateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsOfAnInactiveObjectWakeWhenItIsFirstSwitchedOn) {
    GameObject& o = world.createObject("sleeper");
    // Must come before addComponent, since a component added to an active object wakes
    // immediately.
    o.setActive(false);
    o.addComponent<Recorder>();
    world.step(3, 0.02f);
    EXPECT_TRUE(g_events.empty());
    o.setActive(true);
    EXPECT_EQ(g_events, (Events{"sleeper.awake", "sleeper.onEnable"}));
    g_events.clear();
    world.step(0.001f);
    EXPECT_EQ(g_events, (Events{"sleeper.start", "sleeper.update", "sleeper.lateUpdate"}));
}

TEST_F(LifecycleTest, ScenesAndTemplatesWakeOnlyOnceEverythingExists) {
    Census* census = nullptr;
    world.setSceneList({{"scene", [&](World& w) {
                             // The census is added first on purpose: if it woke right away it
                             // would count 0 recorders instead of 2.
                             census = &w.createObject("census").addComponent<Census>();
                             w.createObject("r1").addComponent<Recorder>();
                             w.createObject("r2").addComponent<Recorder>();
                         }}});
    ASSERT_TRUE(world.loadSceneNow(0));
    EXPECT_EQ(census->seen, 2u);
    GameObject& copy = world.instantiate([](GameObject& root) {
        root.name = "copy";
        root.addComponent<Census>();
        root.world().createObject("child", &root).addComponent<Recorder>();
    });
    // Two recorders from the loaded scene plus the child of the copy, which is created after the
    // census on the root.
    EXPECT_EQ(copy.getComponent<Census>()->seen, 3u);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoStepsAndStartsWhenEnabled) {
    Recorder& r = world.spawn<Recorder>("a");
    // Switched off before its first frame, so awake has already run but start has not. Enabling
    // gives onEnable at once, start waits for the next frame, and awake is not repeated.
    r.setEnabled(false);
    g_events.clear();
    world.step(3, 0.02f);
    EXPECT_TRUE(g_events.empty());
    r.setEnabled(true);
    world.step(0.001f);
    EXPECT_EQ(g_events, (Events{"a.onEnable", "a.start", "a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, SwitchingOffReachesChildrenAndSwitchingOnRestoresOnlyWhatWasOn) {
    GameObject& parent = world.createObject("p");
    GameObject& child = world.createObject("c", &parent);
    GameObject& grandchild = world.createObject("g", &child);
    child.addComponent<Recorder>();
    grandchild.addComponent<Recorder>();
    // Switched off on its own account before the parent is, which is what the later checks tell
    // apart from being off through a parent.
    grandchild.setActive(false);
    world.step(0.001f);
    g_events.clear();

    parent.setActive(false);
    // The child's own switch stays on while the parent is off. That remembered state is what lets
    // it come back when the parent does.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(g_events, (Events{"c.onDisable"}));
    world.step(3, 0.02f);
    EXPECT_EQ(g_events, (Events{"c.onDisable"}));

    g_events.clear();
    parent.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());  // it was switched off by itself
    EXPECT_EQ(g_events, (Events{"c.onEnable"}));
    // A plain search skips the inactive grandchild, while passing true includes it and finds both
    // recorders.
    EXPECT_EQ(world.findObjectOfType<Recorder>(), child.getComponent<Recorder>());
    EXPECT_EQ(world.findObjectsOfType<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, TagsLayersAndFinding) {
    GameObject& a = world.createObject("enemy");
    a.tag = "Enemy";
    a.setLayer(13);
    // A refused layer leaves the previous one in place, so 13 is still read back.
    a.setLayer(32);  // refused
    EXPECT_EQ(a.layer(), 13);
    EXPECT_TRUE(Log::contains("outside 0..31"));
    EXPECT_EQ(world.findWithTag("Enemy"), &a);
    EXPECT_EQ(world.find("enemy"), &a);
    // Finding by name skips inactive objects, even though this one still exists.
    a.setActive(false);
    EXPECT_EQ(world.find("enemy"), nullptr);
}

}  // namespace
}  // namespace kw
