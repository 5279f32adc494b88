/*
 * Builds interface objects in code: a root canvas first, then elements hung below it with their
 * graphics, text and controls. `element` and `fill` create an object and place its RectTransform;
 * the plate, label, button and bar builders start from `element` and add components, so one call
 * describes a whole widget by anchor, size and offset. No state is kept here: what is made belongs
 * to the world, and the returned reference lets the caller go on adjusting or wiring it.
 */
#include "content/level_ui.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace kw::level_ui {

GameObject& canvas(World& world, const char* name, int order) {
    GameObject& o = world.createObject(name);
    o.addComponent<RectTransform>();
    o.addComponent<Canvas>().sortingOrder = order;
    return o;
}

GameObject& element(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size,
                    Vec2 position) {
    GameObject& o = world.createObject(name, &parent);
    o.addComponent<RectTransform>().setAnchor(anchor, size, position);
    return o;
}

GameObject& fill(World& world, const char* name, GameObject& parent) {
    GameObject& o = world.createObject(name, &parent);
    o.addComponent<RectTransform>().stretch();
    return o;
}

Image& plate(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
             Color color, float corner) {
    Image& image = element(world, name, parent, anchor, size, position).addComponent<Image>();
    image.color = color;
    image.cornerRadius = corner;
    // A plate is decoration, so a touch passes through it to what lies beneath; a caller that
    // wants it pressed has to switch this back on.
    image.raycastTarget = false;
    return image;
}

Text& label(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
            const std::string& text, int fontSize, Color color, bool bold) {
    Text& t = element(world, name, parent, anchor, size, position).addComponent<Text>();
    t.setText(text);
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

Button& textButton(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
                   const std::string& caption, Color color, std::function<void()> onClick, int fontSize) {
    GameObject& o = element(world, name, parent, anchor, size, position);
    Image& back = o.addComponent<Image>();
    back.color = color;
    // The radius follows the height, so buttons of different sizes keep one look: a height of 64
    // gives about 14 units.
    back.cornerRadius = size.y * 0.22f;
    Button& button = o.addComponent<Button>();
    button.targetGraphic = &back;
    // An empty function is skipped, so a caller may pass none and add listeners to the returned
    // button instead.
    if (onClick) button.onClick.addListener(std::move(onClick));
    Text& text = fill(world, (std::string(name) + "Label").c_str(), o).addComponent<Text>();
    text.setText(caption);
    text.fontSize = fontSize;
    text.bold = true;
    return button;
}

Slider& bar(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
            Color background, Color fillColor) {
    GameObject& o = element(world, name, parent, anchor, size, position);
    Image& back = o.addComponent<Image>();
    back.color = background;
    back.cornerRadius = size.y * 0.3f;
    back.raycastTarget = false;
    Slider& slider = o.addComponent<Slider>();
    slider.interactable = false;
    GameObject& fillObject = world.createObject((std::string(name) + "Fill").c_str(), &o);
    RectTransform& rect = fillObject.addComponent<RectTransform>();
    rect.stretch(2.0f);
    Image& fillImage = fillObject.addComponent<Image>();
    fillImage.color = fillColor;
    // Slightly tighter than the background's corner: a bar 20 units high gets 6 outside and 5
    // here.
    fillImage.cornerRadius = size.y * 0.25f;
    fillImage.raycastTarget = false;
    slider.fillRect = &rect;
    return slider;
}

}  // namespace kw::level_ui
