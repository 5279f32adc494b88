// The drawn icons: menus and HUDs name one in an image's sprite ("pause", "gear", "coin", ...). Each is
// built from the interface's smooth shapes in a square from -1 to 1 (y up), scaled to the image.

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/render/ui_pass.h"

namespace kw {

namespace {

// One value per drawing rather than per name. A new value needs a case in icon(), which does the
// drawing, and a row in kIcons, without which no sprite name reaches it.
enum class IconId {
    Pause,
    Play,
    Gear,
    Speaker,
    SpeakerOff,
    Music,
    Vibration,
    Coin,
    Star,
    Lock,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Close,
    Check,
    Home,
    Restart,
};

struct IconName {
    const char* name;
    IconId id;
};

// Names may share a drawing: "settings" gives the gear, and a plain "arrow" is the one pointing
// right. An "_off" name needs a row here just when its off state has a drawing of its own, since
// lookUp() derives the others.
constexpr IconName kIcons[] = {
    {"pause", IconId::Pause},
    {"play", IconId::Play},
    {"gear", IconId::Gear},
    {"settings", IconId::Gear},
    {"speaker", IconId::Speaker},
    {"speaker_on", IconId::Speaker},
    {"speaker_off", IconId::SpeakerOff},
    {"music", IconId::Music},
    {"vibration", IconId::Vibration},
    {"coin", IconId::Coin},
    {"star", IconId::Star},
    {"lock", IconId::Lock},
    {"arrow_left", IconId::ArrowLeft},
    {"arrow_right", IconId::ArrowRight},
    {"arrow", IconId::ArrowRight},
    {"arrow_up", IconId::ArrowUp},
    {"arrow_down", IconId::ArrowDown},
    {"close", IconId::Close},
    {"check", IconId::Check},
    {"home", IconId::Home},
    {"restart", IconId::Restart},
};

/// The icon of a sprite name; `struck` is set for a "_off" name drawn with a slash across it.
bool lookUp(std::string_view name, IconId& id, bool& struck) {
    struck = false;
    // Exact names go first, so "speaker_off" finds its own crossed-out drawing here and gets no
    // slash on top.
    for (const IconName& icon : kIcons)
        if (name == icon.name) {
            id = icon.id;
            return true;
        }
    constexpr std::string_view kOff = "_off";
    // "music_off" has 9 characters; without the last 4 it is "music", which is in the table, so
    // the note is drawn struck. The strict size test leaves a bare "_off" unmatched instead of
    // looking up an empty name.
    if (name.size() > kOff.size() && name.substr(name.size() - kOff.size()) == kOff) {
        const std::string_view base = name.substr(0, name.size() - kOff.size());
        for (const IconName& icon : kIcons)
            if (base == icon.name) {
                id = icon.id;
                struck = true;
                return true;
            }
    }
    // On a miss `id` is left as it came, so callers must test the result before they read it.
    return false;
}

// Scales the colour channels but keeps alpha, so the shaded parts of a translucent icon stay as
// translucent as the rest.
Color darker(const Color& c, float f) {
    return Color(c.x * f, c.y * f, c.z * f, c.w);
}

}  // namespace

// Asks the same lookup as icon(), so the two agree on which names exist, "_off" forms included.
bool UiPass::isIcon(const std::string& sprite) {
    IconId id;
    bool struck;
    return lookUp(sprite, id, struck);
}

// Appends the icon's shapes to the pass's vertices, later shapes lying over earlier ones. False
// means the name is unknown and nothing was added, which lets image() fall back to a rectangle.
bool UiPass::icon(const std::string& name, const Vec2& centre, float half, const Color& color) {
    IconId id;
    bool struck = false;
    if (!lookUp(name, id, struck)) return false;
    // A known name with no room to draw still counts as found, otherwise image() would report it
    // as missing. Written as a negation, the test also catches NaN.
    if (!(half > 0.0f)) return true;
    const float s = half;
    // Icon space to the screen: x right, y up, the square -1..1 filling the image.
    auto at = [&](float x, float y) { return centre + Vec2(x, y) * s; };
    // Corners and radius are in icon units. The rounding is computed from the box's own centre and
    // half size, so both are passed along with the corners.
    auto box = [&](float x0, float y0, float x1, float y1, float radius, const Color& c) {
        const Vec2 lo = at(x0, y0), hi = at(x1, y1);
        rect(lo, hi, c, radius * s, (lo + hi) * 0.5f, (hi - lo) * 0.5f);
    };
    auto line = [&](float x0, float y0, float x1, float y1, float width) {
        segment(at(x0, y0), at(x1, y1), width * s, color);
    };
    // The shaft ends at 0.2, beyond the head's base at 0, so its round end is hidden inside the
    // head and no gap shows between them.
    auto arrow = [&](float angle) {
        // Pointing right, turned by `angle` radians.
        const float c = std::cos(angle), sn = std::sin(angle);
        auto turned = [&](float x, float y) { return at(x * c - y * sn, x * sn + y * c); };
        segment(turned(-0.72f, 0.0f), turned(0.2f, 0.0f), 0.26f * s, color);
        triangle(turned(0.0f, -0.6f), turned(0.8f, 0.0f), turned(0.0f, 0.6f), color);
    };

    switch (id) {
        case IconId::Pause:
            box(-0.55f, -0.7f, -0.15f, 0.7f, 0.08f, color);
            box(0.15f, -0.7f, 0.55f, 0.7f, 0.08f, color);
            break;
        case IconId::Play:
            triangle(at(-0.45f, -0.72f), at(0.72f, 0.0f), at(-0.45f, 0.72f), color);
            break;
        case IconId::Gear: {
            // The radius is the outer one, so the rim runs from 0.32 to 0.62. The teeth start at
            // 0.6, just inside it, and with their round ends reach 0.94, still within the square.
            ring(centre, 0.62f * s, 0.3f * s, color);
            for (int i = 0; i < 8; ++i) {
                const float a = float(i) * kPi / 4.0f;
                const Vec2 d(std::cos(a), std::sin(a));
                segment(centre + d * (0.6f * s), centre + d * (0.8f * s), 0.28f * s, color);
            }
            break;
        }
        case IconId::Speaker:
        case IconId::SpeakerOff: {
            box(-0.8f, -0.26f, -0.42f, 0.26f, 0.06f, color);
            const std::array<Vec2, 4> cone = {at(-0.46f, -0.26f), at(0.05f, -0.72f), at(0.05f, 0.72f),
                                              at(-0.46f, 0.26f)};
            // The inner point lies within the cone's outline, as fan() joins it to each pair of
            // neighbouring corners.
            fan(at(-0.2f, 0.0f), cone.data(), cone.size(), color);
            if (id == IconId::Speaker) {
                // The waves start at -45 degrees and sweep 90, so they open to the right, centred
                // on the cone's mouth.
                arc(at(0.05f, 0.0f), 0.42f * s, 0.13f * s, -kPi / 4.0f, kPi / 2.0f, color);
                arc(at(0.05f, 0.0f), 0.78f * s, 0.13f * s, -kPi / 4.0f, kPi / 2.0f, color);
            } else {
                line(0.32f, -0.3f, 0.82f, 0.3f, 0.16f);
                line(0.32f, 0.3f, 0.82f, -0.3f, 0.16f);
            }
            break;
        }
        case IconId::Music:
            disc(at(-0.5f, -0.52f), 0.24f * s, color);
            disc(at(0.44f, -0.36f), 0.24f * s, color);
            line(-0.3f, -0.5f, -0.3f, 0.62f, 0.13f);
            line(0.64f, -0.34f, 0.64f, 0.78f, 0.13f);
            line(-0.3f, 0.58f, 0.64f, 0.74f, 0.24f);
            break;
        case IconId::Vibration:
            outline(at(-0.32f, -0.72f), at(0.32f, 0.72f), 0.14f * s, 0.13f * s, color);
            line(-0.26f, -0.52f, 0.26f, -0.52f, 0.06f);
            // Four strokes zigzag down to up between x0 and x1. Multiplying x by `side` mirrors
            // them to the other side of the phone.
            for (float side : {-1.0f, 1.0f}) {
                const float x0 = side * 0.55f, x1 = side * 0.74f;
                line(x0, -0.42f, x1, -0.21f, 0.1f);
                line(x1, -0.21f, x0, 0.0f, 0.1f);
                line(x0, 0.0f, x1, 0.21f, 0.1f);
                line(x1, 0.21f, x0, 0.42f, 0.1f);
            }
            break;
        case IconId::Coin:
            // Painted from the back: the dark rim, the bright face over it, then the groove and
            // the bar. Another order would bury the details under the face.
            disc(centre, 0.86f * s, darker(color, 0.78f));
            disc(centre, 0.7f * s, color);
            ring(centre, 0.56f * s, 0.08f * s, darker(color, 0.8f));
            box(-0.08f, -0.32f, 0.08f, 0.32f, 0.06f, darker(color, 0.72f));
            break;
        case IconId::Star: {
            // Ten corners, 36 degrees apart from the top, alternate between the outer and inner
            // radius. The whole star is moved down by 0.06, fan centre included, so its top is at
            // 0.89 and its lower points near -0.83.
            std::array<Vec2, 10> points;
            for (int i = 0; i < 10; ++i) {
                const float a = kPi / 2.0f + float(i) * kPi / 5.0f;
                const float r = (i % 2 == 0 ? 0.95f : 0.4f) * s;
                points[size_t(i)] = centre + Vec2(std::cos(a), std::sin(a)) * r + Vec2(0, -0.06f * s);
            }
            fan(centre + Vec2(0, -0.06f * s), points.data(), points.size(), color);
            break;
        }
        case IconId::Lock:
            // The shackle's radius is its outer edge: 0.44 less half the 0.15 thickness puts the
            // middle of the band at 0.365, where the two legs continue it. Changing either number
            // means moving the legs.
            arc(at(0.0f, 0.12f), 0.44f * s, 0.15f * s, 0.0f, kPi, color);
            line(-0.365f, 0.12f, -0.365f, -0.05f, 0.15f);
            line(0.365f, 0.12f, 0.365f, -0.05f, 0.15f);
            // Drawn after the legs, whose lower ends at -0.05 it covers, as its top is at 0.08.
            box(-0.6f, -0.78f, 0.6f, 0.08f, 0.12f, color);
            disc(at(0.0f, -0.28f), 0.12f * s, darker(color, 0.4f));
            segment(at(0.0f, -0.3f), at(0.0f, -0.55f), 0.1f * s, darker(color, 0.4f));
            break;
        case IconId::ArrowRight:
            arrow(0.0f);
            break;
        case IconId::ArrowUp:
            arrow(kPi / 2.0f);
            break;
        case IconId::ArrowLeft:
            arrow(kPi);
            break;
        case IconId::ArrowDown:
            arrow(-kPi / 2.0f);
            break;
        case IconId::Close:
            line(-0.62f, -0.62f, 0.62f, 0.62f, 0.24f);
            line(-0.62f, 0.62f, 0.62f, -0.62f, 0.24f);
            break;
        case IconId::Check:
            line(-0.66f, 0.02f, -0.2f, -0.5f, 0.24f);
            line(-0.2f, -0.5f, 0.7f, 0.56f, 0.24f);
            break;
        case IconId::Home:
            triangle(at(-0.9f, 0.02f), at(0.0f, 0.86f), at(0.9f, 0.02f), color);
            box(-0.58f, -0.78f, 0.58f, 0.1f, 0.05f, color);
            box(-0.16f, -0.78f, 0.16f, -0.26f, 0.04f, darker(color, 0.45f));
            break;
        case IconId::Restart: {
            // Round most of the way, then the arrow head where the arc ends, pointing on.
            const float start = kPi * 0.62f, sweep = kPi * 1.62f, r = 0.6f;
            arc(centre, (r + 0.1f) * s, 0.2f * s, start, sweep, color);
            const float end = start + sweep;
            const Vec2 at_end = centre + Vec2(std::cos(end), std::sin(end)) * (r * s);
            // `along` is the direction of travel at the arc's end and `out` points away from the
            // centre. The head is built from these two, so it follows when start or sweep changes.
            const Vec2 along(-std::sin(end), std::cos(end)), out(std::cos(end), std::sin(end));
            triangle(at_end + out * (0.32f * s) - along * (0.04f * s), at_end + along * (0.4f * s),
                     at_end - out * (0.32f * s) - along * (0.04f * s), color);
            break;
        }
    }
    if (struck) {
        // The slash has a dark edge so it reads over the icon in any colour.
        segment(at(-0.82f, -0.82f), at(0.82f, 0.82f), 0.3f * s, darker(color, 0.25f));
        // Half as wide as the dark line beneath, it leaves 0.075 of dark edge on either side.
        segment(at(-0.82f, -0.82f), at(0.82f, 0.82f), 0.15f * s, color);
    }
    return true;
}

}  // namespace kw
