/*
 * Edits one line of UTF-8 text with a caret counted in characters. Typed and assigned text both
 * pass through `filtered`, which drops malformed bytes, control characters and whatever the
 * content type refuses, so the stored text stays well formed and the byte and character helpers
 * can rely on it. Edits that alter the text end in `changed`, which updates the visuals and then
 * tells listeners. Typing needs focus, which `activateInputField` takes and `deactivateInputField`
 * gives up.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace kw {

namespace {

/// Length in bytes of the well-formed UTF-8 character at the start of `s`, or 0 when it is malformed
/// (bad lead byte, missing continuation, overlong form, surrogate or beyond U+10FFFF).
size_t utf8Length(std::string_view s, uint32_t& codePoint) {
    if (s.empty()) return 0;
    const auto b0 = uint8_t(s[0]);
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    size_t n;
    uint32_t cp;
    // The lead byte's high bits give the length and its low bits start the code point. E2 82 AC is
    // three bytes: 0x2, then 0x82, then 0x20AC.
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        const auto b = uint8_t(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by `n`. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return n;
}

int countCharacters(std::string_view s) {
    int n = 0;
    // Continuation bytes are skipped, so a two-byte character counts once.
    for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

int InputField::length() const {
    return countCharacters(text_);
}

// Finds the byte where a character starts: in "aéb", character 2 is at byte 3. An index at or past
// the end gives the text's size, which makes it usable as an insertion point.
size_t InputField::byteOffset(int character) const {
    size_t i = 0;
    int seen = 0;
    while (i < text_.size()) {
        if ((uint8_t(text_[i]) & 0xC0) != 0x80) {
            if (seen == character) return i;
            ++seen;
        }
        ++i;
    }
    return text_.size();
}

std::string InputField::filtered(std::string_view utf8, int room, int insertAt) const {
    std::string out;
    // What is already there decides what the content type still allows (one minus sign, one point).
    bool hasPoint = text_.find('.') != std::string::npos;
    // Counts characters, not bytes, and advances only for accepted ones.
    int position = insertAt;
    // A negative `room` means no limit: it never reaches 0, because only positive values are
    // decremented. Rejected characters use up no room.
    while (!utf8.empty() && room != 0) {
        uint32_t cp = 0;
        size_t n = utf8Length(utf8, cp);
        if (n == 0) {  // malformed: drop one byte and go on
            utf8.remove_prefix(1);
            continue;
        }
        const std::string_view ch = utf8.substr(0, n);
        utf8.remove_prefix(n);
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;  // control characters
        bool ok = true;
        switch (contentType) {
            case ContentType::Standard:
                break;
            case ContentType::Alphanumeric:
                ok = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
                break;
            case ContentType::IntegerNumber:
            case ContentType::DecimalNumber:
                if (cp >= '0' && cp <= '9') break;
                if (cp == '-') {
                    // A minus must be the first character of the result, so it needs the caret at
                    // 0, nothing accepted before it and no minus already there.
                    ok = position == 0 && (text_.empty() || text_[0] != '-') && out.empty();
                    break;
                }
                if (cp == '.' && contentType == ContentType::DecimalNumber && !hasPoint) {
                    // Remembered for the rest of this input, so pasting "1.2.3" into an empty
                    // field yields "1.23".
                    hasPoint = true;
                    break;
                }
                ok = false;
                break;
        }
        if (!ok) continue;
        out.append(ch);
        ++position;
        if (room > 0) --room;
    }
    return out;
}

void InputField::setText(std::string_view text) {
    const std::string old = text_;
    // Cleared before filtering, because `filtered` looks at the current text: replacing "-3" by
    // "-5" would otherwise lose the minus.
    text_.clear();
    text_ = filtered(text, limit_ > 0 ? limit_ : -1, 0);
    caret_ = length();
    if (text_ != old) changed();
    // Also needed when the text is unchanged, since `changed` hasn't refreshed anything then.
    refreshVisuals();
}

void InputField::setCharacterLimit(int limit) {
    limit_ = limit > 0 ? limit : 0;
    if (limit_ > 0 && length() > limit_) {
        // Cutting at a character's byte offset keeps a multi-byte character from being split.
        text_.resize(byteOffset(limit_));
        if (caret_ > limit_) caret_ = limit_;
        changed();
    }
    refreshVisuals();
}

void InputField::setCaretPosition(int position) {
    caret_ = clamp(position, 0, length());
}

void InputField::insert(std::string_view utf8) {
    if (!focused_ || !isInteractable()) return;
    // With a limit of 10 and 8 characters present, a paste of 5 adds the first 2 that are
    // accepted.
    const int room = limit_ > 0 ? std::max(0, limit_ - length()) : -1;
    if (room == 0) return;
    const std::string add = filtered(utf8, room, caret_);
    if (add.empty()) return;
    // The insertion uses the old caret, so it must come before the caret moves.
    text_.insert(byteOffset(caret_), add);
    caret_ += countCharacters(add);
    changed();
}

void InputField::backspace() {
    if (!focused_ || caret_ == 0) return;
    // Both offsets are taken before erasing, so the whole character goes: with the caret at 2 in
    // "aéb", bytes 1 and 2 are removed.
    const size_t to = byteOffset(caret_);
    const size_t from = byteOffset(caret_ - 1);
    text_.erase(from, to - from);
    --caret_;
    changed();
}

void InputField::deleteForward() {
    if (!focused_ || caret_ >= length()) return;
    const size_t from = byteOffset(caret_);
    const size_t to = byteOffset(caret_ + 1);
    text_.erase(from, to - from);
    changed();
}

void InputField::moveCaret(int characters) {
    setCaretPosition(caret_ + characters);
}

void InputField::activateInputField() {
    if (!isInteractable()) return;
    // A tap on a field already being edited leaves its caret and blink phase alone.
    if (focused_) return;
    focused_ = true;
    focusTime_ = time().preciseRealTime();
    caret_ = length();
    world().system<UiSystem>().setFocusedInputField(this);
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    // Cleared before anything is called, so a nested call returns at once and `onEndEdit` fires
    // once per edit.
    focused_ = false;
    // Focus is released only if this field still holds it, so another field that has taken it
    // keeps it.
    if (UiSystem* ui = world().findSystem<UiSystem>(); ui && ui->focusedInputField() == this)
        ui->setFocusedInputField(nullptr);
    onEndEdit.invoke(text_);
}

void InputField::submit() {
    deactivateInputField();
}

bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0.0f) return true;
    // Blinks elapsed since focus; the caret shows in the first half of each. At 0.85 per second,
    // 0.5 s gives 0.425 (shown) and 1 s gives 0.85 (hidden).
    const double t = (time().preciseRealTime() - focusTime_) * caretBlinkRate;
    return t - std::floor(t) < 0.5;
}

void InputField::awake() {
    refreshVisuals();
}

void InputField::onDisable() {
    Selectable::onDisable();
    // Disabling a focused field ends its edit, so `onEndEdit` fires here too.
    deactivateInputField();
}

void InputField::pointerDown(const Vec2& screen) {
    Selectable::pointerDown(screen);
    activateInputField();
}

void InputField::changed() {
    // Visuals come first, so listeners find the field already showing the new text.
    refreshVisuals();
    onValueChanged.invoke(text_);
}

void InputField::refreshVisuals() {
    if (Text* t = textComponent.get()) t->setText(text_);
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

}  // namespace kw
