#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace kw {

/// Every key the game keeps in the settings store. These names are the saved data's format: changing
/// one loses that value for every player, so they stay exactly as they are, misspellings included.
/// Each line gives the kind and the usual value when the key is absent (readers name their own).
namespace keys {
inline constexpr std::string_view kCash = "cash";                  ///< int, 0: the coin balance
inline constexpr std::string_view kUnlockLevel = "unlocklevel";    ///< int, 0: highest open Classic level
inline constexpr std::string_view kCurrentLevel = "currentlevel";  ///< int, 0: the level to play
inline constexpr std::string_view kCurrentSniperLevel = "currentsniperlevel";  ///< int, 0: Sniper level
inline constexpr std::string_view kAutoShoot = "autoshoot";            ///< int, 0: 1 = automatic firing on
inline constexpr std::string_view kEquipedWeapon = "equipedWeapon";    ///< int, per reader: equipped weapon
inline constexpr std::string_view kLastRewardDate = "LastRewardDate";  ///< string: tick count of last claim
inline constexpr std::string_view kGiveReward = "GiveReward";          ///< string: "true" / "false"
inline constexpr std::string_view kSound = "sound";                    ///< int: 1 on, 0 off
inline constexpr std::string_view kMusic = "music";                    ///< int: 1 on, 0 off
inline constexpr std::string_view kVibration = "vibration";            ///< int: 1 on, 0 off
inline constexpr std::string_view kSensitivity = "sensitivity";  ///< float, 0: added to look sensitivity
inline constexpr std::string_view kBestScore = "bestscore";      ///< int, 0: best timed-mode kill count
inline constexpr std::string_view kUser = "user";                ///< int, 0: 1 once registered or skipped
inline constexpr std::string_view kUserName = "username";        ///< string: the name given at registration
inline constexpr std::string_view kUserAge = "userage";          ///< string: the age given at registration

/// What "weapon" + index holds when the weapon is owned; any other value (or none) means not owned.
inline constexpr std::string_view kUnlocked = "unlocked";
inline constexpr std::string_view kLocked = "locked";
}  // namespace keys

/// The words of the per-weapon keys; the key is the word followed directly by the weapon index.
enum class NumberedKey : uint8_t {
    Weapon,                  ///< "weapon": string, "": "unlocked" when owned
    RangeUpgradePrice,       ///< float, 500: price of the next range upgrade
    ReloadTimeUpgradePrice,  ///< float, 500
    DamageUpgradePrice,      ///< float, 500
    FireRateUpgradePrice,    ///< float, 500
    RangeCount,              ///< "rangecount": int, 0: range upgrades bought
    ReloadTimeCount,         ///< "reloadtimecount": int, 0
    DamageCount,             ///< "damagecount": int, 0
    FireRateCount,           ///< "fireratecount": int, 0
    Range,                   ///< "range": float: the value after the last upgrade, on the shop's scale
    ReloadTime,              ///< "reloadtime": float
    Damage,                  ///< "damage": float
    FireRate,                ///< "firerate": float
};
inline constexpr int kNumberedKeyWords = 13;

/// The fixed word of a numbered key ("rangecount").
constexpr std::string_view numberedKeyWord(NumberedKey word) {
    constexpr std::string_view words[kNumberedKeyWords] = {
        "weapon",
        "RangeUpgradePrice",
        "ReloadTimeUpgradePrice",
        "DamageUpgradePrice",
        "FireRateUpgradePrice",
        "rangecount",
        "reloadtimecount",
        "damagecount",
        "fireratecount",
        "range",
        "reloadtime",
        "damage",
        "firerate",
    };
    const auto i = size_t(word);
    KW_ASSERT(i < size_t(kNumberedKeyWords), "unknown numbered key word " + std::to_string(i));
    return words[i];
}

/// A numbered key built in place, with no heap allocation: reads as the key text ("rangecount3").
class NumberedKeyText {
  public:
    NumberedKeyText(NumberedKey word, int32_t index) {
        const std::string_view w = numberedKeyWord(word);
        w.copy(text_, w.size());
        // Plain decimal, as the saved data has always had it; a negative index (bad shop data) simply
        // keeps its sign, which no real weapon's key has.
        const auto [end, ec] = std::to_chars(text_ + w.size(), text_ + sizeof text_, index);
        KW_ASSERT(ec == std::errc(), "numbered key does not fit");
        size_ = uint8_t(end - text_);
    }
    std::string_view view() const { return {text_, size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool operator==(std::string_view other) const { return view() == other; }

  private:
    char text_[40];  // the longest word (22) and any 32-bit index (11) fit
    uint8_t size_ = 0;
};

/// The one place numbered keys are formed: the word, then the index in plain decimal with no separator
/// and no leading zeros ("weapon" and 0 give "weapon0").
inline NumberedKeyText numberedKey(NumberedKey word, int32_t index) {
    return {word, index};
}

/// The holder of the coin balance in the menu scene; the menu and the shops go through it. The balance
/// itself lives only in the settings store under "cash", so it survives the scene.
class CashManager : public Component {
  public:
    /// The registered coin holder: the newest one that started (it destroys the one before it).
    static inline Ref<CashManager> Instance;

    bool giveFreeCash = false;  ///< scene setting: every start of the component adds 20000 coins
    static constexpr int32_t kFreeCash = 20000;

    void start() override;

    /// Adds `amount` coins, writes the store to disk at once and refreshes the menu. The balance is
    /// held at the largest 32-bit value rather than wrapping round to a negative one.
    void CashDebit(int32_t amount);
    /// Spends `amount` coins when the balance is strictly greater than it; otherwise shows
    /// "Not have enough cash" in the menu and changes nothing. Refreshes the menu either way.
    void CreditCash(int32_t amount);
    /// The stored balance (0 when there is none).
    int32_t CheckCash() const;

  private:
    void storeCash(int64_t value);
    void refreshMenu();
};

}  // namespace kw
