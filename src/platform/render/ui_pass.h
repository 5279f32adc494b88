#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/render/gl_program.h"
#include "platform/ui/text.h"

namespace kw {

class CompassStrip;
class ControlRig;
class DamageIndicatorHud;
class Image;
class MinimapView;
class World;

/// Draws the interface over the scene: images (solid, rounded, filled, or one of the drawn icons named by
/// their sprite), texts from a DejaVu Sans atlas, input-field carets, the minimap, compass strip and
/// damage-direction markers, and the on-screen touch controls. Everything is one vertex stream in screen
/// pixels, drawn in the interface's own order, back to front. Every shape is a distance field evaluated
/// per pixel, so edges stay smooth at any size without textures.
///
/// The touch controls belong to the game's own screens: they are drawn under overlay canvases (sorting
/// order `kOverlayOrder` and up: ads, the share notice) so nothing of the game shows through an ad.
class UiPass {
  public:
    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    /// Builds the shader and the font atlas; text is left out (logged) when no font file is found.
    bool init();
    void draw(World& world, int width, int height);

    static constexpr int kOverlayOrder = 1000;  ///< canvases from this sorting order up cover the controls

    /// The sprite names that draw an icon instead of a rectangle. A name ending in "_off" draws the
    /// icon struck through ("music_off"); "speaker_off" has a cross of its own.
    static bool isIcon(const std::string& sprite);

  private:
    struct Vertex {
        Vec2 position;  ///< screen pixels, origin bottom-left
        Vec2 local;     ///< pixels from the shape's centre, or atlas coordinates for glyphs
        Color color;
        Vec4 shape;  ///< half width, half height, corner radius (or ring thickness), kind
        Vec4 fill;   ///< radial fill: amount (-1: none), start angle, direction
    };
    struct Glyph {
        float x0, y0, x1, y1;  ///< atlas texels
        float xoff, yoff, xoff2, yoff2, advance;
    };
    struct Font {
        std::vector<Glyph> glyphs;  ///< code points 32..255
        float ascent = 0, descent = 0, lineGap = 0;
        bool loaded = false;
        float atlasY = 0;  ///< where this font's rows start in the shared atlas
    };
    struct CachedText {
        uint32_t version = ~0u;
        Vec4 key{0.0f};                ///< rect size, font pixels, alignment and flags
        std::vector<Vertex> vertices;  ///< laid out at the origin; moved to the rect when drawn
        Vec2 origin{0.0f};
        std::vector<float> caretX;  ///< x of each caret position, for input fields
        float caretY = 0, caretHeight = 0;
        bool used = false;
        /// The text laid out. Held so that a new text made where a destroyed one lived is never
        /// mistaken for it (the same address and version would otherwise reuse the old glyphs).
        Ref<Text> owner;
    };

    // ---- shapes (ui_pass.cpp) ----
    void rect(const Vec2& min, const Vec2& max, const Color& color, float radius, const Vec2& centre,
              const Vec2& half, const Vec4& fill = Vec4(-1, 0, 0, 0));
    /// A rounded rectangle's outline, `thickness` pixels wide inside its edge.
    void outline(const Vec2& min, const Vec2& max, float radius, float thickness, const Color& color);
    void ring(const Vec2& centre, float radius, float thickness, const Color& color);
    /// Part of a ring: from `start` radians (counter-clockwise from +x) on for `sweep` radians.
    void arc(const Vec2& centre, float radius, float thickness, float start, float sweep, const Color& color);
    void disc(const Vec2& centre, float radius, const Color& color);
    /// A line `thickness` pixels wide with round ends.
    void segment(const Vec2& a, const Vec2& b, float thickness, const Color& color);
    /// A triangle; `smoothEdges` bit 0, 1, 2 soften the edges b-c, c-a, a-b (inner edges of a fan stay
    /// hard so no seams show between its triangles).
    void triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color& color, int smoothEdges = 7);
    /// A polygon that every point of can see `centre` (convex shapes, stars), as a fan around it.
    void fan(const Vec2& centre, const Vec2* points, size_t count, const Color& color);
    void image(const Image& image, const Vec2& min, const Vec2& max, float scale, const Color& color);

    // ---- icons (ui_icons.cpp) ----
    /// Draws the icon `name` in the square of half-size `half` about `centre`; false for an unknown name.
    bool icon(const std::string& name, const Vec2& centre, float half, const Color& color);

    // ---- HUD (ui_hud.cpp) ----
    void minimap(const MinimapView& view, const Vec2& min, const Vec2& max, float scale, const Color& tint);
    void compass(const CompassStrip& strip, const Vec2& min, const Vec2& max, float scale, const Color& tint);
    void damageMarkers(const DamageIndicatorHud& hud, const Vec2& min, const Vec2& max, float scale,
                       const Color& tint);
    void text(const Text& text, const Vec2& min, const Vec2& max, float scale, const Color& color,
              const CachedText** laidOut);
    void layoutText(const Text& text, const Vec2& size, float pixels, CachedText& out) const;
    /// Draws a short label centred on a point (touch controls, compass points), without caching.
    void label(std::string_view s, const Vec2& centre, float pixels, const Color& color);
    void touchControls(const ControlRig& rig, float screenHeight);
    bool loadFont(const std::string& file, Font& font, unsigned char* atlas, int atlasW, int atlasH, int y0);

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
    int atlasW_ = 1024, atlasH_ = 2048;
    Font regular_, bold_;
    static constexpr float kBakePixels = 48.0f;
    std::vector<Vertex> vertices_;
    std::unordered_map<const Text*, CachedText> texts_;
    std::unordered_set<std::string> unknownSprites_;  ///< already reported
};

}  // namespace kw
