#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace kw {

/// A line or block of text drawn in its rectangle. The renderer rebuilds a text's glyphs only when
/// `version()` moves, so setting the same value again costs nothing.
class Text : public Graphic {
  public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    int fontSize = 24;  ///< canvas units
    Alignment alignment = Alignment::MiddleCenter;
    bool wrap = true;  ///< break long lines at the rectangle's width; else let them run over
    bool bold = false;

    Text() { raycastTarget = false; }

    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    /// Plain decimal, with no allocation when the value shown does not change.
    void setNumber(int64_t value);
    /// Bumped whenever the text changes.
    uint32_t version() const { return version_; }

  private:
    std::string text_;
    uint32_t version_ = 0;
};

}  // namespace kw
