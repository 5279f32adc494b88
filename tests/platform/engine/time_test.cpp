/*
 * Checks how routines and delayed calls advance as a test world is stepped by hand. Each test
 * starts work on a component, moves the clock with world.step, then counts log entries or asks
 * which routines and calls are still pending. Game time follows the time scale while real time
 * does not, so the same step can finish one wait and leave another pending. The fixture supplies a
 * fresh world and host to each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace kw {
namespace {

/// A component whose routines and delayed calls write what happened, with the game time.
class Host : public Component {
  public:
    // Entries are bare tags in the order things happened, so a test can compare the whole log or
    // count a single tag.
    std::vector<std::string> log;

    Routine WaitGame(float seconds) {
        log.push_back("game:begin");
        co_await Seconds{seconds};
        log.push_back("game:end");
    }
    Routine WaitReal(float seconds) {
        log.push_back("real:begin");
        co_await RealSeconds{seconds};
        log.push_back("real:end");
    }
    // The tag is taken by value because the coroutine frame keeps its own copy. A reference to the
    // caller's temporary string would dangle once the starting statement ended. The loop has no
    // exit, so this routine runs until something stops it.
    Routine Tick(std::string tag) {
        for (;;) {
            log.push_back(tag);
            co_await NextFrame{};
        }
    }
    void Note() { log.push_back("note"); }
};

struct TimeTest : ::testing::Test {
    test::TestWorld world;
    // Members are initialised in declaration order, so world must stay above host, whose
    // initialiser spawns into it.
    Host& host = world.spawn<Host>("host");
    int count(const std::string& s) const { return int(std::count(host.log.begin(), host.log.end(), s)); }
};

TEST_F(TimeTest, RoutineRunsAtOnceUpToItsFirstWait) {
    host.startRoutine("wait", host.WaitGame(1.0f));
    EXPECT_EQ(host.log, (std::vector<std::string>{"game:begin"}));
    EXPECT_TRUE(host.isRoutineRunning("wait"));
}

TEST_F(TimeTest, FrozenClockHoldsGameWaitsAndDelayedCallsButNotRealWaits) {
    host.startRoutine("g", host.WaitGame(1.0f));
    host.startRoutine("r", host.WaitReal(1.0f));
    host.invoke(&Host::Note, "Note", 1.0f);
    world.clock().setTimeScale(0.0f);
    world.step(60, 0.02f);  // 1.2 s of real time, none of game time
    EXPECT_EQ(count("real:end"), 1);
    EXPECT_EQ(count("game:end"), 0);
    EXPECT_EQ(count("note"), 0);
    EXPECT_TRUE(host.isInvoking("Note"));
    world.clock().setTimeScale(1.0f);
    // 51 steps give 1.02 s of game time, a little over the 1 s wait, so rounding in the summed
    // steps cannot leave it unfinished.
    world.step(51, 0.02f);
    EXPECT_EQ(count("game:end"), 1);
    EXPECT_EQ(count("note"), 1);
    EXPECT_FALSE(host.isInvoking("Note"));
}

TEST_F(TimeTest, SlowMotionStretchesGameWaitsOnly) {
    world.clock().setTimeScale(0.25f);
    host.startRoutine("g", host.WaitGame(0.5f));
    host.startRoutine("r", host.WaitReal(0.5f));
    world.step(26, 0.02f);  // 0.52 s real, 0.13 s game
    EXPECT_EQ(count("real:end"), 1);
    EXPECT_EQ(count("game:end"), 0);
    world.step(75, 0.02f);  // 2.02 s real, 0.505 s game
    EXPECT_EQ(count("game:end"), 1);
}

TEST_F(TimeTest, StopByNameStopsEveryInstanceOfThatNameOnly) {
    host.startRoutine("tick", host.Tick("a"));
    host.startRoutine("tick", host.Tick("b"));
    host.startRoutine("other", host.Tick("c"));
    world.step(2, 0.01f);
    // Starting a routine logs its tag once before the first wait, and two steps add two more,
    // giving 3. The surviving "c" goes through two further steps and ends at 5.
    EXPECT_EQ(count("a"), 3);
    EXPECT_EQ(count("b"), 3);
    host.stopRoutine("tick");
    EXPECT_FALSE(host.isRoutineRunning("tick"));
    world.step(2, 0.01f);
    EXPECT_EQ(count("a"), 3);
    EXPECT_EQ(count("b"), 3);
    EXPECT_EQ(count("c"), 5);
    host.stopAllRoutines();
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(TimeTest, RoutinesEndWhenTheirObjectIsSwitchedOffOrTheirComponentGoes) {
    host.startRoutine("tick", host.Tick("t"));
    host.gameObject().setActive(false);
    EXPECT_FALSE(host.isRoutineRunning("tick"));
    host.gameObject().setActive(true);
    world.step(2, 0.01f);
    // The single entry is the one logged at the start, since the routine was ended before any
    // step.
    EXPECT_EQ(count("t"), 1) << "switching back on does not bring it back";

    Host& other = world.spawn<Host>("other");
    other.startRoutine("tick", other.Tick("o"));
    // Only the new object's routine is counted, which also shows that the host's earlier one is
    // really gone and not merely paused.
    EXPECT_EQ(world.routines().runningCount(), 1u);
    world.destroy(other.gameObject());
    // The count is read after a step, so the test does not require destroy to take effect
    // immediately.
    world.step(0.01f);
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(TimeTest, ARoutineMayStopItselfByName) {
    struct Quitter : Component {
        int runs = 0;
        Routine Loop() {
            for (;;) {
                // runs is 1 at the start, 2 after the first step and 3 after the second, when the
                // routine stops itself. The body still carries on to the co_await below, so its
                // frame has to stay alive until it suspends there. The remaining eight steps must
                // not resume it.
                if (++runs == 3) stopRoutine("loop");
                co_await NextFrame{};
            }
        }
    };
    Quitter& q = world.spawn<Quitter>();
    q.startRoutine("loop", q.Loop());
    world.step(10, 0.01f);
    EXPECT_EQ(q.runs, 3);
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(TimeTest, WaitsForPhysicsStepsAndConditions) {
    struct Waiter : Component {
        int fixedSeen = 0;
        bool flag = false;
        bool released = false;
        Routine Fixed() {
            for (int i = 0; i < 3; ++i) {
                co_await NextFixedStep{};
                ++fixedSeen;
            }
        }
        Routine Flag() {
            // The condition reads the member through this, so setting flag from outside is enough
            // to release the wait on a later step.
            co_await Until{[this] { return flag; }};
            released = true;
        }
    };
    Waiter& w = world.spawn<Waiter>();
    w.startRoutine("fixed", w.Fixed());
    w.startRoutine("flag", w.Flag());
    world.step(5, 0.01f);  // 0.05 s: two physics steps
    // The loop asks for three physics steps, so at this point the routine is still waiting for its
    // last one.
    EXPECT_EQ(w.fixedSeen, 2);
    EXPECT_FALSE(w.released);
    w.flag = true;
    world.step(0.01f);
    EXPECT_TRUE(w.released);
}

TEST_F(TimeTest, DelayedCallsRepeatCancelAndFireInDueOrder) {
    host.invoke("late", 0.3f, [this] { host.log.push_back("late"); });
    host.invoke("early", 0.1f, [this] { host.log.push_back("early"); });
    host.invokeRepeating("rep", 0.1f, 0.1f, [this] { host.log.push_back("rep"); });
    world.step(0.2f);  // both 0.1 s calls are due at once; the earlier-scheduled first
    // After 0.2 s a 0.1 s repeat has had time for two firings, yet one entry is expected. The two
    // smaller steps bring the total to 3.
    EXPECT_EQ(host.log, (std::vector<std::string>{"early", "rep"}));
    world.step(0.1f);
    world.step(0.1f);
    EXPECT_EQ(count("late"), 1);
    EXPECT_EQ(count("rep"), 3);
    host.cancelInvoke("rep");
    world.step(10, 0.1f);
    EXPECT_EQ(count("rep"), 3);
    // Without a name the question covers every pending call: "early" and "late" have fired and
    // "rep" is cancelled.
    EXPECT_FALSE(host.isInvoking());
}

TEST_F(TimeTest, DelayedCallsEndWithTheirComponent) {
    host.invoke(&Host::Note, "Note", 0.5f);
    // This destroys the component itself, so host must not be used afterwards. The checks go
    // through world instead, after 1.2 s, well past the 0.5 s due time.
    world.destroy(host);
    world.step(60, 0.02f);
    EXPECT_EQ(world.delayedCalls().count(), 0u);
}

TEST_F(TimeTest, ClockValues) {
    world.step(0.5f);  // clamped to a third of a second
    EXPECT_FLOAT_EQ(world.time().deltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(world.time().realtimeSinceStartup(), 0.5f);
    // A negative scale is held at zero, so game time can stop but not run backwards.
    world.clock().setTimeScale(-1.0f);
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    EXPECT_EQ(world.time().frameCount(), 1);
}

TEST_F(TimeTest, SteadyRoutinesTakeNoHeapAllocations) {
    // Four routines in flight together fill the pool before the baseline is read. Each later round
    // needs only one frame, and its 0.01 s wait ends within the 0.02 s step, so the frame can be
    // reused next round.
    for (int i = 0; i < 4; ++i) host.startRoutine("warm", host.WaitGame(0.01f));
    world.step(2, 0.02f);
    const uint64_t before = RoutinePool::heapAllocations();
    for (int round = 0; round < 50; ++round) {
        host.startRoutine("shot", host.WaitGame(0.01f));
        world.step(0.02f);
    }
    EXPECT_EQ(RoutinePool::heapAllocations(), before);
}

}  // namespace
}  // namespace kw
