#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/ui/graphic.h"

namespace kw {

class World;

/// One dose of damage as the indicator hears of it: how much, and who dealt it.
struct DamageRecord {
    float amount = 0.0f;
    Ref<GameObject> sender;  ///< the attacker's object; may be absent
};

/// Sits on a collider object of the player's body and keeps the damage records that hits on it hand
/// over: the last one and the running totals. It takes no hit points itself; the player's status does
/// that. Scenes put one on each body collider that enemy shots can strike.
class DamageIndicatorReceiver : public Component {
  public:
    DamageRecord last;         ///< the newest record
    float totalAmount = 0.0f;  ///< all amounts received so far
    int32_t hits = 0;          ///< records received so far
    float lastTime = -1.0f;    ///< game time of the newest record; -1 before the first

    /// Keeps the record. Amounts that are not finite are reported once and counted as 0.
    void receiveDamage(const DamageRecord& record);
};

/// The damage-direction indicator: when an attacker hurts the player, a marker appears around the
/// centre of the screen on the side the attack came from, and fades. The marker keeps turning as the
/// player turns (it points at the attacker relative to the player's view), so a player spinning round
/// to find the shooter sees the marker slide to the top as they face it. Attackers are told apart: a
/// second hit from the same one refreshes its marker, others get markers of their own.
///
/// This component is also the graphic the markers are drawn in: put it on an interface object
/// stretched over the screen (it takes no touches). The renderer reads `markers()`.
class DamageIndicatorHud : public Graphic {
  public:
    /// The indicator of the loaded scene: the newest one that woke up.
    static inline Ref<DamageIndicatorHud> instance;
    /// The registered indicator, or else any in the world, switched on or not; nullptr when none.
    static DamageIndicatorHud* find(const World& world);

    /// Whose view the markers are relative to: the player's camera or body. Absent: the main camera.
    Ref<GameObject> view;
    float holdTime = 0.6f;     ///< seconds of game time a marker stays fully visible
    float fadeTime = 1.4f;     ///< seconds of game time it then takes to fade out
    float radius = 150.0f;     ///< canvas units from the centre of the screen to a marker
    float markerSize = 44.0f;  ///< canvas units across a marker

    static constexpr int kMaxMarkers = 8;
    struct Marker {
        bool active = false;
        Ref<GameObject> sender;
        Vec3 source{0.0f};     ///< where the attack came from (the sender's last known position)
        float angle = 0.0f;    ///< degrees from straight ahead, clockwise: 90 right, 180 behind, -90 left
        float alpha = 0.0f;    ///< 1 fresh, falling to 0 as it fades
        float shownAt = 0.0f;  ///< game time the marker was (last) shown
    };
    const std::array<Marker, kMaxMarkers>& markers() const { return markers_; }
    int activeMarkers() const;

    /// Shows (or refreshes) the marker of an attacker. An absent sender is reported once and ignored.
    void showMarker(GameObject* sender);
    /// Clears every marker at once (a level restart, the player revived).
    void clearMarkers();

    DamageIndicatorHud() {
        raycastTarget = false;
        color = Color{0.92f, 0.12f, 0.1f, 0.9f};  // the markers' colour
    }
    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

  private:
    /// Brings angles and alphas up to the current view and time.
    void refresh();
    const GameObject* viewObject() const;

    std::array<Marker, kMaxMarkers> markers_{};
};

}  // namespace kw
