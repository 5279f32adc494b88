/*
 * Runs PlayerStatus inside a KitWorld, where controls, weapons, motion and NPCs act together. Each
 * test builds a world, adds the player rig, changes inputs or fields, then reads flags on the
 * status or motion. Some results are there as soon as the call returns, such as the hit marker;
 * the backstab and sprint flags are read after a frame has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"

namespace kw {
namespace {

using test::KitWorld;

TEST(PlayerStatusKitTest, ABackStabIsAllowedWithABladeAtTheBackOfALivingNpc) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
    test::RecordingWeapon& blade = world.weapon(0);
    blade.meleeSwingDelay = 0.3f;
    GameObject& npc = test::addBox(world, "Npc", Vec3(0.0f, 1.6f, 1.0f), Vec3(0.5f), 13).gameObject();
    npc.addComponent<NpcController>();
    NpcHealth& health = npc.addComponent<NpcHealth>();

    struct Case {
        const char* what;
        float npcYaw;  // 0: facing away from the player
        bool melee;
        bool expected;
    };
    const Case cases[] = {
        {"at its back", 0.0f, true, true},
        {"face to face", 180.0f, true, false},
        {"side on", 90.0f, true, false},
        {"a gun", 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player stands at z = 0 and the NPC at z = 1, so yaw 0 turns the NPC's face toward +z
        // and its back to the blade.
        npc.transform().setRotation(euler(0.0f, c.npcYaw, 0.0f));
        blade.meleeSwingDelay = c.melee ? 0.3f : 0.0f;
        world.frame();
        EXPECT_EQ(world.rig.status->backstabAllowed, c.expected);
    }
    // Restores the one combination that allowed a stab, so only the NPC's death can explain the
    // refusal below.
    npc.transform().setRotation(kIdentity);
    blade.meleeSwingDelay = 0.3f;
    health.ApplyDamage(500.0f, axes::forward, Vec3(0.0f), nullptr, true, false);
    world.frame();
    EXPECT_FALSE(world.rig.status->backstabAllowed);  // nothing to stab any more
}

TEST(PlayerStatusKitTest, TheHitMarkerShowsForItsTimeAfterEachLandedHit) {
    KitWorld world;
    world.addPlayer();
    PlayerStatus& status = *world.rig.status;
    GameObject& marker = world.createObject("Marker");
    marker.setActive(false);
    status.hitMarker = &marker;
    status.hitMarkerTime = 0.3f;
    world.frame();
    status.reportHit();
    EXPECT_TRUE(marker.activeSelf());
    world.run(0.2f);
    // With 0.3 s per hit, the first would end at 0.3 s. This one, at 0.2 s, moves the end to 0.5
    // s: still up at 0.4 s, gone at 0.6 s.
    status.reportHit();  // a second hit keeps it up
    world.run(0.2f);
    EXPECT_TRUE(marker.activeSelf());
    world.run(0.2f);
    EXPECT_FALSE(marker.activeSelf());
}

TEST(PlayerStatusKitTest, CancellingAllActionsEndsTheDrawTheZoomAndTheSprint) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
    world.hold(Control::Sprint);
    world.stick(0.0f, 0.75f);
    world.run(0.2f);
    ASSERT_TRUE(world.rig.motion->sprintActive);
    world.rig.status->zoomed = true;
    // Empties the log, so the comparison sees just the calls made by the cancel.
    world.calls.clear();
    world.rig.status->cancelAllActions();
    EXPECT_EQ(world.calls, (std::vector<std::string>{"cancel Weapon0 neutral"}));
    EXPECT_FALSE(world.rig.status->zoomed);
    world.frame();
    EXPECT_FALSE(world.rig.motion->sprintActive);  // the held button waits to be let go
    world.hold(Control::Sprint, false);
    world.frame();
    world.hold(Control::Sprint);
    world.frame();
    EXPECT_TRUE(world.rig.motion->sprintActive);
}

}  // namespace
}  // namespace kw
