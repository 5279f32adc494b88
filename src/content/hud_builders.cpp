/*
 * Assembles HUD pieces and the ad service out of world objects, so a scene gets each with one
 * call. The builders that take a canvas or parent hang a new object under it, size it through a
 * RectTransform, add the behaviour and return that behaviour for further wiring. They keep no
 * state of their own; addLocalAdService instead consults the shared AdService::Instance before it
 * creates anything.
 */
#include "content/hud_builders.h"

#include <algorithm>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/services/damage_indicator_hud.h"
#include "platform/services/local_ad_service.h"
#include "platform/services/minimap_compass.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace kw {

MinimapCompass& buildNavigationHud(World& world, GameObject& canvas, GameObject* player,
                                   const NavigationHudLayout& layout) {
    const Vec2 size{std::max(layout.compassSize.x, layout.mapDiameter),
                    layout.compassSize.y + layout.gap + layout.mapDiameter};
    // Hang the HUD's corner from the anchor: the pivot sits at the centre, so offset by half the size.
    const Vec2 toward{layout.anchor.x * 2.0f - 1.0f, layout.anchor.y * 2.0f - 1.0f};
    // With the default layout the size is 240 by 248 (30 + 28 + 190) and toward is (1, 1), so the
    // centre lands at (-140, -140) from the top-right corner. An anchor coordinate of 0.5 makes
    // toward zero on that axis, which centres the HUD and drops the margin.
    const Vec2 position = -toward * (size * 0.5f + layout.margin);
    GameObject& root = world.createObject("navigationHud", &canvas);
    root.addComponent<RectTransform>().setAnchor(layout.anchor, size, position);
    MinimapCompass& hud = root.addComponent<MinimapCompass>();
    hud.player = player;
    hud.range = layout.range;

    GameObject& strip = world.createObject("Compass", &root);
    strip.addComponent<RectTransform>().setAnchor({0.5f, 1.0f}, layout.compassSize,
                                                  {0.0f, -layout.compassSize.y * 0.5f});
    strip.addComponent<CompassStrip>();
    GameObject& map = world.createObject("Minimap", &root);
    map.addComponent<RectTransform>().setAnchor({0.5f, 0.0f}, Vec2{layout.mapDiameter},
                                                {0.0f, layout.mapDiameter * 0.5f});
    map.addComponent<MinimapView>();
    return hud;
}

DamageIndicatorHud& buildDamageIndicator(World& world, GameObject& canvas, GameObject* view) {
    GameObject& o = world.createObject("DamageIndicator", &canvas);
    o.addComponent<RectTransform>().stretch();
    DamageIndicatorHud& hud = o.addComponent<DamageIndicatorHud>();
    hud.view = view;
    return hud;
}

LocalAdService& addLocalAdService(World& world) {
    // An instance of another AdService type fails the cast, and a new object is then created just
    // as when there is none.
    if (auto* live = dynamic_cast<LocalAdService*>(AdService::Instance.get())) return *live;
    return world.createObject("AdService").addComponent<LocalAdService>();
}

Button& iconButton(World& world, GameObject& parent, const char* name, const char* icon, Vec2 anchor,
                   float size, Vec2 position, Color plate, Color iconColor) {
    GameObject& o = world.createObject(name, &parent);
    o.addComponent<RectTransform>().setAnchor(anchor, Vec2{size}, position);
    Image& disc = o.addComponent<Image>();
    disc.sprite = "circle";
    disc.color = plate;
    Button& button = o.addComponent<Button>();
    button.targetGraphic = &disc;
    GameObject& glyph = world.createObject(std::string(name) + "Icon", &o);
    glyph.addComponent<RectTransform>().stretch(size * 0.22f);
    Image& image = glyph.addComponent<Image>();
    image.sprite = icon;
    image.color = iconColor;
    // The icon lies over the disc, so it must stay out of pointer hits for the disc, the button's
    // target graphic, to take them.
    image.raycastTarget = false;
    return button;
}

}  // namespace kw
