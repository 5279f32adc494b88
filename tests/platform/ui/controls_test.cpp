#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"
#include "support/test_world.h"

namespace kw {
namespace {

class ControlsTest : public ::testing::Test {
  protected:
    ControlsTest() : root(world.createObject("Canvas")) { root.addComponent<Canvas>(); }

    /// A control with an image that takes the pointer, at `min` with `size` (canvas units = pixels here).
    template <class T>
    T& control(const std::string& name, Vec2 min, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = world.createObject(name, parent ? parent : &root);
        RectTransform& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = Vec2{0, 0};
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        Image& img = o.addComponent<Image>();
        T& c = o.addComponent<T>();
        c.targetGraphic = &img;
        return c;
    }
    UiSystem& ui() { return world.system<UiSystem>(); }
    void tapAt(Vec2 p) {
        ui().pointerDown(1, p);
        ui().pointerUp(1, p);
    }

    test::TestWorld world;
    GameObject& root;
};

TEST_F(ControlsTest, SliderHoldsItsValueInRange) {
    struct Case {
        float min, max;
        bool whole;
        float set, held;
    };
    const Case cases[] = {
        {0, 100, false, 80.5f, 80.5f},  {0, 100, false, 150, 100}, {0, 100, false, -5, 0},
        {0, 100, true, 80.5f, 80},      {0, 100, true, 81.5f, 82},  // halves go to the even neighbour
        {10, 0, false, 5, 5},           {10, 0, false, 20, 10},     // bounds given the other way round
        {0.5f, 2.5f, true, 0.4f, 1},     // the nearest whole number inside non-whole bounds
        {0.2f, 0.8f, true, 0.7f, 0.2f},  // no whole number inside: the lower bound
    };
    Slider& s = control<Slider>("Slider", {0, 0}, {200, 20});
    for (const Case& c : cases) {
        s.setMinValue(c.min);
        s.setMaxValue(c.max);
        s.setWholeNumbers(c.whole);
        s.setValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.held)
            << c.min << ".." << c.max << (c.whole ? " whole" : "") << " set " << c.set;
    }

    // Raising the bounds past the value, or lowering the maximum below it, re-holds the value.
    s.setWholeNumbers(false);
    s.setMinValue(0);
    s.setMaxValue(200);
    s.setValue(150);
    s.setMaxValue(100);
    EXPECT_FLOAT_EQ(s.value(), 100);

