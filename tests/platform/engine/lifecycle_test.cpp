#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace kw {
namespace {

std::vector<std::string> g_events;

/// Records every step it receives as "<name>.<step>".
class Recorder : public Component {
public:
    std::string label;
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* step) { g_events.push_back((label.empty() ? gameObject().name : label) + "." + step); }
};

class Quiet : public Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    test::TestWorld world;
};

TEST_F(LifecycleTest, OneFrameRunsTheStepsInTheirDocumentedOrder) {
    Recorder& r = world.spawn<Recorder>("a");
    (void)r;
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.onEnable"}));
    g_events.clear();
    world.step(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

}  // namespace
}  // namespace kw
