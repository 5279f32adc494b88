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

TEST(ListenerListTest, AFailingListenerLeavesTheListUsable) {
    ListenerList<> list;
    int calls = 0;
    ListenerList<>::Id failing = list.add([] { throw ConfigError("bad link"); });
    list.add([&] { ++calls; });
    EXPECT_THROW(list.invoke(), ConfigError);
    list.remove(failing);
    list.invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace kw
