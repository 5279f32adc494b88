#pragma once

#include "content/compound_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/physics/layer_mask.h"

namespace kw {

class EnemyBrain;
class GameObject;
class World;

/// What every guard of a scene shares.
struct GuardKit {
    AudioClipPtr shot;  ///< the guards' rifle
    GuardRifle rifle;
    LayerMask sightMask;  ///< what their eyes' ray meets
    LayerMask shotMask;   ///< what their shots strike
};

/// Layer of the characters (enemies and NPCs): the player's weapons and aim aid look for them here.
inline constexpr int kCharacterLayer = 13;

/// A guard of the enemy package at `post` under `parent`: an insurgent figure with a rifle, a body and
/// a head hit box on the characters' layer, its brain, health, fall and gun.
EnemyBrain& buildGuard(World& world, GameObject& parent, const GuardPost& post, int index,
                       const GuardKit& kit);

}  // namespace kw