    // Events only on a change; not-a-number is refused.
    std::vector<float> heard;
    s.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    s.setValue(100);
    s.setValue(40);
    s.setValue(NAN);
    s.setValueWithoutNotify(60);
    EXPECT_EQ(heard, (std::vector<float>{40}));
    EXPECT_FLOAT_EQ(s.value(), 60);
}

TEST_F(ControlsTest, SliderFillFollowsTheValueAndCarriesTheColour) {
    Slider& bar = control<Slider>("Health", {0, 0}, {200, 20});
    GameObject& fill = world.createObject("Fill", &bar.gameObject());
    bar.fillRect = &fill.addComponent<RectTransform>();
    bar.fillRect->stretch();  // the slider moves its anchors; it keeps no extra size
    fill.addComponent<Image>();
    bar.setMaxValue(200);
    bar.setValue(50);
    EXPECT_FLOAT_EQ(bar.fillRect->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(bar.fillRect->screenRect().size.x, 50.0f);
    bar.setFillColor(colors::red);
    EXPECT_EQ(bar.fillImage()->color, colors::red);

    // A press on the track sets the value from where it landed, and a drag follows.
    ui().pointerDown(0, {150, 10});
    EXPECT_FLOAT_EQ(bar.value(), 150);
    ui().pointerMove(0, {300, 10});
    EXPECT_FLOAT_EQ(bar.value(), 200);
    ui().pointerUp(0, {300, 10});
}

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOn) {
    GameObject& g = world.createObject("Gender");
    ToggleGroup& group = g.addComponent<ToggleGroup>();
    Toggle& male = control<Toggle>("Male", {0, 0}, {50, 50});
    Toggle& female = control<Toggle>("Female", {60, 0}, {50, 50});
    Toggle& other = control<Toggle>("Other", {120, 0}, {50, 50});
    female.setIsOnWithoutNotify(true);
    other.setIsOnWithoutNotify(true);
    for (Toggle* t : {&male, &female, &other}) t->setGroup(&group);
    // Joining switched on where one is on already: the newcomer goes off.
    EXPECT_EQ(group.activeToggles(), (std::vector<Toggle*>{&female}));

    std::vector<std::string> heard;
    for (Toggle* t : {&male, &female, &other})
        t->onValueChanged.addListener(
            [&, t](bool on) { heard.push_back(t->gameObject().name + (on ? "+" : "-")); });

    tapAt({25, 25});  // male
    EXPECT_TRUE(male.isOn());
    EXPECT_FALSE(female.isOn());
    EXPECT_EQ(heard, (std::vector<std::string>{"Female-", "Male+"}));
    EXPECT_EQ(group.firstActiveToggle(), &male);

    // Tapping the one that is on does nothing: the group must keep one.
    heard.clear();
    tapAt({25, 25});
    male.setIsOn(false);
    EXPECT_TRUE(male.isOn());
    EXPECT_TRUE(heard.empty());

    // A group that allows it can be left empty; the game can also clear it outright.
    group.allowSwitchOff = true;
    tapAt({25, 25});
    EXPECT_FALSE(group.anyTogglesOn());
    EXPECT_EQ(group.firstActiveToggle(), nullptr);
    group.allowSwitchOff = false;
    other.setIsOn(true);
    group.setAllTogglesOff();
    EXPECT_FALSE(group.anyTogglesOn());
}

TEST_F(ControlsTest, ToggleGroupStartsValidAndCheckMarkFollows) {
    ToggleGroup& group = world.createObject("Group").addComponent<ToggleGroup>();
    Toggle& a = control<Toggle>("A", {0, 0}, {50, 50});
    Toggle& b = control<Toggle>("B", {60, 0}, {50, 50});
    GameObject& check = world.createObject("Check", &b.gameObject());
    b.graphic = &check.addComponent<Image>();
    a.setGroup(&group);
    b.setGroup(&group);
    world.step(1, 0.02f);  // the group's first frame: none was on, so the first goes on
    EXPECT_TRUE(a.isOn());
    EXPECT_FALSE(b.graphic->enabled());
    b.setIsOn(true);
    EXPECT_TRUE(b.graphic->enabled());
    EXPECT_FALSE(a.isOn());
}

TEST_F(ControlsTest, ButtonClicksOnlyWhenTappedInteractableAndUncovered) {
    Button& play = control<Button>("Play", {100, 100}, {200, 80});
    int clicks = 0;
    play.onClick.addListener([&] { ++clicks; });

    tapAt({150, 120});
    EXPECT_EQ(clicks, 1);

    // Pressed state while held; released somewhere else is no tap.
    ui().pointerDown(2, {150, 120});
    EXPECT_EQ(play.state(), Selectable::State::Pressed);
    ui().pointerUp(2, {600, 600});
    EXPECT_EQ(play.state(), Selectable::State::Normal);
    EXPECT_EQ(clicks, 1);

    play.interactable = false;
    tapAt({150, 120});
    play.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(play.state(), Selectable::State::Disabled);
    play.interactable = true;

    // A panel drawn over the button swallows the tap; its label does not.
    GameObject& label = world.createObject("Label", &play.gameObject());
    label.addComponent<RectTransform>().stretch();
    label.addComponent<Text>().setText("PLAY");
    tapAt({150, 120});
    EXPECT_EQ(clicks, 2);
    control<Selectable>("Cover", {0, 0}, {400, 400}).interactable = false;
    tapAt({150, 120});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, TapByNameGoesThroughTheSameRouting) {
    Button& ok = control<Button>("OkButton", {100, 100}, {100, 50});
    int clicks = 0;
    ok.onClick.addListener([&] { ++clicks; });
    EXPECT_TRUE(ui().tap("OkButton"));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui().tap("NoSuchButton"));

