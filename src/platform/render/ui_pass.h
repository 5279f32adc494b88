#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/gl_program.h"

namespace kw {

class ControlRig;
class Image;
class Text;
class World;

/// Draws the interface over the scene: images (solid, rounded, filled), texts from a DejaVu Sans atlas,
/// input-field carets, and the on-screen touch controls. Everything is one vertex stream in screen
/// pixels, drawn in the interface's own order, back to front.
class UiPass {
  public:
    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    /// Builds the shader and the font atlas; text is left out (logged) when no font file is found.
    bool init();
    void draw(World& world, int width, int height);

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
    };

    void rect(const Vec2& min, const Vec2& max, const Color& color, float radius, const Vec2& centre,
              const Vec2& half, const Vec4& fill = Vec4(-1, 0, 0, 0));
    void ring(const Vec2& centre, float radius, float thickness, const Color& color);
    void disc(const Vec2& centre, float radius, const Color& color);
    void image(const Image& image, const Vec2& min, const Vec2& max, const Color& color);
    void text(const Text& text, const Vec2& min, const Vec2& max, float scale, const Color& color,
              const CachedText** laidOut);
    void layoutText(const Text& text, const Vec2& size, float pixels, CachedText& out) const;
    /// Draws a short label centred on a point (touch controls), without caching.
    void label(const std::string& s, const Vec2& centre, float pixels, const Color& color);
    void touchControls(const ControlRig& rig, float screenHeight);
    bool loadFont(const std::string& file, Font& font, unsigned char* atlas, int atlasW, int atlasH, int y0);

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
    int atlasW_ = 1024, atlasH_ = 2048;
    Font regular_, bold_;
    static constexpr float kBakePixels = 48.0f;
    std::vector<Vertex> vertices_;
    std::unordered_map<const Text*, CachedText> texts_;
};

}  // namespace kw
