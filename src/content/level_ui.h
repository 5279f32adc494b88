#pragma once

#include <functional>
#include <string>

#include "platform/engine/math.h"

namespace kw {

class Button;
class GameObject;
class Image;
class Slider;
class Text;
class World;

/// Small builders for the level's interface, in canvas units of a 1280 x 720 layout.
namespace level_ui {

inline constexpr Color kPanelColor{0.06f, 0.07f, 0.09f, 0.92f};
inline constexpr Color kGold{0.96f, 0.78f, 0.33f, 1.0f};
inline constexpr Color kGreen{0.22f, 0.62f, 0.32f, 1.0f};
inline constexpr Color kRed{0.78f, 0.22f, 0.18f, 1.0f};
inline constexpr Color kBlue{0.2f, 0.45f, 0.75f, 1.0f};
inline constexpr Color kGrey{0.26f, 0.28f, 0.31f, 1.0f};

/// A root canvas drawn at `order` (higher above).
GameObject& canvas(World& world, const char* name, int order);
/// An element pinned to `anchor` of its parent with `size`, `position` away from it.
GameObject& element(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size,
                    Vec2 position = Vec2(0.0f));
/// An element stretched over its parent.
GameObject& fill(World& world, const char* name, GameObject& parent);
/// A plain or rounded rectangle that takes no touches.
Image& plate(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
             Color color, float corner = 0.0f);
Text& label(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
            const std::string& text, int fontSize, Color color = Color(1.0f), bool bold = false);
/// A rounded button with a caption; `onClick` runs when it is tapped.
Button& textButton(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
                   const std::string& caption, Color color, std::function<void()> onClick, int fontSize = 30);
/// A bar that shows a value and cannot be dragged: a background, and a fill `fillColor` colours.
Slider& bar(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
            Color background, Color fillColor);

}  // namespace level_ui
}  // namespace kw
