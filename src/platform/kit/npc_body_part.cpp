#include "platform/kit/npc_body_part.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_status.h"

namespace kw {

void NpcBodyPart::awake() {
    if (!health) health = gameObject().getComponentInParent<NpcHealth>();
}

void NpcBodyPart::ApplyDamage(float damage, const Vec3& attackDirection, const Vec3& attackerPosition,
                              Transform* attacker, bool isPlayer, bool isExplosion) {
    NpcHealth* target = health.get();
    if (!target) return;
    // A hit the health ignored (the NPC was already dead, or its death is held) killed nothing.
    const bool taken = target->ApplyDamage(damage * damageMultiplier, attackDirection, attackerPosition,
                                           attacker, isPlayer, isExplosion);
    // Only the player's weapon scores head shots: one NPC felling another pays the player nothing.
    if (!taken || !isPlayer || !isHead() || headShotCounted || target->hitPoints > 0.0f) return;
    if (glm::distance(transform().position(), attackerPosition) >= kHeadShotRange || isExplosion) return;
    playHeadShotSound();
    if (headShotSlowMotionChance > 0.0f && random().value() <= headShotSlowMotionChance)
        if (PlayerStatus* player = PlayerStatus::player.get()) player->startSlowMotion();
    headShotCounted = true;
    headShot.invoke(*this);
}

void NpcBodyPart::playHeadShotSound() {
    // The sound comes from the head itself; a part counts one head shot, so it needs one source at most.
    AudioSource* source = getComponent<AudioSource>();
    if (!source) {
        source = &gameObject().addComponent<AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 1.0f;
    }
    source->playOneShot(headShotSound, headShotVolume);
}

}  // namespace kw
