#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/listener_list.h"
#include "support/test_world.h"

namespace kw {
namespace {

// The kit's and the enemy package's events all go through this list, so its behaviour while it is
// being invoked matters: handlers add and remove listeners from inside events.
TEST(ListenerListTest, ChangesDuringAnInvocationTakeEffectSafely) {
    ListenerList<int> list;
    std::vector<int> calls;
    ListenerList<int>::Id second = 0;
    list.add([&](int v) {
        calls.push_back(v);
        list.remove(second);                                 // removed before its turn: skipped
        list.add([&](int w) { calls.push_back(100 + w); });  // waits for the next invocation
    });
    second = list.add([&](int v) { calls.push_back(10 + v); });
    list.invoke(1);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    calls.clear();
    list.invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{2, 102}));
    EXPECT_EQ(list.size(), 3u);
}

TEST(ListenerListTest, AListenerWithABadSceneLinkIsReportedAndTheOthersStillRun) {
    test::TestWorld world;  // for the log
    ListenerList<> list;
    int calls = 0;
    list.add([] { throw ConfigError("field 'enemyKilled' is not set"); });
    list.add([&] { ++calls; });
    list.invoke();
    list.invoke();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Log::count("an event listener failed: field 'enemyKilled' is not set"), 1);
    ListenerList<> programmer;
    programmer.add([] { throw ProgrammerError("broken invariant"); });
    EXPECT_THROW(programmer.invoke(), ProgrammerError);  // those still reach their handler
}

}  // namespace
}  // namespace kw