    ok.interactable = false;
    EXPECT_FALSE(ui().tap("OkButton"));
    ok.interactable = true;
    control<Selectable>("Popup", {0, 0}, {1280, 720});
    EXPECT_FALSE(ui().tap("OkButton"));
    EXPECT_TRUE(Log::contains("covered by 'Popup'")) << test::logText();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ListenersMayRemoveThemselvesWhileTheEventRuns) {
    Button& b = control<Button>("B", {0, 0}, {10, 10});
    std::vector<int> order;
    ListenerId once = 0;
    once = b.onClick.addListener([&] {
        order.push_back(1);
        b.onClick.removeListener(once);
        b.onClick.addListener([&] { order.push_back(3); });  // hears the next click only
    });
    b.onClick.addListener([&] { order.push_back(2); });
    b.click();
    b.click();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 3}));
}

TEST_F(ControlsTest, InputFieldCountsCharactersAndFiltersWhatIsTyped) {
    InputField& name = control<InputField>("Name", {0, 0}, {300, 40});
    GameObject& shown = world.createObject("Shown", &name.gameObject());
    name.textComponent = &shown.addComponent<Text>();
    tapAt({10, 10});
    ASSERT_TRUE(name.isFocused());

    name.setCharacterLimit(5);
    ui().textInput("Zoë\n\x01");  // a line break and a control character are dropped
    EXPECT_EQ(name.text(), "Zoë");
    EXPECT_EQ(name.caretPosition(), 3);
    ui().textInput("\xC3");  // a cut-off character is dropped
    ui().textInput("éèê");   // only two fit
    EXPECT_EQ(name.text(), "Zoëéè");
    EXPECT_EQ(name.length(), 5);
    ui().keyInput(UiSystem::Key::Left);
    ui().keyInput(UiSystem::Key::Backspace);  // removes "é", a two-byte character, whole
    EXPECT_EQ(name.text(), "Zoëè");
    EXPECT_EQ(name.textComponent->text(), "Zoëè");
    ui().keyInput(UiSystem::Key::Home);
    ui().keyInput(UiSystem::Key::Delete);
    EXPECT_EQ(name.text(), "oëè");

    std::string ended;
    name.onEndEdit.addListener([&](const std::string& t) { ended = t; });
    tapAt({900, 700});  // a tap elsewhere ends the edit
    EXPECT_FALSE(name.isFocused());
    EXPECT_EQ(ended, "oëè");
    ui().textInput("x");  // not focused: nothing goes in
    EXPECT_EQ(name.text(), "oëè");

    // One field takes the keys at a time.
    InputField& age = control<InputField>("Age", {0, 100}, {300, 40});
    name.activateInputField();
    age.activateInputField();
    EXPECT_FALSE(name.isFocused());
    ui().textInput("42");
    EXPECT_EQ(age.text(), "42");
    EXPECT_EQ(name.text(), "oëè");
    age.deactivateInputField();

    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, "-12-3a4", "-1234"},
        {InputField::ContentType::DecimalNumber, "1.5.2", "1.52"},
        {InputField::ContentType::Alphanumeric, "ab c_9é", "abc9"},
    };
    for (const Case& c : cases) {
        name.contentType = c.type;
        name.setCharacterLimit(0);
        name.setText("");
        name.activateInputField();
        name.insert(c.typed);
        EXPECT_EQ(name.text(), c.kept) << c.typed;
        name.deactivateInputField();
    }
}

TEST_F(ControlsTest, ScrollbarSnapsToItsSteps) {
    Scrollbar& bar = control<Scrollbar>("Scroll", {0, 0}, {400, 20});
    GameObject& area = world.createObject("Area", &bar.gameObject());
    area.addComponent<RectTransform>().stretch();
    GameObject& handle = world.createObject("Handle", &area);
    bar.handleRect = &handle.addComponent<RectTransform>();
    bar.handleRect->stretch();
    bar.setSize(0.25f);
    bar.setNumberOfSteps(5);
    bar.setValue(0.6f);
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    EXPECT_FLOAT_EQ(bar.handleRect->screenRect().min.x, 150.0f);  // 0.5 of the 300 the handle can travel
    bar.setValue(2.0f);
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
}

}  // namespace
}  // namespace kw
