#include "progression/main_menu.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "progression/saved_state.h"

namespace kw {

void MainMenu::awake() {
    Instance = this;
}

void MainMenu::ShowMessage(std::string_view message) {
    // Shops and the coin holder call this from their own buttons: a menu scene without its message box
    // is reported once and the message dropped, rather than failing the caller's step.
    Text* text = messegeText.get();
    GameObject* box = MessgeBox.get();
    if (!text || !box) {
        const std::string field = box ? "messegeText" : "MessgeBox";
        Log::errorOnce(describeField(field), describeField(field) + " is not set; the message \"" +
                                                 std::string(message) + "\" is not shown");
        return;
    }
    text->setText(message);
    box->setActive(true);
    invoke(&MainMenu::hideMessage, "hideMessage", kMessageSeconds);
}

void MainMenu::hideMessage() {
    if (GameObject* box = MessgeBox.get()) box->setActive(false);
}

void MainMenu::update_level_locked_status() {
    const int32_t cash = prefs().getInt(keys::kCash, 0);
    for (const Ref<Text>& t : coins_txt)
        if (Text* text = t.get()) text->setNumber(cash);
}

}  // namespace kw
