#include "progression/saved_state.h"

#include <limits>

#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "progression/main_menu.h"

namespace kw {
void CashManager::start() {
    // The newest coin holder wins: a menu scene that brings its own replaces whatever was there.
    if (CashManager* older = Instance.get(); older && older != this) world().destroy(*older);
    Instance = this;
    if (giveFreeCash) CashDebit(kFreeCash);
}

int32_t CashManager::CheckCash() const {
    return prefs().getInt(keys::kCash, 0);
}

void CashManager::CashDebit(int32_t amount) {
    storeCash(int64_t(CheckCash()) + amount);
    refreshMenu();
}

void CashManager::CreditCash(int32_t amount) {
    const int32_t balance = CheckCash();
    if (balance > amount) {
        storeCash(int64_t(balance) - amount);
    } else if (MainMenu* menu = MainMenu::Instance.get()) {
        menu->ShowMessage("Not have enough cash");
    }
    refreshMenu();
}

void CashManager::storeCash(int64_t value) {
    // A sum past the 32-bit range would wrap to a nonsense balance; hold it at the end of the range.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (value > hi || value < lo) {
        Log::errorOnce("cash-range", "the coin balance would leave the 32-bit range; it is held at " +
                                         std::to_string(value > hi ? hi : lo));
        value = value > hi ? hi : lo;
    }
    prefs().setInt(keys::kCash, int32_t(value));
    // Coins are what players notice losing: they go to disk now, not at the next flush.
    prefs().save();
}

void CashManager::refreshMenu() {
    if (MainMenu* menu = MainMenu::Instance.get()) menu->update_level_locked_status();
}

}  // namespace kw
