#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "support/test_world.h"

namespace kw {
namespace {

constexpr float kFrame = 0.02f;  // frames that land exactly on the times below

/// A weapon-like controller: idle loops; "Fire" from anywhere plays a short shot that returns to idle;
/// "Sprinting" is a bool that holds the run pose; "Reload" goes from idle to a reload and back.
std::shared_ptr<AnimatorController> rifle() {
    auto c = std::make_shared<AnimatorController>("Rifle");
    c->addTrigger("Fire").addTrigger("Reload").addBool("Sprinting").addFloat("Speed").addInt("Mode", 1);
    c->addState("Idle", 2.0f, true);
    c->addState("Shot", 0.2f);
    c->addState("Run", 1.0f, true);
    c->addState("Reload", 1.0f);
    c->addAnyStateTransition("Shot").when("Fire");
    c->addExit("Shot", "Idle");
    c->addTransition("Idle", "Run").when("Sprinting");
    c->addTransition("Run", "Idle").when("Sprinting", AnimatorConditionMode::IfNot);
    c->addTransition("Idle", "Reload").when("Reload");
    c->addExit("Reload", "Idle");
    return c;
}

Animator& animated(test::TestWorld& world, std::shared_ptr<AnimatorController> c,
                   const std::string& name = "Gun") {
    Animator& a = world.spawn<Animator>(name);
    a.controller = std::move(c);
    return a;
}

TEST(Animator, TransitionsByTriggerBoolAndExit) {
    test::TestWorld world;
    Animator& a = animated(world, rifle());
    EXPECT_TRUE(a.isInitialized());
    world.step(1, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));

