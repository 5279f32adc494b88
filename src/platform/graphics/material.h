#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/math.h"

namespace kw {

/// How a surface mixes with what is behind it.
enum class BlendMode : uint8_t {
    Opaque,       ///< hides what is behind; drawn first
    Transparent,  ///< mixed by the final alpha; drawn after the opaque world, far to near
    Additive,     ///< adds its light (flashes, sparks, tracers); alpha scales the added light
};

/// The look of a surface: flat colour, a tint that effects fade, and light of its own.
///
/// Colours are also reachable by their shader property names, which the game's effect code uses:
/// "_Color" (base colour), "_TintColor" (tint) and "_EmissionColor" (emission).
struct Material {
    Color color = colors::white;      ///< base colour; its alpha counts for transparent surfaces
    Color tintColor = colors::white;  ///< multiplies the base colour; flashes and smoke fade its alpha
    Color emission = colors::black;   ///< added after lighting, so the surface glows in the dark
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false;  ///< the colour as it is: no lighting and no fog (flashes, markers, the sky dome)

    /// The colour the renderer draws before lighting: base times tint.
    Color finalColor() const { return color * tintColor; }

    /// Sets a colour by property name. An unknown name is logged once and changes nothing (false).
    bool setColor(std::string_view property, const Color& value);
    /// Reads a colour by property name; an unknown name is logged once and reads as white.
    Color getColor(std::string_view property) const;
};

}  // namespace kw
