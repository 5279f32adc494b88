#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

/// Counts head shots and shows the head-shot badge for two seconds after each. One per gameplay scene.
class HeadScore : public Component {
  public:
    /// The newest created.
    static inline Ref<HeadScore> Instance;
    static constexpr float kBadgeSeconds = 2.0f;

    Ref<GameObject> HeadImage;  ///< the head-shot badge

    void awake() override;
    void start() override;

    /// Counts one head shot, shows the badge and schedules its own `wait`.
    void HeadImgActivate();
    /// Hides the badge. Every head shot schedules one and none is cancelled, so the badge hides two
    /// seconds after the first of a quick string of head shots.
    void wait();
};

/// Colour of the player's health bar for `hitPoints`: red at 40 or less, yellow up to 80, green above.
Color healthBarColor(float hitPoints);

/// Hooks the game's handling into the enemy package's and the kit's events: the kill target and kill
/// counter, head shots, the health bar, the player's death and the weapons lying in the level. Safe to
/// call any number of times; the handlers go in once per process.
void installKillEvents();

/// Tag of the triggers of weapons lying in the level.
inline constexpr const char* kUsableTag = "Usable";

}  // namespace kw
