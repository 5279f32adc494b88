// The navigation HUD (minimap and compass strip) and the damage-direction markers, drawn from the state
// their components keep: nothing here decides what is shown, only how it looks.

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/ui_pass.h"
#include "platform/services/damage_indicator_hud.h"
#include "platform/services/minimap_compass.h"

namespace kw {

namespace {

Color withAlpha(Color c, float alpha) {
    c.w *= alpha;
    return c;
}

/// A direction on the screen for an angle in degrees clockwise from straight up.
Vec2 clockwise(float degrees) {
    const float a = degrees * kDeg2Rad;
    return {std::sin(a), std::cos(a)};
}

}  // namespace

void UiPass::minimap(const MinimapView& view, const Vec2& min, const Vec2& max, float scale,
                     const Color& tint) {
    const Vec2 centre = (min + max) * 0.5f;
    const float radius = std::min(max.x - min.x, max.y - min.y) * 0.5f;
    if (!(radius > 2.0f)) return;
    const float u = scale;  // pixels per canvas unit
    disc(centre, radius, view.background * tint);
    ring(centre, radius * 0.5f, std::max(1.0f, u), withAlpha(view.rim * tint, 0.25f));
    const MinimapCompass* hud = view.compass();
    if (hud && hud->hasView()) {
        // Characters first, objectives over them, the player's arrow on top.
        const float inner = radius - 5.0f * u;
        for (const MinimapCompass::Blip& b : hud->blips()) {
            if (b.kind == MinimapCompass::BlipKind::Objective) continue;
            const Color c = b.kind == MinimapCompass::BlipKind::Ally ? view.ally : view.enemy;
            const Vec2 p = centre + b.position * inner;
            disc(p, view.dotSize * 0.5f * u + 1.0f, withAlpha(colors::black, 0.55f * tint.w));
            disc(p, view.dotSize * 0.5f * u, c * tint);
        }
        for (const MinimapCompass::Blip& b : hud->blips()) {
            if (b.kind != MinimapCompass::BlipKind::Objective) continue;
            const Vec2 p = centre + b.position * inner;
            icon("star", p, 8.0f * u, view.objective * tint);
        }
        // The player: an arrowhead pointing where they face.
        const float a = hud->playerArrowAngle();
        const Vec2 f = clockwise(a), r = clockwise(a + 90.0f);
        const float k = 9.0f * u;
        const Vec2 tip = centre + f * k, back = centre - f * (k * 0.35f);
        const Vec2 left = centre - f * (k * 0.7f) - r * (k * 0.7f),
                   right = centre - f * (k * 0.7f) + r * (k * 0.7f);
        triangle(tip, right, back, view.playerArrow * tint, 5);
        triangle(tip, back, left, view.playerArrow * tint, 3);
        // North on the rim, turning with the map.
        const Vec2 n = centre + hud->north() * (radius - 11.0f * u);
        disc(n, 9.0f * u, withAlpha(colors::black, 0.6f * tint.w));
        label("N", n, 13.0f * u, Color(1.0f, 0.4f, 0.3f, tint.w));
    }
    ring(centre, radius, std::max(1.5f, 2.0f * u), view.rim * tint);
}

void UiPass::compass(const CompassStrip& strip, const Vec2& min, const Vec2& max, float scale,
                     const Color& tint) {
    const Vec2 size = max - min;
    if (!(size.x > 4.0f && size.y > 4.0f)) return;
    const float u = scale;
    const Vec2 centre = (min + max) * 0.5f;
    rect(min, max, strip.background * tint, size.y * 0.3f, centre, size * 0.5f);
    const MinimapCompass* hud = strip.compass();
    if (!hud || !hud->hasView()) return;
    const float halfWidth = size.x * 0.5f - 8.0f * u;
    for (const MinimapCompass::CompassMark& m : hud->compassMarks()) {
        // Marks fade out towards the ends of the strip instead of popping at its edge.
        const float edge = std::abs(m.offset);
        const float fade = edge < 0.75f ? 1.0f : std::max(0.0f, 1.0f - (edge - 0.75f) / 0.25f);
        if (fade <= 0.0f) continue;
        const float x = centre.x + m.offset * halfWidth;
        const Color c = withAlpha((m.bearing == 0 ? strip.northTick : strip.ticks) * tint, fade);
        if (m.label) {
            const float pixels = (m.major ? 0.5f : 0.34f) * size.y;
            label(m.label, {x, centre.y + size.y * 0.08f}, pixels, c);
            segment({x, min.y + 2.0f * u}, {x, min.y + size.y * 0.18f}, std::max(1.0f, 2.0f * u), c);
        } else {
            segment({x, min.y + 2.0f * u}, {x, min.y + size.y * 0.3f}, std::max(1.0f, 1.5f * u),
                    withAlpha(c, 0.7f));
        }
    }
    for (float offset : hud->compassObjectives()) {
        const float x = centre.x + offset * halfWidth;
        const float k = 6.0f * u;
        triangle({x - k, max.y}, {x + k, max.y}, {x, max.y - k * 1.3f}, strip.objective * tint);
    }
    // The heading: a pointer at the centre and the number on a tab hanging below the strip.
    const float k = 6.0f * u;
    triangle({centre.x - k, min.y - 1.0f}, {centre.x, min.y + k}, {centre.x + k, min.y - 1.0f},
             strip.ticks * tint);
    const Vec2 tabMin(centre.x - 22.0f * u, min.y - 20.0f * u),
        tabMax(centre.x + 22.0f * u, min.y - 2.0f * u);
    rect(tabMin, tabMax, strip.background * tint, 5.0f * u, (tabMin + tabMax) * 0.5f,
         (tabMax - tabMin) * 0.5f);
    label(hud->headingLabel(), (tabMin + tabMax) * 0.5f, 13.0f * u, strip.ticks * tint);
}

void UiPass::damageMarkers(const DamageIndicatorHud& hud, const Vec2& min, const Vec2& max, float scale,
                           const Color& tint) {
    const Vec2 centre = (min + max) * 0.5f;
    const float radius = hud.radius * scale, size = hud.markerSize * scale;
    for (const DamageIndicatorHud::Marker& m : hud.markers()) {
        if (!m.active || m.alpha <= 0.0f) continue;
        const Color c = withAlpha(tint, m.alpha);
        const Vec2 d = clockwise(m.angle), side = clockwise(m.angle + 90.0f);
        // A short arc on the circle around the crosshair, and an arrowhead beyond it pointing out.
        const float spread = std::atan2(size * 0.5f, radius);
        const float mid = (90.0f - m.angle) * kDeg2Rad;  // the arc's angle counts counter-clockwise from +x
        arc(centre, radius, std::max(3.0f, size * 0.16f), mid - spread, 2.0f * spread, c);
        const Vec2 base = centre + d * (radius + size * 0.06f), tip = centre + d * (radius + size * 0.62f);
        triangle(base - side * (size * 0.24f), tip, base + side * (size * 0.24f), c);
    }
}

}  // namespace kw
