#pragma once

#include <string>
#include <string_view>

#include "platform/ui/selectable.h"

namespace kw {

class Text;

/// A one-line text entry (a player's name, an age). A tap focuses it; typed text goes in at the caret;
/// Enter or a tap elsewhere ends the edit. The text is UTF-8; the character limit and the caret count
/// characters, not bytes.
class InputField : public Selectable {
  public:
    enum class ContentType {
        Standard,       ///< any printable text
        IntegerNumber,  ///< digits, with a leading minus sign
        DecimalNumber,  ///< digits, a leading minus sign and one decimal point
        Alphanumeric,   ///< ASCII letters and digits
    };

    ContentType contentType = ContentType::Standard;
    Ref<Text> textComponent;       ///< shows the text
    Ref<Graphic> placeholder;      ///< shown (enabled) while the text is empty
    float caretBlinkRate = 0.85f;  ///< blinks per second

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Replaces the text, filtered by the content type and cut at the limit; the caret goes to the end.
    void setText(std::string_view text);
    int characterLimit() const { return limit_; }
    /// 0 (or less): no limit. A shorter limit cuts the current text.
    void setCharacterLimit(int limit);
    int length() const;  ///< characters
    int caretPosition() const { return caret_; }
    void setCaretPosition(int position);  ///< held in 0..length

    bool isFocused() const { return focused_; }
    void activateInputField();
    void deactivateInputField();
    /// The caret is drawn now (focused, in the on half of a blink).
    bool caretVisible() const;

    // ---- typing, while focused ----
    /// Inserts at the caret what the content type accepts, up to the limit. Line breaks and other
    /// control characters are dropped; malformed UTF-8 is dropped too.
    void insert(std::string_view utf8);
    void backspace();
    void deleteForward();
    void moveCaret(int characters);
    void home() { setCaretPosition(0); }
    void end() { setCaretPosition(length()); }
    void submit();  ///< Enter: ends the edit

    void awake() override;
    void onDisable() override;
    void pointerDown(const Vec2& screen) override;

  private:
    std::string filtered(std::string_view utf8, int room, int insertAt) const;
    void changed();
    void refreshVisuals();
    size_t byteOffset(int character) const;

    std::string text_;
    int limit_ = 0;
    int caret_ = 0;
    bool focused_ = false;
    double focusTime_ = 0.0;
};

}  // namespace kw
