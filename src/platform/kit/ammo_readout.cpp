/*
 * Turns the counts the weapon writes into counter text once per late update, touching the text
 * component only on a change.
 */
#include "platform/kit/ammo_readout.h"

#include <cstdio>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/ui/text.h"

namespace kw {

void AmmoReadout::awake() {
    if (!text) text = getComponent<Text>();
}

void AmmoReadout::lateUpdate() {
    refresh();
}

void AmmoReadout::refresh() {
    Text* t = text.get();
    if (!t) return;
    const int mags = showMags ? 1 : 0;
    // The mags marker starts at -1, which neither 0 nor 1 equals, so the first refresh with a text
    // writes.
    if (bulletsLeft == shownLeft_ && ammo == shownAmmo_ && mags == shownMags_) return;
    shownLeft_ = bulletsLeft;
    shownAmmo_ = ammo;
    shownMags_ = mags;
    const int n = showMags ? std::snprintf(buffer_.data(), buffer_.size(), "%d/%d", bulletsLeft, ammo)
                           : std::snprintf(buffer_.data(), buffer_.size(), "%d", ammo);
    t->setText(std::string_view(buffer_.data(), size_t(n > 0 ? n : 0)));
}

}  // namespace kw
