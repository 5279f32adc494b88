#pragma once

#include <array>

#include "platform/engine/component.h"

namespace kw {

class Text;

/// A HUD ammunition counter. The selected weapon writes its counts every frame; the text is rebuilt
/// only when what it shows changes: "bullets in the magazine/reserve" for a weapon with magazines,
/// the reserve alone for one without.
class AmmoReadout : public Component {
  public:
    int bulletsLeft = 0;   ///< bullets in the magazine
    int ammo = 0;          ///< reserve bullets
    bool showMags = true;  ///< the weapon has magazines: both counts are shown
    Ref<Text> text;        ///< found on this object when the scene leaves it empty

    void awake() override;
    void lateUpdate() override;
    /// Writes the text now if the counts changed.
    void refresh();

  private:
    int shownLeft_ = -1, shownAmmo_ = -1;
    int shownMags_ = -1;
    std::array<char, 32> buffer_{};
};

}  // namespace kw
