#include <gtest/gtest.h>

#include <functional>

#include "compound_play.h"
#include "platform/engine/world.h"
#include "platform/services/local_ad_service.h"

namespace kw {
namespace {

using test::CompoundPlay;

TEST(CompoundPause, PausingFreezesTheLevelBehindItsVideoAdAndOnlyThePanelResumesIt) {
    struct Way {
        const char* what;
        std::function<bool(CompoundPlay&)> pause, resume;
    };
    const auto key = [](CompoundPlay& p) {
        p.rig.tap(Control::Pause, InputSource::Keyboard);
        return true;
    };
    const Way ways[] = {
        {"the pause key", key, key},
        {"the buttons", [](CompoundPlay& p) { return p.tap("PauseButton"); },
         [](CompoundPlay& p) { return p.tap("ResumeButton"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        CompoundPlay play;
        play.startMission();
        play.seconds(1.0f);
        auto* ads = dynamic_cast<LocalAdService*>(AdService::Instance.get());
        ASSERT_NE(ads, nullptr);
        ASSERT_TRUE(way.pause(play));
        play.frames(2);
        EXPECT_TRUE(play.active("PausePanel"));
        EXPECT_EQ(play.world.time().timeScale(), 0.0f);
        ASSERT_EQ(ads->fullScreenAd(), AdFormat::Video);
        // The window losing focus taps the pause control only while the level is played, so going
        // away from a paused game does not resume it.
        EXPECT_FALSE(play.rig.gameplayActive());

        // Under the ad the level stays frozen, whatever is pressed.
        way.resume(play);
        play.frames(2);
        EXPECT_EQ(play.world.time().timeScale(), 0.0f);
        EXPECT_TRUE(play.active("PausePanel"));

        ASSERT_TRUE(play.tap("AdSkipButton"));
        play.frames(2);
        ASSERT_TRUE(way.resume(play));
        play.frames(2);
        EXPECT_FALSE(play.active("PausePanel"));
        EXPECT_TRUE(play.active("GamePlayPanel"));
        EXPECT_EQ(play.world.time().timeScale(), 1.0f);
    }
}

}  // namespace
}  // namespace kw
