#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

/// The player's movement component. Walking, sprinting, crouching, climbing and
/// swimming grow here; the mission reads where the player stands and the
/// weapons read its flags.
class PlayerMotion : public Component {
public:
  bool canMove =
      true; ///< cleared when the player dies: input no longer moves the body
  bool hideWeapon = false; ///< the first-person weapon is lowered out of view
  float playerHeightMod =
      0.0f; ///< metres added to the standing height (added to reach checks)
  Vec3 velocity{0.0f}; ///< metres per second

  /// Where the player stands.
  Vec3 position() const;
  /// Stops the body where it is; it stays stopped until `resumeMoving`.
  void stopMoving();
  void resumeMoving();
};

} // namespace kw
