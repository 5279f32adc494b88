/*
 * Turns the frame's interface into one list of triangles and draws it with a single call. The
 * shape functions append vertices that carry a shape kind and its measures, from which the
 * fragment shader works out coverage, so boxes, rings, lines and glyphs can mix freely. Nothing is
 * sorted or depth tested: what is appended later lies on top. init() must have built the program,
 * buffers and font atlas before draw() walks the draw list and sends each graphic to its function.
 * Laid-out texts are kept between frames and dropped once a frame passes without them.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/services/damage_indicator_hud.h"
#include "platform/services/minimap_compass.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace kw {

namespace {

// Positions are pixels with the origin at the lower left: (0, 0) becomes (-1, -1) in clip space
// and uScreen becomes (1, 1). The version directive must stay right behind the opening bracket,
// since GLSL ES 3.00 wants it on the very first line.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
out vec4 vShape;
out vec4 vFill;
void main() {
    vLocal = aLocal;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The kind is compared at half-way values because it arrives as an interpolated float. Distances
// are in pixels and negative inside, and 0.5 - d fades over one pixel: d = -0.5 is solid, 0 is
// half covered, 0.5 is empty. vFill.x is the share of a full turn to keep, measured from the angle
// vFill.y, with vFill.z = 1 for counter-clockwise and -1 for clockwise.
const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in vec4 vColor;
in vec4 vShape;
in vec4 vFill;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float kind = vShape.w;
    float a = 1.0;
    if (kind > 0.5 && kind < 1.5) {
        a = texture(uAtlas, vLocal).r;
    } else if (kind < 0.5) {
        // Rounded rectangle; vFill.w > 0 keeps only an outline that many pixels wide.
        vec2 h = vShape.xy;
        float r = min(vShape.z, min(h.x, h.y));
        vec2 q = abs(vLocal) - h + r;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        if (vFill.w > 0.0) d = abs(d + vFill.w * 0.5) - vFill.w * 0.5;
        a = clamp(0.5 - d, 0.0, 1.0);
    } else if (kind < 2.5) {
        float d = abs(length(vLocal) - vShape.x + vShape.z * 0.5) - vShape.z * 0.5;
        a = clamp(0.5 - d, 0.0, 1.0);
    } else if (kind < 3.5) {
        a = clamp(0.5 - (length(vLocal) - vShape.x), 0.0, 1.0);
    } else if (kind < 4.5) {
        // A line with round ends: vLocal from its start, vShape.xy to its end, vShape.z half its width.
        vec2 ba = vShape.xy;
        float t = clamp(dot(vLocal, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
        a = clamp(0.5 - (length(vLocal - ba * t) - vShape.z), 0.0, 1.0);
    } else {
        // A triangle: each vertex carries its distances to the three edges, which interpolate exactly.
        a = clamp(min(min(vLocal.x, vLocal.y), vShape.x) + 0.5, 0.0, 1.0);
    }
    if (vFill.x >= 0.0) {
        float t = mod((atan(vLocal.y, vLocal.x) - vFill.y) * vFill.z, 6.2831853) / 6.2831853;
        if (t > vFill.x) discard;
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// These must match the thresholds in the fragment shader, which tells the kinds apart by number.
constexpr float kKindRect = 0, kKindGlyph = 1, kKindRing = 2, kKindDisc = 3, kKindSegment = 4,
                kKindTriangle = 5;
// The negative share switches the angle test off, and the zero in w means solid instead of an
// outline.
const Vec4 kNoFill(-1, 0, 0, 0);

// A file that can't be opened gives an empty vector, which loadFont() takes as a failure, so the
// next candidate is tried.
std::vector<unsigned char> readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The font files to try, first found wins.
std::vector<std::string> fontCandidates(bool bold) {
    std::vector<std::string> out;
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // The directory from the environment comes first, so it wins over the system's fonts.
    if (const char* dir = std::getenv("KESTROWIND_FONT_DIR")) out.push_back(std::string(dir) + "/" + name);
    out.push_back(std::string("/usr/share/fonts/truetype/dejavu/") + name);
    out.push_back(std::string("/usr/share/fonts/dejavu/") + name);
    out.push_back(std::string("/usr/share/fonts/TTF/") + name);
    return out;
}

/// Next code point of UTF-8 text; malformed bytes read as '?'.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    // `i` must be inside the string and ends up past what was read. The lead byte tells how many
    // bytes follow: 0xC3 0xA9 has one, the mask leaves 3, and 3 * 64 + 41 gives 233. A stray
    // continuation byte counts as malformed.
    const unsigned char c = (unsigned char)s[i++];
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence isn't consumed, so the next call starts with it and a
        // valid character after a truncated one survives.
        if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | ((unsigned char)s[i++] & 0x3F);
    }
    return cp;
}

}  // namespace

// Deleting needs the GL context to be current still. Handles that are zero are skipped.
UiPass::~UiPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
}

// Bakes one font into a strip of the atlas that starts at row `y0`; `atlasH` is the height of that
// strip, not of the whole atlas. `font` is written after the last step that can fail, so a failed
// file leaves it as it was for the next candidate.
bool UiPass::loadFont(const std::string& file, Font& font, unsigned char* atlas, int atlasW, int atlasH,
                      int y0) {
    const std::vector<unsigned char> data = readFile(file);
    if (data.empty()) return false;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) return false;
    stbtt_pack_context pack;
    // The packer sees the strip as an atlas of its own, with the full row length as stride. One
    // pixel of padding keeps linear filtering from picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&pack, atlas + size_t(y0) * size_t(atlasW), atlasW, atlasH, atlasW, 1, nullptr))
        return false;
    stbtt_PackSetOversampling(&pack, 1, 1);
    // Codes 32 to 255 in order, so a glyph's index is its code minus 32; layoutText() and label()
    // rely on that. If some glyphs don't fit, packing reports failure and the font is refused.
    std::vector<stbtt_packedchar> chars(224);
    const bool packed = stbtt_PackFontRange(&pack, data.data(), 0, kBakePixels, 32, 224, chars.data()) != 0;
    stbtt_PackEnd(&pack);
    if (!packed) return false;
    font.glyphs.resize(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        const stbtt_packedchar& c = chars[i];
        // Packed rows count from the top of the strip, so `y0` is added to get rows of the shared
        // texture.
        font.glyphs[i] = {float(c.x0), float(c.y0 + y0), float(c.x1), float(c.y1 + y0), c.xoff,
                          c.yoff,      c.xoff2,          c.yoff2,     c.xadvance};
    }
    // The metrics come in font units and are scaled to the baked size, as the glyph offsets are.
    // Descent is negative, below the baseline, which is why the line height subtracts it.
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float s = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    font.ascent = float(ascent) * s;
    font.descent = float(descent) * s;
    font.lineGap = float(gap) * s;
    font.loaded = true;
    return true;
}

// Fails only when the shader can't be built. Without a font it still succeeds, and the other
// shapes are drawn.
bool UiPass::init() {
    if (!program_.build("interface", kUiVertex, kUiFragment)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // Attribute numbers follow the layout locations in the vertex shader. The buffer must be bound
    // before these calls, because the vertex array records it together with the offsets.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, local));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, shape));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, fill));
    glBindVertexArray(0);

    // Both fonts share one texture, regular in the first half of the rows and bold in the second,
    // so switching between them needs no second draw call.
    std::vector<unsigned char> atlas(size_t(atlasW_) * size_t(atlasH_), 0);
    for (int b = 0; b < 2; ++b) {
        Font& font = b ? bold_ : regular_;
        for (const std::string& file : fontCandidates(b == 1))
            if (loadFont(file, font, atlas.data(), atlasW_, atlasH_ / 2, b * atlasH_ / 2)) {
                Log::info("font: " + file);
                break;
            }
    }
    if (!regular_.loaded) Log::error("no DejaVu Sans font found (fonts-dejavu-core): texts are not drawn");
    // The copied glyphs keep pointing into the regular half of the atlas, so bold texts and labels
    // are still drawn, just not bold.
    if (!bold_.loaded && regular_.loaded) bold_ = regular_;
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The atlas has one byte per pixel and no gaps between rows. The default alignment of 4 would
    // skew it at a width that isn't a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW_, atlasH_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    // There are no mipmaps, and the default minifying filter needs them; without this line the
    // texture would be incomplete and unusable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// `min` and `max` are the part to draw, while `centre` and `half` describe the full rounded shape.
// A bar of 100 pixels filled to 30 draws a quad of 30 but keeps the corners of the 100, so its cut
// end is straight and its start stays round.
void UiPass::rect(const Vec2& min, const Vec2& max, const Color& color, float radius, const Vec2& centre,
                  const Vec2& half, const Vec4& fill) {
    const Vec4 shape(half, radius, kKindRect);
    const Vertex a{min, min - centre, color, shape, fill},
        b{{max.x, min.y}, Vec2(max.x, min.y) - centre, color, shape, fill};
    const Vertex c{max, max - centre, color, shape, fill},
        d{{min.x, max.y}, Vec2(min.x, max.y) - centre, color, shape, fill};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// The line lies inside the edge. A thickness of zero or less becomes one pixel, because zero in
// fill.w would mean a solid rectangle.
void UiPass::outline(const Vec2& min, const Vec2& max, float radius, float thickness, const Color& color) {
    const Vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    rect(min, max, color, radius, centre, half, Vec4(-1, 0, 0, thickness > 0.0f ? thickness : 1.0f));
}

void UiPass::ring(const Vec2& centre, float radius, float thickness, const Color& color) {
    arc(centre, radius, thickness, 0.0f, -1.0f, color);
}

// `radius` is the outer edge and the thickness goes inwards. Angles are radians counter-clockwise
// from +x; a sweep of pi / 2 becomes a share of 0.25.
void UiPass::arc(const Vec2& centre, float radius, float thickness, float start, float sweep,
                 const Color& color) {
    const Vec4 shape(radius, radius, thickness, kKindRing);
    // A negative sweep is the whole ring; otherwise the fill test keeps the part from `start` on.
    const Vec4 fill = sweep < 0.0f ? kNoFill : Vec4(sweep / (2.0f * kPi), start, 1.0f, 0.0f);
    // One pixel more than the radius, or the quad would cut off the outer half of the soft edge.
    const float r = radius + 1.0f;
    const Vertex a{centre + Vec2(-r, -r), {-r, -r}, color, shape, fill};
    const Vertex b{centre + Vec2(r, -r), {r, -r}, color, shape, fill};
    const Vertex c{centre + Vec2(r, r), {r, r}, color, shape, fill};
    const Vertex d{centre + Vec2(-r, r), {-r, r}, color, shape, fill};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// Borrows the ring's quad and then changes its kind. The disc branch of the shader reads just the
// radius, so the zero thickness doesn't matter.
void UiPass::disc(const Vec2& centre, float radius, const Color& color) {
    const size_t first = vertices_.size();
    ring(centre, radius, 0.0f, color);
    for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].shape.w = kKindDisc;
}

void UiPass::segment(const Vec2& from, const Vec2& to, float thickness, const Color& color) {
    const float r = thickness * 0.5f;
    const Vec2 along = to - from;
    const float length = glm::length(along);
    // Both ends at the same point would give no direction, so +x stands in and the result is a
    // round dot.
    const Vec2 dir = length > 1e-4f ? along / length : Vec2(1, 0);
    const Vec2 side(-dir.y, dir.x);
    const float pad = r + 1.0f;  // room for the soft edge
    // The shader measures from `from`: the local coordinates start there and shape.xy leads to the
    // other end. The quad is longer by `pad` at both ends to hold the round caps.
    const Vec4 shape(along, r, kKindSegment);
    const Vec2 p0 = from - dir * pad - side * pad, p1 = to + dir * pad - side * pad;
    const Vec2 p2 = to + dir * pad + side * pad, p3 = from - dir * pad + side * pad;
    const Vertex a{p0, p0 - from, color, shape, kNoFill}, b{p1, p1 - from, color, shape, kNoFill};
    const Vertex c{p2, p2 - from, color, shape, kNoFill}, d{p3, p3 - from, color, shape, kNoFill};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// Bits of `smoothEdges` select the soft edges: 1 for b-c, 2 for c-a, 4 for a-b. Edges shared with
// a neighbouring triangle should be hard, or a faint seam shows along them. A triangle with
// practically no area is dropped.
void UiPass::triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color& color, int smoothEdges) {
    // Twice the area over an edge's length is the opposite vertex's distance to that edge.
    const float area2 = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    if (area2 < 1e-6f) return;
    auto height = [&](const Vec2& p, const Vec2& q, int bit) {
        const float len = glm::length(q - p);
        // With legs of 3 and 4, twice the area is 12, so the corner opposite the longest edge of 5
        // is 2.4 away from it.
        return (smoothEdges >> bit & 1) && len > 1e-6f ? area2 / len : 1e4f;
    };
    const float ha = height(b, c, 0), hb = height(c, a, 1), hc = height(a, b, 2);
    // Hard edges keep a large distance everywhere, so they never fade.
    const float fa = ha >= 1e4f ? 1e4f : 0.0f, fb = hb >= 1e4f ? 1e4f : 0.0f, fc = hc >= 1e4f ? 1e4f : 0.0f;
    // A corner is at distance zero from the two edges that meet in it. The third distance travels
    // in shape.x because the local coordinates have room for two.
    const Vertex va{a, {ha, fb}, color, Vec4(fc, 0, 0, kKindTriangle), kNoFill};
    const Vertex vb{b, {fa, hb}, color, Vec4(fc, 0, 0, kKindTriangle), kNoFill};
    const Vertex vc{c, {fa, fb}, color, Vec4(hc, 0, 0, kKindTriangle), kNoFill};
    vertices_.insert(vertices_.end(), {va, vb, vc});
}

// Points go around the outline in order, and the modulo joins the last to the first. The outline
// may be concave, like the star, as long as straight lines from `centre` reach it without crossing
// it.
void UiPass::fan(const Vec2& centre, const Vec2* points, size_t count, const Color& color) {
    for (size_t i = 0; i < count; ++i)
        triangle(centre, points[i], points[(i + 1) % count], color, 1);  // only the outer edge is soft
}

// A drawn icon takes precedence and ignores the image's type and fill. Without one, the image is a
// rounded rectangle, whole or filled in part.
void UiPass::image(const Image& img, const Vec2& min, const Vec2& max, float scale, const Color& color) {
    const Vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    if (!img.sprite.empty() && img.sprite != "circle") {
        // An icon fills the largest square that fits, centred; filled icons are not a thing.
        if (icon(img.sprite, centre, std::min(half.x, half.y), color)) return;
        // Reported once per name; looking the name up again every frame costs no allocation.
        if (unknownSprites_.find(img.sprite) == unknownSprites_.end()) {
            unknownSprites_.insert(img.sprite);
            Log::error("no drawn sprite named '" + img.sprite + "' (on " + img.describeField("sprite") +
                       "); drawn as a rectangle");
        }
    }
    // Corner radii are canvas units, like every other size of the layout.
    const float radius = img.sprite == "circle" ? 1e6f : img.cornerRadius * scale;
    if (img.type != Image::Type::Filled) {
        rect(min, max, color, radius, centre, half);
        return;
    }
    const float amount = img.fillAmount();
    // Nothing to show, not even the rounded end of a bar.
    if (amount <= 0.0f) return;
    Vec2 lo = min, hi = max;
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the right. From 100 to 300 at a quarter, that draws 250 to 300;
            // the other origins draw 100 to 150.
            if (img.fillOrigin == 1)
                lo.x = max.x - (max.x - min.x) * amount;
            else
                hi.x = min.x + (max.x - min.x) * amount;
            rect(lo, hi, color, radius, centre, half);
            return;
        case Image::FillMethod::Vertical:
            // With y up, origin 1 fills from the top down and the others from the bottom.
            if (img.fillOrigin == 1)
                lo.y = max.y - (max.y - min.y) * amount;
            else
                hi.y = min.y + (max.y - min.y) * amount;
            rect(lo, hi, color, radius, centre, half);
            return;
        default: {
            // Round fills sweep from the origin's side, clockwise or not, over a share of a full turn.
            const float share = img.fillMethod == Image::FillMethod::Radial90    ? 0.25f
                                : img.fillMethod == Image::FillMethod::Radial180 ? 0.5f
                                                                                 : 1.0f;
            // The starts are bottom, right, top and left, and the index is clamped to these four.
            // A full-turn fill at one half from the top, clockwise, keeps the right half. The
            // angle is taken around the image's centre for the three round methods alike.
            const float starts[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
            const float start = starts[size_t(clamp(img.fillOrigin, 0, 3))];
            rect(min, max, color, radius, centre, half,
                 Vec4(amount * share, start, img.fillClockwise ? -1.0f : 1.0f, 0));
            return;
        }
    }
}

// Lays the text out in white with its box's lower left corner at zero; text() adds position and
// colour. Also records caret positions for the first line. Without a font or a positive size both
// lists stay empty, which draw() checks before placing a caret.
void UiPass::layoutText(const Text& t, const Vec2& size, float pixels, CachedText& out) const {
    out.vertices.clear();
    out.caretX.clear();
    const Font& font = t.bold ? bold_ : regular_;
    if (!font.loaded || pixels <= 0.0f) return;
    const float f = pixels / kBakePixels;
    const float lineHeight = (font.ascent - font.descent + font.lineGap) * f;
    const std::string& s = t.text();
    auto glyphOf = [&](uint32_t cp) -> const Glyph& {
        // Characters outside the baked range, tabs among them, show as '?'.
        if (cp < 32 || cp > 255) cp = '?';
        return font.glyphs[cp - 32];
    };
    // Break into lines (at newlines, and at spaces past the width when wrapping), measuring as we go.
    struct Line {
        // Byte offsets into the text, `end` exclusive, and the width in pixels.
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    size_t lineStart = 0, lastSpace = std::string::npos;
    float width = 0.0f, widthAtSpace = 0.0f;
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const uint32_t cp = nextCodePoint(s, i);
        if (cp == '\n') {
            lines.push_back({lineStart, at, width});
            lineStart = i;
            width = 0.0f;
            lastSpace = std::string::npos;
            continue;
        }
        const float advance = glyphOf(cp).advance * f;
        // Breaks at the last space, which is dropped. With 10-pixel characters in a 50-pixel box,
        // "abc def" overflows at 'e': "abc" is stored with width 30, and the new line starts with
        // 50 - 30 - 10 = 10, the 'd' already measured. A word without a space before it on its
        // line runs over the edge, and spaces themselves don't force a break.
        if (t.wrap && width + advance > size.x && lastSpace != std::string::npos && cp != ' ') {
            lines.push_back({lineStart, lastSpace, widthAtSpace});
            lineStart = lastSpace + 1;
            width = width - widthAtSpace - glyphOf(' ').advance * f;
            lastSpace = std::string::npos;
        }
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        width += advance;
    }
    // The last line has no newline to end it. An empty text also gets one line here, so an empty
    // field still has a caret position.
    lines.push_back({lineStart, s.size(), width});

    const int align = int(t.alignment);
    // Alignments count along the rows: 5 is column 2 and row 1, right and middle.
    const int column = align % 3, row = align / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float blockHeight = lineHeight * float(lines.size());
    // `top` is the upper edge of the block with y up. In a box 100 high, a block of 40 in the
    // middle has its top at 70 and its bottom at 30.
    float top = row == 0 ? size.y : row == 1 ? (size.y + blockHeight) * 0.5f : blockHeight;
    const Vec4 shape(0, 0, 0, kKindGlyph);
    const Vec2 texel(1.0f / float(atlasW_), 1.0f / float(atlasH_));
    out.caretY = top - lineHeight;
    out.caretHeight = lineHeight;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = column == 0 ? 0.0f : column == 1 ? (size.x - line.width) * 0.5f : size.x - line.width;
        const float baseline = top - font.ascent * f;
        // One position before the first character and one after each, so a line of five characters
        // has six.
        if (li == 0) out.caretX.push_back(x);
        for (size_t i = line.begin; i < line.end;) {
            const uint32_t cp = nextCodePoint(s, i);
            const Glyph& g = glyphOf(cp);
            if (cp != ' ') {
                // Glyph offsets grow downwards from the baseline while the screen's y grows
                // upwards, so the lower corner uses yoff2 and, in the atlas, the row y1. Swapping
                // just one of the pairs would turn the letters upside down.
                const Vec2 p0(x + g.xoff * f, baseline - g.yoff2 * f),
                    p1(x + g.xoff2 * f, baseline - g.yoff * f);
                const Vec2 t0 = Vec2(g.x0, g.y1) * texel, t1 = Vec2(g.x1, g.y0) * texel;
                const Vertex a{p0, t0, colors::white, shape, Vec4(-1, 0, 0, 0)};
                const Vertex b{{p1.x, p0.y}, {t1.x, t0.y}, colors::white, shape, Vec4(-1, 0, 0, 0)};
                const Vertex c{p1, t1, colors::white, shape, Vec4(-1, 0, 0, 0)};
                const Vertex d{{p0.x, p1.y}, {t0.x, t1.y}, colors::white, shape, Vec4(-1, 0, 0, 0)};
                out.vertices.insert(out.vertices.end(), {a, b, c, a, c, d});
            }
            x += g.advance * f;
            if (li == 0) out.caretX.push_back(x);
        }
        top -= lineHeight;
    }
}

void UiPass::text(const Text& t, const Vec2& min, const Vec2& max, float scale, const Color& color,
                  const CachedText** laidOut) {
    const float pixels = float(t.fontSize) * scale;
    const Vec2 size = max - min;
    // Everything besides the text itself that changes the layout. The flags can't collide:
    // alignment 4 with wrapping and bold gives 16 + 1 + 2 = 19. Position and colour are left out,
    // so moving or fading a text doesn't lay it out again.
    const Vec4 key(size, pixels, float(int(t.alignment) * 4 + (t.wrap ? 1 : 0) + (t.bold ? 2 : 0)));
    CachedText& cache = texts_[&t];
    // Keeps the entry through the clean-up at the end of draw().
    cache.used = true;
    // Glyphs are laid out again only when the text, its box or its size changed.
    if (cache.owner.get() != &t || cache.version != t.version() || cache.key != key) {
        // The map goes by address, and a new text may be given the address of one that is gone.
        // Comparing the owner keeps it from inheriting the old layout.
        cache.owner = const_cast<Text*>(&t);
        layoutText(t, size, pixels, cache);
        cache.version = t.version();
        cache.key = key;
    }
    for (const Vertex& v : cache.vertices) {
        Vertex w = v;
        w.position += min;
        w.color = color;
        vertices_.push_back(w);
    }
    cache.origin = min;
    if (laidOut) *laidOut = &cache;
}

// One bold line centred on a point, laid out afresh on each call. The string is read byte by byte,
// not as UTF-8, so plain ASCII is the right input. The bytes are made unsigned first, because a
// negative char would give a wrong index.
void UiPass::label(std::string_view s, const Vec2& centre, float pixels, const Color& color) {
    const Font& font = bold_;
    if (!font.loaded) return;
    auto glyphOf = [&](char ch) -> const Glyph& {
        const unsigned char c = (unsigned char)ch;
        return font.glyphs[size_t(c < 32 ? '?' : c) - 32];
    };
    const float f = pixels / kBakePixels;
    float width = 0.0f;
    for (char ch : s) width += glyphOf(ch).advance * f;
    float x = centre.x - width * 0.5f;
    // Centres the span from ascent to descent: with 30 and -10 the baseline is 10 below the
    // centre, leaving 20 on either side.
    const float baseline = centre.y - (font.ascent + font.descent) * 0.5f * f;
    const Vec2 texel(1.0f / float(atlasW_), 1.0f / float(atlasH_));
    const Vec4 shape(0, 0, 0, kKindGlyph);
    for (char ch : s) {
        const Glyph& g = glyphOf(ch);
        const Vec2 p0(x + g.xoff * f, baseline - g.yoff2 * f), p1(x + g.xoff2 * f, baseline - g.yoff * f);
        const Vec2 t0 = Vec2(g.x0, g.y1) * texel, t1 = Vec2(g.x1, g.y0) * texel;
        const Vertex a{p0, t0, color, shape, kNoFill}, b{{p1.x, p0.y}, {t1.x, t0.y}, color, shape, kNoFill};
        const Vertex c{p1, t1, color, shape, kNoFill}, d{{p0.x, p1.y}, {t0.x, t1.y}, color, shape, kNoFill};
        vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
        x += g.advance * f;
    }
}

void UiPass::touchControls(const ControlRig& rig, float screenHeight) {
    // Touch positions count down from the top of the window, the interface counts up from the
    // bottom.
    auto flip = [&](const Vec2& window) { return Vec2(window.x, screenHeight - window.y); };
    const TouchControls& touch = rig.touch();
    const auto& stick = touch.stick();
    ring(flip(stick.base), stick.radius, 3.0f * touch.scale(), {1, 1, 1, 0.45f});
    disc(flip(stick.knob), stick.radius * 0.42f, {1, 1, 1, stick.active ? 0.55f : 0.3f});
    // Indexed by the control's numeric value, so the order must follow the Control enum, and a new
    // control needs its label at the same place.
    static const char* kLabels[] = {"FIRE", "AIM",  "R",   "MODE",  "HIT",  "GREN", "CRCH",
                                    "PRN",  "JUMP", "RUN", "LIGHT", "SWAP", "II"};
    for (const auto& b : touch.buttons()) {
        const Vec2 c = flip(b.centre);
        const bool fire = b.control == Control::Fire;
        disc(c, b.radius,
             fire ? Color(0.85f, 0.2f, 0.15f, b.held ? 0.7f : 0.45f) : Color(0, 0, 0, b.held ? 0.5f : 0.3f));
        ring(c, b.radius, 2.5f * touch.scale(), {1, 1, 1, b.held ? 0.9f : 0.55f});
        label(kLabels[size_t(b.control)], c, b.radius * (fire ? 0.42f : 0.5f), {1, 1, 1, 0.9f});
    }
}

void UiPass::draw(World& world, int width, int height) {
    vertices_.clear();
    // text() sets the flag again for texts drawn in this frame; those left unmarked are erased
    // below.
    for (auto& [text, cache] : texts_) cache.used = false;
    UiSystem& ui = world.system<UiSystem>();
    ui.setScreenSize({float(width), float(height)});
    // Being static, the list is shared by all passes, so two of them can't draw at the same time
    // on different threads.
    static std::vector<UiSystem::DrawItem> items;  // reused every frame
    ui.collectDrawList(items);
    const ControlRig* rig = world.findSystem<ControlRig>();
    // Starts as true when there is nothing to draw, so wherever it is false `rig` is not null.
    bool controlsDrawn = !(rig && rig->touchControlsVisible());
    for (const UiSystem::DrawItem& item : items) {
        // The controls go in just before the first canvas at or above the overlay order, which
        // then covers them while lower canvases stay beneath. This counts on the list being
        // ordered from back to front.
        if (!controlsDrawn && item.canvas->sortingOrder >= kOverlayOrder) {
            touchControls(*rig, float(height));
            controlsDrawn = true;
        }
        const Graphic& g = *item.graphic;
        const UiRect r = item.placement.screenRect();
        const float scale = item.placement.scale.y;
        Color color = g.color;
        // Buttons and other controls show their state through the tint of their target graphic.
        if (const auto* sel = g.gameObject().getComponentInParent<Selectable>();
            sel && sel->targetGraphic.get() == &g)
            color *= sel->tint();
        if (const auto* img = dynamic_cast<const Image*>(&g)) {
            image(*img, r.min, r.max(), scale, color);
        } else if (const auto* t = dynamic_cast<const Text*>(&g)) {
            const CachedText* laid = nullptr;
            text(*t, r.min, r.max(), scale, color, &laid);
            const InputField* field = t->gameObject().getComponentInParent<InputField>();
            if (laid && field && field->textComponent.get() == t && field->caretVisible() &&
                !laid->caretX.empty()) {
                // The caret position counts characters of the first line: at 5 in "hello" it is
                // the entry after the 'o'. Clamping keeps a position beyond that line at its end.
                const size_t at = size_t(clamp(field->caretPosition(), 0, int(laid->caretX.size()) - 1));
                const Vec2 p = laid->origin + Vec2(laid->caretX[at], laid->caretY);
                rect(p, p + Vec2(2.0f, laid->caretHeight), color, 0.0f,
                     p + Vec2(1.0f, laid->caretHeight * 0.5f), Vec2(1.0f, laid->caretHeight * 0.5f));
            }
        } else if (const auto* map = dynamic_cast<const MinimapView*>(&g)) {
            minimap(*map, r.min, r.max(), scale, color);
        } else if (const auto* strip = dynamic_cast<const CompassStrip*>(&g)) {
            compass(*strip, r.min, r.max(), scale, color);
        } else if (const auto* hud = dynamic_cast<const DamageIndicatorHud*>(&g)) {
            damageMarkers(*hud, r.min, r.max(), scale, color);
        }
    }
    // Texts that are gone (or hidden) drop out of the cache.
    for (auto it = texts_.begin(); it != texts_.end();)
        it = it->second.used ? std::next(it) : texts_.erase(it);
    // No overlay canvas came up, so the controls go on top of everything.
    if (!controlsDrawn) touchControls(*rig, float(height));

    if (vertices_.empty()) return;
    program_.use();
    glUniform2f(program_.uniform("uScreen"), float(width), float(height));
    glUniform1i(program_.uniform("uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Depth would let the scene hide the interface; the order of the vertices alone decides what
    // covers what.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha gets a factor of one, so half coverage over an empty target stores 0.5. With the
    // colour's factor it would be multiplied by itself and store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Giving the buffer new storage each frame lets the driver keep the old one for drawing still
    // under way, instead of waiting for it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    // Leaves blending off and the depth test on, whatever they were before; a pass that follows
    // starts from that state. A frame without vertices returns earlier and touches neither.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace kw
