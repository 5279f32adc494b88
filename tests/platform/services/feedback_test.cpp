/*
 * Checks the services that send feedback out of the game: event logging, rumble, sharing and link
 * opening. Where a device or the system would be involved, a test installs a callback that
 * captures what would have gone out; before that, haptics and sharing just record the request.
 * Rumble steps and the share notice run on real time, so those tests freeze the game clock and
 * then step the world. The analytics tests work in a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/services/local_ad_service.h"
#include "platform/services/share_sheet.h"
#include "support/test_world.h"

namespace kw {
namespace {

// A line that is not whole JSON makes parse throw and fails the test, so an unescaped line break
// inside an event name would show up here. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(AnalyticsTest, EventsAreAppendedAsJsonLinesInTheDataFolder) {
    test::TempDir dir;
    {
        test::TestWorld world(1, dir.path());
        LocalAdService& ads = world.createObject("Ads").addComponent<LocalAdService>();
        ads.LogEvent("user_has_started_level2");
        world.step(10, 0.1f);
        ads.LogEvent("user_has_completed_level2");
        // A name the game never sends, but one that must not break the file.
        world.system<Analytics>().logEvent("quote\" and\nnewline");
    }
    {
        test::TestWorld again(1, dir.path());  // a second run appends
        again.system<Analytics>().logEvent("user_has_failed_level0");
    }
    const auto lines = readLines(dir / Analytics::kFileName);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "user_has_started_level2");
    EXPECT_EQ(lines[1]["event"], "user_has_completed_level2");
    EXPECT_EQ(lines[2]["event"], "quote\" and\nnewline");
    EXPECT_EQ(lines[3]["event"], "user_has_failed_level0");
    EXPECT_EQ(lines[1]["seq"], 2);
    // The count belongs to a run, not to the file: the fourth line is the second world's first
    // event.
    EXPECT_EQ(lines[3]["seq"], 1);
    EXPECT_NEAR(lines[1]["realTime"].get<double>() - lines[0]["realTime"].get<double>(), 1.0, 1e-6);
    // The time itself varies, so only its length is checked; YYYY-MM-DDThh:mm:ssZ has 20
    // characters.
    EXPECT_EQ(lines[0]["utc"].get<std::string>().size(), 20u);
}

TEST(AnalyticsTest, WithoutAFolderOrAWritableFileEventsStayInMemory) {
    test::TestWorld memory;
    memory.system<Analytics>().logEvent("a");
    EXPECT_TRUE(memory.system<Analytics>().file().empty());
    EXPECT_EQ(memory.system<Analytics>().events(), (std::vector<std::string>{"a"}));

    test::TempDir dir;
    test::TestWorld world(1, dir.path());
    // The folder takes the file's name, so opening it for writing fails. The world must not have
    // created the file by now, or this call would throw.
    std::filesystem::create_directories(dir / Analytics::kFileName);  // a folder where the file should be
    world.system<Analytics>().logEvent("b");
    world.system<Analytics>().logEvent("c");
    EXPECT_EQ(world.system<Analytics>().events().size(), 2u);
    EXPECT_EQ(Log::count("analytics: cannot write " + (dir / Analytics::kFileName).string() +
                         "; keeping events in memory"),
              1);
}

TEST(HapticsTest, PatternsAreRecordedAndPlayedStepByStepOnTheRumble) {
    test::TestWorld world;
    Haptics& haptics = world.system<Haptics>();
    haptics.play(HapticPattern::MediumImpact);  // no pad: recorded only
    EXPECT_EQ(haptics.count(HapticPattern::MediumImpact), 1);

    std::vector<std::tuple<float, float, float>> motors;
    haptics.setRumbleOutput([&](float low, float high, float s) { motors.emplace_back(low, high, s); });
    haptics.play(HapticPattern::Failure);
    EXPECT_EQ(haptics.last().pattern, HapticPattern::Failure);
    EXPECT_FALSE(haptics.last().fallbackToVibrate);
    const auto steps = Haptics::steps(HapticPattern::Failure);
    EXPECT_EQ(motors.size(), 1u);      // the first step at once, the rest as real time passes
    world.clock().setTimeScale(0.0f);  // the failed panel freezes the game; the pattern still plays out
    world.stepSeconds(1.0f, 0.01f);
    ASSERT_EQ(motors.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(std::get<1>(motors[i]), steps[i].high);
    EXPECT_FALSE(haptics.playing());

    // A new pattern replaces the one playing.
    motors.clear();
    haptics.play(HapticPattern::Success);
    haptics.play(HapticPattern::LightImpact, true);
    world.stepSeconds(1.0f, 0.01f);
    // One call is the first step of Success, sent at once, and the other is LightImpact's; the
    // rest of Success is dropped.
    EXPECT_EQ(motors.size(), 2u);
    EXPECT_TRUE(haptics.last().fallbackToVibrate);
    // Counts all four patterns, including the one played before an output was set and the one cut
    // short.
    EXPECT_EQ(haptics.playedCount(), 4u);
    EXPECT_EQ(haptics.recent().size(), 4u);
}

TEST(ShareSheetTest, ShareCopiesTitleAndLinkAndShowsANoticeBriefly) {
    test::TestWorld world;
    ShareSheet& share = world.system<ShareSheet>();
    share.share("Kestrowind", "https://example.invalid/app");  // recording only
    EXPECT_FALSE(share.noticeVisible());

    std::string clipboard;
    // The returned flag says whether the copy worked: true shows up in the request's copied field,
    // false brings the failure notice.
    share.setClipboard([&](const std::string& text) {
        clipboard = text;
        return true;
    });
    share.share("Kestrowind", "https://example.invalid/app");
    EXPECT_EQ(clipboard, "Kestrowind\nhttps://example.invalid/app");
    ASSERT_EQ(share.requests().size(), 2u);
    EXPECT_TRUE(share.requests()[1].copied);
    EXPECT_TRUE(share.noticeVisible());
    EXPECT_NE(world.find("ShareNotice"), nullptr);
    world.clock().setTimeScale(0.0f);
    // The notice is still up at 1.9 s and gone at 2.1 s with the game clock stopped, so it goes by
    // real time.
    world.stepSeconds(1.9f, 0.05f);
    EXPECT_TRUE(share.noticeVisible());
    world.stepSeconds(0.2f, 0.05f);
    EXPECT_FALSE(share.noticeVisible());
    EXPECT_EQ(world.find("ShareNotice"), nullptr);  // hidden

    share.setClipboard([](const std::string&) { return false; });
    share.share("Kestrowind", "https://example.invalid/app");
    EXPECT_EQ(share.noticeText(), ShareSheet::kFailedNotice);
}

TEST(LinksTest, OnlyWebAndStoreLinksAreOpened) {
    test::TestWorld world;
    Links& links = world.system<Links>();
    std::vector<std::string> opened;
    links.setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Upper-case HTTP passes, so the scheme is compared without regard to case. A scheme with
    // nothing behind it, such as https:, is refused.
    const std::pair<const char*, bool> cases[] = {
        {"https://play.example.invalid/store/apps/details?id=com.example.game", true},
        {"HTTP://example.invalid", true},
        {"market://details?id=com.example.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.invalid/a b", false},  // a space could split a command line
        {"https://example.invalid/\nrm", false},
        {"example.invalid", false},
        {"https:", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(links.open(url), ok) << url;
    // Three of the ten cases are allowed; the refused ones must not reach the opener at all.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(links.opened(), opened);
}

}  // namespace
}  // namespace kw
