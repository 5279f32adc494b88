#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"

namespace kw {

class NpcHealth;
class Transform;

/// One hit location of a kit NPC's body: it passes the damage, scaled by its multiplier, to the NPC's
/// health. A part with a head-shot sound is a head: a killing hit on it by the player's weapon from close
/// by counts as a head shot, once per part.
class NpcBodyPart : public Component {
  public:
    /// Raised when a hit on this part counts as a head shot, after its sound.
    static inline ListenerList<NpcBodyPart&> headShot;
    /// Farther than this (metres from the attacker) a killing head hit is an ordinary kill.
    static constexpr float kHeadShotRange = 15.0f;

    float damageMultiplier = 1.0f;
    /// The NPC's health; found on this object or above it when the scene leaves it empty.
    Ref<NpcHealth> health;
    AudioClipPtr headShotSound;             ///< set on head parts only
    float headShotVolume = 1.0f;            ///< 0..1
    float headShotSlowMotionChance = 0.0f;  ///< chance (0..1) that a head shot starts slow motion
    bool headShotCounted = false;           ///< this part has counted its head shot

    void awake() override;

    /// A hit from `attackerPosition`; `isPlayer` when the player's weapon dealt it. Nothing happens
    /// without a health to pass it to.
    void ApplyDamage(float damage, const Vec3& attackDirection, const Vec3& attackerPosition,
                     Transform* attacker, bool isPlayer, bool isExplosion);
    bool isHead() const { return headShotSound != nullptr; }

  private:
    void playHeadShotSound();
};

}  // namespace kw
