/*
 * Loads scenes by build index and checks what is replaced, what survives and what is written to
 * disk on the way. The fixture registers three small scenes and loads the first, so each test
 * starts with its one object present. Loads asked for through loadScene or loadSceneAsync move
 * forward as the world is stepped, while loadSceneNow completes within the call.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/test_world.h"

namespace kw {
namespace {

struct Marker : Component {
    bool destroyed = false;
    int* destroyCount = nullptr;
    void onDestroy() override {
        // The counter is optional: a marker without one is destroyed without counting.
        if (destroyCount) ++*destroyCount;
    }
};

struct SceneTest : ::testing::Test {
    test::TestWorld world;
    int destroyed = 0;
    void SetUp() override {
        // The name is captured as a bare pointer, which holds because the names passed below are
        // string literals.
        auto scene = [this](const char* name) {
            return SceneDefinition{
                name, [this, name](World& w) {
                    w.createObject(std::string(name) + "-object").addComponent<Marker>().destroyCount =
                        &destroyed;
                }};
        };
        world.setSceneList({scene("intro"), scene("menu"), scene("level")});
        // Three frames spread the loading part over 0.3, 0.6 and 0.9. The remaining tenth belongs
        // to the activation.
        world.setLoadFrames(3);
        ASSERT_TRUE(world.loadSceneNow(0));
    }
};

TEST_F(SceneTest, AsyncLoadClimbsToNineTenthsThenActivates) {
    auto load = world.loadSceneAsync(2);
    // Set before the first step, so the load reaches 0.9 in the third frame and waits there with
    // the old scene still active.
    load->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        world.step(0.01f);
        seen.push_back(load->progress);
    }
    EXPECT_FLOAT_EQ(seen[0], 0.3f);
    EXPECT_FLOAT_EQ(seen[2], 0.9f);
    EXPECT_FLOAT_EQ(seen[4], 0.9f) << "held at 0.9 until activation is allowed";
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    load->allowSceneActivation = true;
    world.step(0.01f);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_EQ(world.activeSceneName(), "level");
    EXPECT_NE(world.find("level-object"), nullptr);
    EXPECT_EQ(world.find("intro-object"), nullptr);
    // One marker existed, on the object of the first scene. Leaving that scene destroys it exactly
    // once.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(SceneTest, PersistentObjectsSurviveLoadsAndSceneTimeRestarts) {
    GameObject& keeper = world.createObject("keeper");
    GameObject& child = world.createObject("keeper-child", &keeper);
    // Marking the root is enough: the child comes along although it was never marked itself.
    world.dontDestroyOnLoad(keeper);
    world.step(30, 0.02f);
    world.loadScene(1);
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_TRUE(keeper.alive());
    EXPECT_TRUE(child.alive());
    // 30 * 0.02 s had passed before the load. The switch happens within the following step and
    // sets the scene's time back to zero.
    EXPECT_NEAR(world.time().timeSinceLevelLoad(), 0.0f, 1e-6f);
    world.step(10, 0.02f);
    EXPECT_NEAR(world.time().timeSinceLevelLoad(), 0.2f, 1e-5f);
}

TEST_F(SceneTest, BadBuildIndexIsReportedAndTheSceneStays) {
    // One below the list, the first index past its end and one far beyond it. The caller still
    // gets a load object, already finished and marked failed, so waiting on it does not hang.
    for (int index : {-1, 3, 99}) {
        Log::clear();
        auto load = world.loadSceneAsync(index);
        EXPECT_TRUE(load->failed);
        EXPECT_TRUE(load->isDone);
        EXPECT_TRUE(Log::contains("scene build index " + std::to_string(index) +
                                  " is outside the scene list (0 to 2)"))
            << test::logText();
        EXPECT_FALSE(world.loadSceneNow(index));
        world.step(3, 0.02f);
        EXPECT_EQ(world.activeSceneIndex(), 0);
        EXPECT_NE(world.find("intro-object"), nullptr);
    }
}

TEST_F(SceneTest, SceneLoadFlushesTheSettingsStore) {
    test::TempDir dir;
    test::TestWorld saving(1, dir.path());
    // A scene without a builder function is allowed and is simply empty.
    saving.setSceneList({{"a", nullptr}, {"b", nullptr}});
    saving.settings().setInt("cash", 42);
    ASSERT_TRUE(saving.settings().dirty());
    ASSERT_TRUE(saving.loadSceneNow(1));
    EXPECT_FALSE(saving.settings().dirty());
    // A second store reads the file itself, so the value cannot come from the memory of the first.
    SettingsStore reread(dir / "settings.kws");
    EXPECT_EQ(reread.getInt("cash"), 42);
    // The log of a world with a data folder also goes to a file there.
    Log::info("a line for the file");
    // Read while the world is still running, so the line must reach the file without waiting for
    // shutdown.
    std::ifstream log(dir / "kestrowind.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("a line for the file"), std::string::npos);
}

}  // namespace
}  // namespace kw
