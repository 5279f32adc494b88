#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/ui/text.h"

namespace kw {

class GameObject;

/// The controller of the main-menu scene. So far it holds what the coin holder and the shops call: its
/// registration, the message box, and the refresh of the coin read-outs.
class MainMenu : public Component {
  public:
    /// The menu controller of the loaded menu scene; set when the component is created (the newest wins).
    static inline Ref<MainMenu> Instance;

    Ref<GameObject> MessgeBox;                      ///< the message box, shown by `ShowMessage`
    Ref<Text> messegeText;                          ///< the message box's text
    std::vector<Ref<Text>> coins_txt;               ///< every coin read-out of the menu
    static constexpr float kMessageSeconds = 2.0f;  ///< how long a message stays up

    void awake() override;

    /// Shows `message` in the message box and hides the box 2 s later. A new message replaces the text at
    /// once and brings its own hide, so one shown 1 s after another is hidden 1 s after it appeared.
    void ShowMessage(std::string_view message);
    void hideMessage();
    /// Rewrites every coin read-out from the stored balance. Called after every change of the coins.
    void update_level_locked_status();
};

}  // namespace kw
