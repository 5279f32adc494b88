/*
 * Keeps drawn values valid and marks text changes.
 */
#include "platform/ui/graphic.h"

#include <charconv>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace kw {

UiRect Graphic::screenRect() const {
    return placementOf(gameObject()).screenRect();
}

void Image::setFillAmount(float amount) {
    // The old fill stays, since clamping can't be relied on to repair NaN.
    if (std::isnan(amount)) {
        Log::errorOnce("fill-nan:" + describeField("fillAmount"),
                       "fill amount is not a number on " + describeField("fillAmount") + "; kept " +
                           std::to_string(fillAmount_));
        return;
    }
    fillAmount_ = clamp01(amount);
}

void Text::setText(std::string_view text) {
    // Equal text returns early, so `version_` moves only on a real change.
    if (text == text_) return;
    text_.assign(text);
    ++version_;
}

void Text::setNumber(int64_t value) {
    // The longest value, the lowest int64, takes 20 characters, so the conversion always fits.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    setText(std::string_view(buffer, size_t(result.ptr - buffer)));
}

}  // namespace kw
