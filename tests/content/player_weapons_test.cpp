/*
 * Checks the player's guns in the loaded level, by sight and by sound. For the sights, the view
 * ray of the weapon camera is tested against the parts of the held gun's model while aiming, and a
 * hit on one means the aim point is covered. For the sounds, the guns found in the level are
 * compared with one another and with their own reload times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "compound_play.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/held_weapon.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

using test::CompoundPlay;

/// Whether the ray from `origin` along `direction` passes through `part` drawn at `placement`. Every
/// shape counts as the box around it, which can only make a covered sight line more likely.
bool rayMeetsPart(const Vec3& origin, const Vec3& direction, const Mat4& placement, const MeshPart& part) {
    // These two shapes are two units tall before scaling, so their height is doubled to make the
    // unit cube enclose them.
    const bool tall = part.shape == PrimitiveShape::Cylinder || part.shape == PrimitiveShape::Capsule;
    const Mat4 box = placement * glm::translate(Mat4(1.0f), part.position) * glm::mat4_cast(part.rotation) *
                     glm::scale(Mat4(1.0f), part.scale * Vec3(1.0f, tall ? 2.0f : 1.0f, 1.0f));
    const Mat4 toBox = glm::inverse(box);
    const Vec3 o = Vec3(toBox * glm::vec4(origin, 1.0f));
    // The zero w keeps the translation out of a direction. It is not normalised again, so
    // distances along the ray mean the same on all three axes.
    const Vec3 d = Vec3(toBox * glm::vec4(direction, 0.0f));
    // Starting at zero leaves out whatever lies behind the eye.
    float enter = 0.0f, leave = 1e9f;
    for (int axis = 0; axis < 3; ++axis) {
        // The ray runs parallel to this pair of faces, and dividing would blow up. It misses if it
        // starts outside them; otherwise this axis sets no limit.
        if (std::fabs(d[axis]) < 1e-9f) {
            if (std::fabs(o[axis]) > 0.5f) return false;
            continue;
        }
        float a = (-0.5f - o[axis]) / d[axis], b = (0.5f - o[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        // The ray is inside the box where the three axis ranges overlap. From z = -2 with
        // direction 1 it is between the z faces from 1.5 to 2.5; if x gives -7 to 3, the overlap
        // stays 1.5 to 2.5 and it hits. If x gives -11 to -1, leave drops below enter and it
        // misses.
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    return true;
}

TEST(PlayerWeapons, AimedDownTheSightsNothingOfTheGunCoversTheAimPoint) {
    // The equipped gun is the one in hand; each kind of model in turn.
    for (int equipped = 0; equipped <= 3; ++equipped) {
        // The level is loaded afresh for each gun, since the equipped weapon has to be stored
        // before loading.
        CompoundPlay play(1, [&](SettingsStore& s) { s.setInt(keys::kEquipedWeapon, equipped); });
        play.startMission();
        play.seconds(2.0f);  // the gun is up
        play.rig.setHeld(Control::Aim, InputSource::Script, true);
        play.seconds(1.0f);
        const HeldWeapon* gun = play.player().currentWeapon();
        ASSERT_NE(gun, nullptr);
        SCOPED_TRACE(gun->gameObject().name);
        // Without this, a gun still held at the hip could pass without its sights having been
        // tested.
        ASSERT_TRUE(play.player().zoomed);
        const Transform& eye = play.world.find("ViewModelCamera")->transform();
        std::vector<MeshRenderer*> parts;
        gun->gameObject().getComponentsInChildren<MeshRenderer>(parts);
        ASSERT_FALSE(parts.empty());
        for (const MeshRenderer* r : parts) {
            if (!r->mesh || !r->enabled()) continue;
            for (const MeshPart& part : r->mesh->parts)
                EXPECT_FALSE(
                    rayMeetsPart(eye.position(), eye.forward(), r->transform().localToWorldMatrix(), part))
                    << r->gameObject().name << " part at " << part.position.x << ", " << part.position.y
                    << ", " << part.position.z;
        }
        play.rig.releaseAll(InputSource::Script);
    }
}

TEST(PlayerWeapons, EveryGunHasItsOwnShotAndAReloadThatEndsBeforeTheReloadDoes) {
    CompoundPlay play;
    const std::vector<WeaponBehavior*> guns = play.world.findObjectsOfType<WeaponBehavior>(true);
    ASSERT_GE(guns.size(), 5u);
    for (const WeaponBehavior* gun : guns) {
        SCOPED_TRACE(gun->gameObject().name);
        for (const AudioClipPtr& clip :
             {gun->fireSnd, gun->reloadSnd, gun->reloadLastSnd, gun->noammoSnd, gun->readySnd}) {
            // Asserted, because the next line dereferences the clip.
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->length(), 0.0f);
        }
        // A shell goes in at each step of a shell-by-shell reload; a magazine takes the whole time.
        EXPECT_LT(gun->reloadSnd->length(), gun->reloadTime);
        for (const WeaponBehavior* other : guns) {
            // A gun would always match itself.
            if (other == gun) continue;
            EXPECT_NE(gun->fireSnd->samples(), other->fireSnd->samples()) << other->gameObject().name;
        }
    }
}

}  // namespace
}  // namespace kw
