#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compound_play.h"
#include "frontend/sound.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"

namespace kw {
namespace {

using test::CompoundPlay;

bool oneOf(const AudioClipPtr& clip, const std::vector<AudioClipPtr>& clips) {
    return clip && std::find(clips.begin(), clips.end(), clip) != clips.end();
}

TEST(CompoundSound, FromTheFirstTapToTheResultTuneTheLevelIsHeard) {
    // Straight into the level, the briefing closed before the scene has run a frame, as a script can.
    CompoundPlay play(1, {}, /*firstFrame=*/false);
    ASSERT_TRUE(play.tap("SkipLanding"));
    ASSERT_TRUE(play.tap("StartMission"));
    SoundManger* registered = SoundManger::live();
    ASSERT_NE(registered, nullptr) << test::logText();
    SoundManger& sound = *registered;
    AudioSource& clicks = *sound.aSourceButtonClick;
    AudioSource& voice = *sound.aSourcePlayer;
    AudioSource& music = *sound.AS_BG_music;
    EXPECT_EQ(clicks.oneShotsPlaying(), 1) << "the briefing's button clicks";
    play.frames(2);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.volume, SoundManger::kGameplayMusicVolume);

    // The first kill brings a voice line, which the mixer starts 0.3 s later.
    ASSERT_TRUE(play.huntGuards(60.0f, [] { return GameManger::Enemy_killed >= 1; }));
    EXPECT_TRUE(oneOf(voice.clip, sound.aClipPlayer));
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_EQ(voice.playbackTime(), 0.0f) << "not before its delay";
    play.seconds(0.4f);
    EXPECT_GT(voice.playbackTime(), 0.0f);

    // The last one ends the music and sounds the complete stinger; the result tune comes with the panel
    // and loops on behind it, though the game stands still.
    ASSERT_TRUE(play.huntGuards(90.0f)) << test::logText();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(clicks.oneShotsPlaying(), 1) << "the complete stinger";
    ASSERT_TRUE(play.until([&] { return play.active("levelCompletePanel"); }, 8.0f));
    AudioSource& tune = *sound.aSourceEndPanelSound;
    EXPECT_EQ(tune.clip, sound.aClipEndingPanel);
    EXPECT_TRUE(tune.loop);
    ASSERT_TRUE(tune.isPlaying());
    const float length = sound.aClipEndingPanel->length();
    play.seconds(length + 0.5f);
    EXPECT_TRUE(tune.isPlaying());
    EXPECT_GT(tune.playbackTime(), 0.0f);
    EXPECT_LT(tune.playbackTime(), length) << "it has gone round again";
}

TEST(CompoundSound, DyingSoundsTheFailStingerAndTheFailedPanelItsTune) {
    CompoundPlay play;
    play.startMission();
    SoundManger& sound = *SoundManger::live();
    ASSERT_TRUE(play.until([&] { return play.player().dead(); }, 60.0f));
    EXPECT_EQ(sound.aSourceButtonClick->oneShotsPlaying(), 1) << "the fail stinger";
    EXPECT_FALSE(sound.AS_BG_music->isPlaying());
    ASSERT_TRUE(play.until([&] { return play.active("LevelFailedPanel"); }, 5.0f));
    EXPECT_TRUE(sound.aSourceEndPanelSound->isPlaying());
    EXPECT_EQ(sound.aSourceEndPanelSound->clip, sound.aClipEndingPanel);
}

}  // namespace
}  // namespace kw
