/*
 * Writes small JSON files, some of them broken, into a temporary folder and checks what the
 * loaders and the level builder make of them. Two tests call a loader directly on a file; the last
 * points the content folder at the temporary one and loads the whole scene. The rule throughout is
 * that a bad entry costs only what depends on it, and that the log names the file or the path of
 * the field. The log and the content folder are shared state, so the log is cleared before the
 * direct loads and the folder is reset after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "content/compound_data.h"
#include "content/compound_level.h"
#include "content/data_file.h"
#include "mission/mission_controller.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace kw {
namespace {

class CompoundDataTest : public ::testing::Test {
  protected:
    CompoundDataTest() { Log::setEcho(false); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a loader opens the file.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // The body runs before the members are destroyed, so the content folder has let go of the
    // temporary one by the time that goes.
    ~CompoundDataTest() override { setContentFolder({}); }
    test::TempDir dir;
};

// What is lost depends on the field: a guard without a place goes and its two neighbours stay,
// while a piece with a bad colour is kept. The guard and piece counts tell these outcomes apart.
TEST_F(CompoundDataTest, BadFieldsAreReportedByFileAndPathAndOnlyWhatTheyBreakIsLost) {
    struct Case {
        const char* what;
        const char* json;
        const char* message;  ///< a line of the log must hold this
        size_t guards;        ///< guards of level 0 that survive
        size_t pieces;
    };
    const Case cases[] = {
        {"not JSON at all", "{ \"levels\": [ {,] }",
         "compound_level.json is not valid JSON: parse error at line 1", 0, 0},
        {"a guard without a place",
         R"({"levels": [{"playerStart": [0,0,0], "guards": [{"position": [1,0,2]}, {"position": "north"}, {"position": [3,0,4]}]}]})",
         "compound_level.json: levels[0].guards[1].position: expected 3 numbers [x, y, z], found a text", 2,
         0},
        {"a guard with damage upside down",
         R"({"levels": [{"playerStart": [0,0,0], "guards": [{"position": [1,0,2], "minDamage": 9, "maxDamage": 2}]}]})",
         "levels[0].guards[0].maxDamage: needs 0 <= minDamage <= maxDamage", 0, 0},
        {"an unknown shape",
         R"({"pieces": [{"shape": "torus", "position": [0,0,0]}, {"position": [1,1,1], "size": [2,2,2]}], "levels": [{"playerStart": [0,0,0]}]})",
         "pieces[0].shape: unknown shape \"torus\"", 0, 1},
        {"a bad colour keeps its piece",
         R"({"pieces": [{"position": [1,1,1], "color": "teal"}], "levels": [{"playerStart": [0,0,0]}]})",
         "pieces[0].color: expected a colour", 0, 1},
        {"no levels", R"({"levels": []})",
         "compound_level.json: levels: no levels in the list: playing an empty one", 0, 0},
        {"a whole number written as a fraction",
         R"({"rewards": {"perKill": 12.5}, "levels": [{"playerStart": [0,0,0]}]})",
         "rewards.perKill: expected a whole number, found a fraction", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        write("compound_level.json", c.json);
        const CompoundData data = loadCompoundData(dir / "compound_level.json");
        EXPECT_TRUE(Log::contains(c.message)) << test::logText();
        // Holds even for unreadable JSON and for an empty list. It is an ASSERT because the next
        // line reads level 0.
        ASSERT_FALSE(data.levels.empty()) << "a scene always has a level to start";
        EXPECT_EQ(data.levels[0].guards.size(), c.guards);
        EXPECT_EQ(data.pieces.size(), c.pieces);
    }
}

// Four of the six entries drop out, each for a different reason. The first weapon to claim a slot
// keeps it, so the second rifle is the one refused.
TEST_F(CompoundDataTest, WeaponsThatCannotBeBuiltAreLeftOutWithAReason) {
    write("weapons.json", R"({"weapons": [
        {"name": "Rifle", "slot": 2, "model": "rifle"},
        {"name": "Ray gun", "slot": 3, "model": "raygun"},
        {"name": "Second rifle", "slot": 2},
        {"name": "Jammed", "slot": 4, "fireRate": 0},
        {"slot": 5},
        {"name": "Shotgun", "slot": 6, "model": "shotgun", "pellets": 8, "magazine": 6, "bulletsPerReload": 1}
    ]})");
    Log::clear();
    const std::vector<WeaponData> weapons = loadWeaponData(dir / "weapons.json");
    ASSERT_EQ(weapons.size(), 2u);
    EXPECT_EQ(weapons[0].name, "Rifle");
    // The shotgun is entry 5 in the file but 1 in the result, since the list closes up. The
    // indices in the messages count positions in the file.
    EXPECT_EQ(weapons[1].projectileCount, 8);
    EXPECT_EQ(weapons[1].bulletsToReload, 1);
    for (const char* m :
         {"weapons[1].model: unknown model \"raygun\"", "weapons[2].slot: slot 2 is already taken",
          "weapons[3]: needs fireRate > 0", "weapons[4].name: missing"})
        EXPECT_TRUE(Log::contains(m)) << m << "\n" << test::logText();
}

TEST_F(CompoundDataTest, TheLevelIsBuiltFromWhatCanBeReadWhenAFileIsBroken) {
    // Set before the scene is loaded, because the level builder is given no folder and looks for
    // its files in this one.
    setContentFolder(dir.path());
    write(kCompoundLevelFile, R"({"levels": [{"playerStart": [0,0,-5], "target": "Take the hill",
        "guards": [{"position": [0,0,10]}, {"position": [1,0]}, {"position": [4,0,10]}]}]})");
    write(kWeaponsFile, "{ broken");
    test::TestWorld world;
    world.setSceneList({{"Menu", nullptr}, {"Compound", buildCompoundLevel}});
    ASSERT_TRUE(world.loadSceneNow(1));
    world.stepFrames(3, 1.0f / 60.0f);
    EXPECT_TRUE(Log::contains("weapons.json is not valid JSON")) << test::logText();
    EXPECT_TRUE(Log::contains("levels[0].guards[1].position: expected 3 numbers"));
    ASSERT_TRUE(GameManger::instance);
    EXPECT_EQ(GameManger::instance->missionTarget->text(), "Take the hill");
    EXPECT_EQ(world.findObjectsOfType<EnemyBrain>().size(), 2u);
    // Must match the guards that were really built: a total of 3, counted from the file, would ask
    // for one more kill than the level can offer.
    EXPECT_EQ(GameManger::TotalEnemyTobeKilled, 2);
}

}  // namespace
}  // namespace kw
