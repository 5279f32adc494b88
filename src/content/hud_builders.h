#pragma once

#include "platform/engine/math.h"

namespace kw {

class Button;
class DamageIndicatorHud;
class GameObject;
class LocalAdService;
class MinimapCompass;
class World;

/// Where the navigation HUD goes on its canvas, in canvas units.
struct NavigationHudLayout {
    Vec2 anchor{1.0f, 1.0f};          ///< the canvas point it hangs from (top-right corner)
    Vec2 margin{20.0f, 16.0f};        ///< from that corner to the HUD's edges
    float mapDiameter = 190.0f;       ///< the round minimap
    Vec2 compassSize{240.0f, 30.0f};  ///< the strip above it
    float gap = 28.0f;                ///< between the strip and the map (the heading tab hangs there)
    float range = 40.0f;              ///< metres from the map's centre to its rim
};

/// The minimap and compass as one object, "navigationHud", on `canvas`: showing or hiding that object
/// (the mission controller's `navigationHud`) shows or hides both. `player` is whose position and heading
/// it shows; nullptr follows the main camera. Returns the HUD's brain, on the "navigationHud" object.
MinimapCompass& buildNavigationHud(World& world, GameObject& canvas, GameObject* player,
                                   const NavigationHudLayout& layout = {});

/// The damage-direction markers, "DamageIndicator", stretched over `canvas` and relative to `view` (the
/// player's camera; nullptr uses the main camera). It takes no touches.
DamageIndicatorHud& buildDamageIndicator(World& world, GameObject& canvas, GameObject* view);

/// The advertising service that draws its ads itself, on a persistent root object "AdService". The
/// first scene builds it; a later call returns the one that already runs.
LocalAdService& addLocalAdService(World& world);

/// A round button showing a drawn icon (see the renderer's sprite names): a plate of `plate` colour with
/// the icon in `iconColor` on it, named `name` so scripts can tap it.
Button& iconButton(World& world, GameObject& parent, const char* name, const char* icon, Vec2 anchor,
                   float size, Vec2 position, Color plate, Color iconColor = Color{1, 1, 1, 1});

}  // namespace kw
