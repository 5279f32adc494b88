#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/ui/graphic.h"

namespace kw {

/// The navigation HUD's brain: a top-down minimap centred on the player and turning with them, with the
/// characters around as dots and the objectives as markers, and a compass strip with the heading and
/// the N / E / S / W ticks. Put it on the HUD's root object, with a `MinimapView` and a `CompassStrip`
/// somewhere below it: showing or hiding that one object shows or hides the whole HUD, and while it is
/// hidden nothing here runs.
///
/// Bearings and headings are degrees clockwise from north, and north is +z (east is +x). Map positions
/// are fractions of the map's radius from its centre: (0, 1) is the top of the rim, which is where the
/// player faces when the map turns with them.
class MinimapCompass : public Component {
  public:
    /// Whose position and heading the HUD shows: the player's body or camera. Absent: the main camera.
    Ref<GameObject> player;
    float range = 40.0f;           ///< metres from the map's centre to its rim
    bool rotateWithPlayer = true;  ///< false keeps north up and turns the player's arrow instead
    int characterLayer = 13;       ///< the layer the characters live on
    std::string allyTag = "Ally";  ///< characters with this tag are drawn as friends
    float scanInterval = 0.25f;    ///< real seconds between looks for characters that came or went
    float compassSpan = 180.0f;    ///< degrees of bearing across the compass strip's full width
    /// Optional: the game's say on whether a character is shown (a dead one lying on its layer, say).
    std::function<bool(const GameObject&)> showCharacter;

    enum class BlipKind : uint8_t { Enemy, Ally, Objective };
    struct Blip {
        BlipKind kind = BlipKind::Enemy;
        Vec2 position{0.0f};    ///< on the map, fractions of its radius (see the class comment)
        float distance = 0.0f;  ///< metres from the player on the ground plane
        bool onRim = false;     ///< an objective beyond the range, held at the rim in its direction
    };
    /// What the map shows this frame. Characters beyond the range are left out; objectives stay.
    const std::vector<Blip>& blips() const { return blips_; }

    struct CompassMark {
        float offset = 0.0f;          ///< -1 left edge of the strip, 0 centre, 1 right edge
        int bearing = 0;              ///< degrees
        const char* label = nullptr;  ///< "N", "NE", ...; nullptr for a plain tick
        bool major = false;           ///< one of the four cardinal points
    };
    /// The ticks on the strip this frame, every 15 degrees, left to right.
    const std::vector<CompassMark>& compassMarks() const { return marks_; }
    /// Where each objective lies on the strip (-1..1), held at the edge when it is outside the span.
    const std::vector<float>& compassObjectives() const { return compassObjectives_; }

    bool hasView() const { return hasView_; }
    float heading() const { return heading_; }  ///< where the player faces, 0..360 degrees
    /// The heading as whole degrees for the strip ("245"); rebuilt only when it changes.
    const std::string& headingLabel() const { return headingLabel_; }
    /// Which way north lies on the map (a unit vector; straight up when the map does not turn).
    Vec2 north() const { return north_; }
    /// The player's arrow on the map, degrees clockwise from the top (0 when the map turns).
    float playerArrowAngle() const { return rotateWithPlayer ? 0.0f : heading_; }

    // ---- objectives ----
    void addObjective(GameObject& objective);
    void removeObjective(const GameObject& objective);
    void clearObjectives() { objectives_.clear(); }
    size_t objectiveCount() const;

    /// Where a world point lands on the map, in fractions of its radius (beyond 1: outside the map).
    Vec2 mapPosition(const Vec3& world) const;
    /// Bearing of a world point from the player, degrees 0..360.
    float bearingTo(const Vec3& world) const;

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

  private:
    void scan();
    void refresh();
    bool shows(const GameObject& character) const;
    const GameObject* viewObject() const;

    std::vector<Ref<GameObject>> characters_;
    std::vector<Ref<GameObject>> objectives_;
    std::vector<Blip> blips_;
    std::vector<CompassMark> marks_;
    std::vector<float> compassObjectives_;
    std::string headingLabel_;
    int shownHeading_ = -1;
    double nextScan_ = -1.0;
    bool hasView_ = false;
    bool rangeReported_ = false;
    float heading_ = 0.0f;
    Vec3 centre_{0.0f};
    Vec2 north_{0.0f, 1.0f};
};

/// Draws the minimap of the `MinimapCompass` above it, as a round map filling this object's rectangle.
class MinimapView : public Graphic {
  public:
    Color background{0.05f, 0.08f, 0.07f, 0.62f};
    Color rim{0.85f, 0.9f, 0.85f, 0.85f};
    Color enemy{0.95f, 0.22f, 0.18f, 1.0f};
    Color ally{0.3f, 0.75f, 1.0f, 1.0f};
    Color objective{1.0f, 0.82f, 0.2f, 1.0f};
    Color playerArrow{1.0f, 1.0f, 1.0f, 1.0f};
    float dotSize = 7.0f;  ///< canvas units across a character's dot

    MinimapView() { raycastTarget = false; }
    /// The HUD this view draws, or nullptr when there is none above it.
    const MinimapCompass* compass() const { return gameObject().getComponentInParent<MinimapCompass>(); }
};

/// Draws the compass strip of the `MinimapCompass` above it across this object's rectangle.
class CompassStrip : public Graphic {
  public:
    Color background{0.05f, 0.06f, 0.07f, 0.55f};
    Color ticks{1.0f, 1.0f, 1.0f, 0.9f};
    Color northTick{1.0f, 0.35f, 0.25f, 1.0f};
    Color objective{1.0f, 0.82f, 0.2f, 1.0f};

    CompassStrip() { raycastTarget = false; }
    const MinimapCompass* compass() const { return gameObject().getComponentInParent<MinimapCompass>(); }
};

}  // namespace kw
