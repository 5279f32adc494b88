/*
 * Checks spending and adding coins against three readings of one balance: the manager's answer,
 * the settings file reopened from disk, and the coin labels the menu refreshes. The usual path
 * seeds the "cash" key in the world's settings, makes one call and compares all three. Despite the
 * names, CreditCash spends and CashDebit adds. Other cases cover duplicate managers, a missing
 * menu or message box, message timing and the spelling of numbered keys.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/ui/text.h"
#include "progression/main_menu.h"
#include "progression/saved_state.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// A menu scene with a coin holder, the menu controller, its message box and two coin read-outs. The
/// store lives in a data folder, so "on disk" can be checked with a second store on the same file.
class CashManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        menu = &world.spawn<MainMenu>("Menu");
        box = &world.createObject("MessageBox");
        menu->MessgeBox = box;
        menu->messegeText = &box->addComponent<Text>();
        box->setActive(false);
        for (const char* name : {"Coins", "StoreCoins"}) {
            coins.push_back(&world.spawn<Text>(name));
            menu->coins_txt.push_back(coins.back());
        }
    }

    CashManager& addCashManager(bool giveFreeCash = false) {
        CashManager& c = world.spawn<CashManager>("Cash");
        c.giveFreeCash = giveFreeCash;
        return c;
    }
    CashManager& startedCashManager() {
        CashManager& c = addCashManager();
        world.step(1, 0.02f);
        return c;
    }
    // Opens a new store on each call, so the answer comes from the file and not from values held
    // by the world's settings. The default -1 tells a missing key from a saved 0.
    int32_t cashOnDisk() const { return SettingsStore(dir / "settings.kws").getInt("cash", -1); }
    bool refused() const { return box->activeSelf() && menu->messegeText->text() == "Not have enough cash"; }

    // Declared before world, which is built from its path. Members are destroyed in reverse, so
    // the world is gone before the folder is deleted.
    test::TempDir dir;
    test::TestWorld world{1, dir.path()};
    MainMenu* menu = nullptr;
    GameObject* box = nullptr;
    std::vector<Text*> coins;
};

TEST_F(CashManagerTest, FreshInstallHasNoCoinsAndTheMenuShowsZero) {
    CashManager& cash = startedCashManager();
    EXPECT_EQ(cash.CheckCash(), 0);
    EXPECT_FALSE(world.settings().hasKey("cash")) << "starting writes nothing";
    menu->update_level_locked_status();
    for (Text* t : coins) EXPECT_EQ(t->text(), "0");
}

TEST_F(CashManagerTest, SpendingNeedsABalanceStrictlyGreaterThanTheAmount) {
    struct Case {
        int32_t balance, amount, after;
        bool paid;
    };
    const Case cases[] = {
        {500, 500, 500, false},                    // equal to the price is refused
        {501, 500, 1, true},    {0, 0, 0, false},  // 0 is not greater than 0
        {1000, 999, 1, true},   {100, 20000, 100, false},
    };
    CashManager& cash = startedCashManager();
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance) + ", spend " + std::to_string(c.amount));
        world.settings().setInt("cash", c.balance);
        // A refused spend has no new balance to store, so the starting one must already be in the
        // file for the disk check to hold.
        ASSERT_TRUE(world.settings().save());
        // Reset for each row because refused() looks at the box and its text: the refusal in the
        // 500/500 row would otherwise still show in the paid 501/500 row.
        box->setActive(false);
        menu->messegeText->setText("");

        cash.CreditCash(c.amount);
        EXPECT_EQ(cash.CheckCash(), c.after);
        EXPECT_EQ(cashOnDisk(), c.after) << "on disk at once, without a frame";
        EXPECT_EQ(refused(), !c.paid);
        for (Text* t : coins)
            EXPECT_EQ(t->text(), std::to_string(c.after)) << "the menu is refreshed either way";
    }
}

TEST_F(CashManagerTest, AddingCoinsWritesAtOnceRefreshesTheMenuAndHoldsAtTheLargestValue) {
    struct Case {
        int32_t balance, amount, after;
    };
    // The sum stops at the top of the range: 2147483642 + 10 would be 2147483652, 5 past
    // INT32_MAX, so 2147483647 is kept.
    const Case cases[] = {
        {150, 200, 350},  // the +200 video
        {0, 20000, 20000},
        {INT32_MAX - 5, 5, INT32_MAX},
        {INT32_MAX - 5, 10, INT32_MAX},  // would wrap to a negative balance
        {INT32_MAX, INT32_MAX, INT32_MAX},
    };
    CashManager& cash = startedCashManager();
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance) + ", add " + std::to_string(c.amount));
        // Not saved here, so the new total can reach the file only through CashDebit.
        world.settings().setInt("cash", c.balance);
        cash.CashDebit(c.amount);
        EXPECT_EQ(cash.CheckCash(), c.after);
        EXPECT_EQ(cashOnDisk(), c.after);
        for (Text* t : coins) EXPECT_EQ(t->text(), std::to_string(c.after));
    }
}

TEST_F(CashManagerTest, TheNewestCashManagerWinsAndBothFreeGrantsCount) {
    CashManager& first = addCashManager(true);
    CashManager& second = addCashManager(true);
    // Taken before the step because `first` dangles once its object is destroyed, while a Ref
    // turns false.
    Ref<CashManager> firstRef = &first;
    world.step(1, 0.02f);
    EXPECT_EQ(CashManager::Instance.get(), &second) << "the one that starts last is registered";
    EXPECT_FALSE(firstRef) << "the older one is destroyed";
    // Each manager grants 20000 into the same saved balance, so the destroyed one's grant stays:
    // 20000 + 20000.
    EXPECT_EQ(second.CheckCash(), 40000);
    EXPECT_EQ(cashOnDisk(), 40000);
    for (Text* t : coins) EXPECT_EQ(t->text(), "40000");
}

TEST_F(CashManagerTest, WithoutAMenuTheBalanceStillChangesAndNothingFails) {
    world.destroy(menu->gameObject());
    CashManager& cash = startedCashManager();
    ASSERT_FALSE(MainMenu::Instance);
    cash.CashDebit(300);
    cash.CreditCash(500);  // refused: no message box to show it in
    cash.CreditCash(100);
    EXPECT_EQ(cash.CheckCash(), 200);
    EXPECT_EQ(cashOnDisk(), 200);
}

// A hide is due 2 s after its message, and a later message does not cancel it. With the first at 0
// s and the second at 1 s, the box is up at 1.9 s and down by 2.1 s. The third appears then, is
// still up at 2.9 s and goes by 3.1 s on the second's hide, after about 1 s. The checks keep a
// frame's distance from the due times, so rounding of 0.1f cannot decide them.
TEST_F(CashManagerTest, MessagesHideTwoSecondsAfterEachOneAppeared) {
    world.step(1, 0.1f);
    menu->ShowMessage("Locked");
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(menu->messegeText->text(), "Locked");
    world.step(10, 0.1f);  // 1 s later a second message replaces the first at once
    menu->ShowMessage("Not have enough cash");
    EXPECT_EQ(menu->messegeText->text(), "Not have enough cash");
    world.step(9, 0.1f);
    EXPECT_TRUE(box->activeSelf());
    world.step(2, 0.1f);  // 2 s after the first message: its hide takes the second one down too
    EXPECT_FALSE(box->activeSelf());
    // The second message's own hide is still due 2 s after it appeared, and takes a third one with it.
    menu->ShowMessage("again");
    world.step(8, 0.1f);
    EXPECT_TRUE(box->activeSelf());
    world.step(2, 0.1f);
    EXPECT_FALSE(box->activeSelf());
}

TEST_F(CashManagerTest, AMenuWithoutItsMessageBoxReportsItOnce) {
    menu->MessgeBox = nullptr;
    menu->ShowMessage("Locked");
    menu->ShowMessage("Locked");
    // The count starts from zero because building the fixture's world clears the log; the two
    // calls then leave one line.
    EXPECT_EQ(Log::count("object 'Menu', component 'MainMenu', field 'MessgeBox' is not set; the message "
                         "\"Locked\" is not shown"),
              1)
        << test::logText();
}

TEST(SavedKeysTest, NumberedKeysAreTheWordAndThePlainDecimalIndex) {
    struct Case {
        NumberedKey word;
        int32_t index;
        const char* key;
    };
    // The price words keep their capitals and the rest are lower case; the index is neither padded
    // nor offset. The INT32_MIN row gives the longest key here, 22 letters plus 11 characters for
    // the number.
    const Case cases[] = {
        {NumberedKey::Weapon, 0, "weapon0"},
        {NumberedKey::Weapon, 10, "weapon10"},
        {NumberedKey::RangeUpgradePrice, 1, "RangeUpgradePrice1"},
        {NumberedKey::ReloadTimeUpgradePrice, 2, "ReloadTimeUpgradePrice2"},
        {NumberedKey::DamageUpgradePrice, 3, "DamageUpgradePrice3"},
        {NumberedKey::FireRateUpgradePrice, 4, "FireRateUpgradePrice4"},
        {NumberedKey::RangeCount, 3, "rangecount3"},
        {NumberedKey::ReloadTimeCount, 5, "reloadtimecount5"},
        {NumberedKey::DamageCount, 6, "damagecount6"},
        {NumberedKey::FireRateCount, 7, "fireratecount7"},
        {NumberedKey::Range, 8, "range8"},
        {NumberedKey::ReloadTime, 9, "reloadtime9"},
        {NumberedKey::Damage, 11, "damage11"},
        {NumberedKey::FireRate, 12, "firerate12"},
        {NumberedKey::ReloadTimeUpgradePrice, INT32_MAX, "ReloadTimeUpgradePrice2147483647"},
        {NumberedKey::ReloadTimeUpgradePrice, INT32_MIN, "ReloadTimeUpgradePrice-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberedKey(c.word, c.index).view(), c.key);
}

}  // namespace
}  // namespace kw
