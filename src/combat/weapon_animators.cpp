// Animator calls of the weapon. Every animator it drives is optional: a weapon without one still fires.

#include "combat/weapon.h"
#include "platform/animation/animator.h"

namespace kw {

void WeaponBehavior::setTrigger(const Ref<Animator>& animator, std::string_view trigger) {
    if (Animator* a = animator.get()) a->setTrigger(trigger);
}

void WeaponBehavior::setSpeed(const Ref<Animator>& animator, float speed) {
    if (Animator* a = animator.get()) a->speed = speed;
}

bool WeaponBehavior::animatorReady(const Ref<Animator>& animator) {
    const Animator* a = animator.get();
    return a && a->isActiveAndEnabled() && a->isInitialized();
}

bool WeaponBehavior::animatorPast(const Ref<Animator>& animator, float fraction) {
    const Animator* a = animator.get();
    if (!a || !a->isInitialized()) return true;
    const AnimatorStateInfo state = a->currentStateInfo(0);
    return state.name.empty() || state.normalizedTime > fraction;
}

}  // namespace kw