    // A trigger from any state, spent by the transition it starts.
    a.setTrigger("Fire");
    world.step(1, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Shot"));
    EXPECT_FALSE(a.getTrigger("Fire"));
    EXPECT_FLOAT_EQ(a.currentStateInfo().normalizedTime, 0.0f);
    // The shot does not loop: at its end it goes back to idle.
    world.step(9, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Shot"));
    world.step(1, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));

    // A bool holds a state while set.
    a.setBool("Sprinting", true);
    world.step(5, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Run"));
    a.setBool("Sprinting", false);
    world.step(1, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));

    // A trigger no transition can use yet waits (Reload only leaves Idle); fired while running, it is
    // taken once idle again.
    a.setBool("Sprinting", true);
    world.step(1, kFrame);
    a.setTrigger("Reload");
    world.step(3, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Run"));
    EXPECT_TRUE(a.getTrigger("Reload"));
    a.setBool("Sprinting", false);
    world.step(2, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Reload"));
    a.resetTrigger("Reload");
    EXPECT_FALSE(a.getTrigger("Reload"));
}

TEST(Animator, NumberConditionsAndToSelf) {
    test::TestWorld world;
    auto c = std::make_shared<AnimatorController>("Mover");
    c->addFloat("Speed").addInt("Stance").addTrigger("Hit");
    c->addState("Stand", 1.0f, true);
    c->addState("Walk", 1.0f, true);
    c->addState("Crouch", 1.0f, true);
    c->addState("Flinch", 1.0f);
    c->addTransition("Stand", "Walk").when("Speed", AnimatorConditionMode::Greater, 0.1f);
    c->addTransition("Walk", "Stand").when("Speed", AnimatorConditionMode::Less, 0.1f);
    c->addTransition("Stand", "Crouch").when("Stance", AnimatorConditionMode::Equals, 1);
    c->addTransition("Crouch", "Stand").when("Stance", AnimatorConditionMode::NotEqual, 1);
    c->addAnyStateTransition("Flinch").when("Hit").notToSelf();
    Animator& a = animated(world, c);
    struct Step {
        void (*set)(Animator&);
        const char* state;
    };
    const Step steps[] = {
        {[](Animator& x) { x.setFloat("Speed", 0.1f); }, "Stand"},  // not above the threshold
        {[](Animator& x) { x.setFloat("Speed", 2.0f); }, "Walk"},
        {[](Animator& x) { x.setFloat("Speed", 0.0f); }, "Stand"},
        {[](Animator& x) { x.setInteger("Stance", 1); }, "Crouch"},
        {[](Animator& x) { x.setInteger("Stance", 0); }, "Stand"},
        {[](Animator& x) { x.setTrigger("Hit"); }, "Flinch"},
    };
    for (const Step& s : steps) {
        s.set(a);
        world.step(1, kFrame);
        EXPECT_TRUE(a.currentStateInfo().isName(s.state)) << s.state << " vs " << a.currentStateInfo().name;
    }
    // Not back into itself: the second hit waits, and its time runs on.
    world.step(10, kFrame);
    a.setTrigger("Hit");
    world.step(1, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Flinch"));
    EXPECT_NEAR(a.currentStateInfo().normalizedTime, 0.22f, 1e-4f);
    EXPECT_TRUE(a.getTrigger("Hit"));
}

TEST(Animator, NormalisedTimeFollowsGameTimeAndSpeeds) {
    struct Case {
        const char* name;
        float timeScale;
        float speed;
        bool unscaled;
        float expected;  // after 1 s of real time in the 2 s idle
    };
    const Case cases[] = {
        {"normal", 1.0f, 1.0f, false, 0.5f},
        {"slow motion", 0.5f, 1.0f, false, 0.25f},
        {"paused", 0.0f, 1.0f, false, 0.0f},
        {"double speed", 1.0f, 2.0f, false, 1.0f},
        {"camera swing speed", 0.5f, 1.6f, false, 0.4f},
        {"unscaled while paused", 0.0f, 1.0f, true, 0.5f},
        {"negative speed held at 0", 1.0f, -1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        test::TestWorld world;
        Animator& a = animated(world, rifle());
        a.speed = c.speed;
        a.useUnscaledTime = c.unscaled;
        world.clock().setTimeScale(c.timeScale);
        world.step(50, kFrame);
        EXPECT_NEAR(a.currentStateInfo().normalizedTime, c.expected, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(a.currentStateInfo().length, 2.0f) << c.name;
    }
    // A looping state keeps counting passes; "past 0.65" reads the same way after any number of them.
    test::TestWorld world;
    Animator& a = animated(world, rifle());
    world.step(150, kFrame);
    EXPECT_NEAR(a.currentStateInfo().normalizedTime, 1.5f, 1e-4f);
    EXPECT_TRUE(a.currentStateInfo().loop);
    // The state's own speed counts too.
    auto c = rifle();
    c->addState("Slow", 1.0f, true).speed = 0.5f;
    c->setDefaultState("Slow");
    Animator& b = animated(world, c, "Other");
    world.step(50, kFrame);
    EXPECT_NEAR(b.currentStateInfo().normalizedTime, 0.5f, 1e-4f);
}

/// A cut-scene script that hears its animator's events.
class CutScene : public Component, public AnimatorEventReceiver {
  public:
    std::vector<std::string> heard;
    void onAnimatorEvent(Animator& animator, const AnimatorEvent& e) override {
        heard.push_back(e.function + "(" + e.stringParameter + ")@" +
                        std::string(animator.currentStateInfo().name));
    }
};

TEST(Animator, EventsReachReceiversOnTheObjectAndListenersInTimeOrder) {
    test::TestWorld world;
    auto c = std::make_shared<AnimatorController>("Landing");
    c->addState("Descend", 1.0f);
    c->addState("Done", 1.0f, true);
    c->addExit("Descend", "Done");
    c->addEvent("Descend", 1.0f, "StartGamePlay");
    c->addEvent("Descend", 0.0f, "Set_Player_Animtion_state", "jump");
    c->addEvent("Descend", 0.5f, "ActivateParachute");
    c->addEvent("Done", 0.25f, "Footstep");
    Animator& a = animated(world, c, "Landing");
    CutScene& scene = a.gameObject().addComponent<CutScene>();
    CutScene& elsewhere = world.spawn<CutScene>("Elsewhere");
    std::vector<std::string> listened;
    const int id =
        a.addEventListener([&](Animator&, const AnimatorEvent& e) { listened.push_back(e.function); });

    world.step(1, kFrame);
    EXPECT_EQ(scene.heard, (std::vector<std::string>{"Set_Player_Animtion_state(jump)@Descend"}));
    world.step(24, kFrame);  // 0.5 reached
    EXPECT_EQ(scene.heard.size(), 2u);
    world.step(26, kFrame);  // the end: its last event fires before the exit is taken
    world.step(14, kFrame);  // a quarter into "Done"
    const std::vector<std::string> expected = {"Set_Player_Animtion_state(jump)@Descend",
                                               "ActivateParachute()@Descend", "StartGamePlay()@Descend",
                                               "Footstep()@Done"};
    EXPECT_EQ(scene.heard, expected);
    EXPECT_EQ(listened, (std::vector<std::string>{"Set_Player_Animtion_state", "ActivateParachute",
                                                  "StartGamePlay", "Footstep"}));
    EXPECT_TRUE(elsewhere.heard.empty());

    // A looping state's event comes once per pass; a switched-off receiver and a removed listener hear
    // nothing.
    world.step(50, kFrame);
    EXPECT_EQ(scene.heard.size(), 5u);
    scene.setEnabled(false);
    a.removeEventListener(id);
    world.step(50, kFrame);
    EXPECT_EQ(scene.heard.size(), 5u);
    EXPECT_EQ(listened.size(), 5u);
}

TEST(Animator, StartsOverWhenShownAgainUnlessToldToKeepItsState) {
    for (bool keep : {false, true}) {
        test::TestWorld world;
        Animator& a = animated(world, rifle());
        a.keepStateOnDisable = keep;
        a.setBool("Sprinting", true);
        world.step(10, kFrame);
        ASSERT_TRUE(a.currentStateInfo().isName("Run"));
        a.gameObject().setActive(false);
        world.step(10, kFrame);  // hidden: no time passes
        a.gameObject().setActive(true);
        if (keep) {
            EXPECT_TRUE(a.currentStateInfo().isName("Run"));
            EXPECT_NEAR(a.currentStateInfo().normalizedTime, 0.18f, 1e-4f);
            EXPECT_TRUE(a.getBool("Sprinting"));
        } else {
            EXPECT_TRUE(a.currentStateInfo().isName("Idle"));
            EXPECT_FLOAT_EQ(a.currentStateInfo().normalizedTime, 0.0f);
            EXPECT_FALSE(a.getBool("Sprinting"));
            EXPECT_EQ(a.getInteger("Mode"), 1);  // back to its default
        }
    }
}

TEST(Animator, WithoutAControllerOrWithBadDataItKeepsGoing) {
    test::TestWorld world;
    Animator& bare = world.spawn<Animator>("Bare");
    EXPECT_FALSE(bare.isInitialized());
    bare.setTrigger("Fire");  // no controller to check against: just kept
    EXPECT_TRUE(bare.getTrigger("Fire"));
    EXPECT_TRUE(bare.currentStateInfo().name.empty());
    world.step(5, kFrame);

    Animator& a = animated(world, rifle());
    a.setTrigger("Jump");  // not declared: reported, kept for reading
    EXPECT_TRUE(a.getTrigger("Jump"));
    EXPECT_TRUE(Log::contains("has no parameter 'Jump'"));
    a.setFloat("Sprinting", 1.0f);  // a bool, not a float
    EXPECT_TRUE(Log::contains("the parameter is a bool, not a float"));
    EXPECT_FALSE(a.getBool("Sprinting"));
    a.play("Nowhere");
    EXPECT_TRUE(Log::contains("no animator state 'Nowhere'"));
    EXPECT_EQ(a.currentStateInfo(1).name, "");  // only one layer

    auto c = std::make_shared<AnimatorController>("Broken");
    c->addState("Only", 0.0f);
    c->addTransition("Only", "Missing");
    c->addTransition("Ghost", "Only");
    c->addAnyStateTransition("Only").when("Undeclared");
    EXPECT_TRUE(Log::contains("state 'Only' has the length 0"));
    EXPECT_TRUE(Log::contains("has no state 'Missing'"));
    EXPECT_TRUE(Log::contains("has no parameter 'Undeclared'"));
    Animator& b = animated(world, c, "Broken");
    world.step(5, kFrame);
    EXPECT_TRUE(b.currentStateInfo().isName("Only"));
    EXPECT_GT(b.currentStateInfo().normalizedTime, 1.0f);  // a thousandth of a second, long over
}

TEST(Animator, ExitTimeOfALoopingStateCountsOncePerPass) {
    test::TestWorld world;
    auto c = std::make_shared<AnimatorController>("Idler");
    c->addBool("Bored");
    c->addState("Idle", 1.0f, true);
    c->addState("Yawn", 1.0f, true);
    c->addTransition("Idle", "Yawn").when("Bored").exitTime(0.5f);
    Animator& a = animated(world, c);
    world.step(35, kFrame);  // 0.7: past this pass's half
    a.setBool("Bored", true);
    world.step(30, kFrame);  // 1.3: waits for the next pass's half
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));
    world.step(11, kFrame);  // 1.52
    EXPECT_TRUE(a.currentStateInfo().isName("Yawn"));
}

TEST(Animator, PlayJumpsToAStateAtATime) {
    test::TestWorld world;
    Animator& a = animated(world, rifle());
    a.play("Reload", 0.7f);
    EXPECT_TRUE(a.currentStateInfo().isName("Reload"));
    EXPECT_FLOAT_EQ(a.currentStateInfo().normalizedTime, 0.7f);
    world.step(14, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Reload"));
    world.step(2, kFrame);
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));
}

}  // namespace
}  // namespace kw
