#pragma once

#include "platform/ui/rect_transform.h"

namespace kw {

class Canvas;
class GameObject;

/// The root canvas of an object's interface (the highest canvas at or above it), or nullptr.
Canvas* rootCanvasOf(const GameObject& object);
/// Where an object's rectangle lands on the screen now: laid out from its root canvas down. An object
/// outside any canvas gets an empty placement.
UiPlacement placementOf(const GameObject& object);

}  // namespace kw
