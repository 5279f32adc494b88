#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "support/test_world.h"

namespace kw {
namespace {

constexpr int kRate = AudioMixer::kSampleRate;

/// A clip that holds one level throughout, so where it starts and ends shows in the mix sample by sample.
AudioClipPtr level(int64_t frames, float value = 0.5f, int rate = kRate) {
    return AudioClip::fromSamples("level", 1, rate, std::vector<float>(size_t(frames), value));
}
/// A clip whose samples count up, so a loop's wrap and a pitch's stride are visible.
AudioClipPtr ramp(int64_t frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) s[size_t(i)] = float(i) / float(frames);
    return AudioClip::fromSamples("ramp", 1, kRate, std::move(s));
}

class MixerTest : public ::testing::Test {
  protected:
    MixerTest() : mixer(world.system<AudioMixer>()) {
        mixer.nullDevice()->capture = true;
        world.step(1, 0.0f);  // a first frame, so sources added now start in a running loop
    }
    AudioSource& source(const char* name = "Source") {
        AudioSource& s = world.spawn<AudioSource>(name);
        s.playOnAwake = false;
        return s;
    }
    const std::vector<float>& out() { return mixer.nullDevice()->captured; }
    float left(int64_t frame) { return out().at(size_t(frame) * 2); }
    float right(int64_t frame) { return out().at(size_t(frame) * 2 + 1); }
    /// The first mixed frame that is not silent, or -1.
    int64_t firstSound() {
        for (size_t i = 0; i < out().size(); i += 2)
            if (out()[i] != 0.0f) return int64_t(i / 2);
        return -1;
    }
    int64_t soundingFrames() {
        int64_t n = 0;
        for (size_t i = 0; i < out().size(); i += 2) n += out()[i] != 0.0f;
        return n;
    }

    test::TestWorld world;
    AudioMixer& mixer;
};

TEST_F(MixerTest, NullDeviceAdvancesTheClockByUnscaledFrameTime) {
    struct Case {
        float dt;
        int frames;
        float timeScale;
    };
    const Case cases[] = {{1.0f / 60, 60, 1.0f}, {0.02f, 50, 1.0f}, {1.0f / 61, 61, 0.0f}, {0.1f, 7, 0.25f}};
    for (const Case& c : cases) {
        const int64_t before = mixer.sampleClock();
        const double realBefore = world.time().preciseRealTime();
        world.clock().setTimeScale(c.timeScale);
        world.step(c.frames, c.dt);
        // The clock follows real time, not game time: a frozen game still hears its sounds.
        const double passed = world.time().preciseRealTime() - realBefore;
        EXPECT_NEAR(double(mixer.sampleClock() - before), passed * kRate, 1.0) << c.dt << " x" << c.frames;
    }
    EXPECT_EQ(out().size(), size_t(mixer.sampleClock()) * 2);  // every sample counted was mixed
    EXPECT_DOUBLE_EQ(mixer.dspTime(), double(mixer.sampleClock()) / kRate);
}

TEST_F(MixerTest, ScheduledStartLandsOnItsExactSample) {
    struct Case {
        float frameTime;
        double after;  ///< seconds after the current clock
        int64_t expectedOffset;
    };
    const Case cases[] = {
        {1.0f / 60, 1234.0 / kRate, 1234},  // inside the next frame's samples
        {1.0f / 60, 3000.0 / kRate, 3000},  // two frames on
        {1.0f / 61, 800.0 / kRate, 800},    // exactly where a frame would have ended at 60 Hz
        {0.05f, 0.097, 4656},               // an automatic weapon's shot interval
        {1.0f / 60, -0.5, 0},               // already gone: at once
    };
    for (const Case& c : cases) {
        mixer.nullDevice()->captured.clear();
        const int64_t base = mixer.sampleClock();
        AudioSource& s = source();
        s.clip = level(200);
        s.playScheduled(double(base) / kRate + c.after);
        EXPECT_TRUE(s.isPlaying());  // waiting counts as playing
        world.step(8, c.frameTime);
        EXPECT_EQ(firstSound(), c.expectedOffset) << c.after;
        EXPECT_FLOAT_EQ(left(c.expectedOffset), 0.5f);  // no fade-in: the very first sample is at level
        EXPECT_EQ(soundingFrames(), 200);
        world.destroy(s.gameObject());
        world.step(1, 0.0f);
    }
}

TEST_F(MixerTest, ScheduledStartIsExactWhateverTheDeviceBufferSize) {
    // A sound card pulls fixed buffers of its own size, not frames of the game's: the start still lands
    // on its sample, inside whichever buffer holds it.
    for (int buffer : {256, 333, 1024}) {
        AudioSource& s = source();
        s.clip = level(100);
        const int64_t base = mixer.sampleClock();
        s.playScheduled(double(base + 700) / kRate);
        std::vector<float> mixed;
        std::vector<float> block(size_t(buffer) * 2);
        for (int i = 0; i < 4; ++i) {
            mixer.render(block.data(), buffer);
            mixed.insert(mixed.end(), block.begin(), block.end());
        }
        int64_t first = -1, count = 0;
        for (size_t i = 0; i < mixed.size(); i += 2)
            if (mixed[i] != 0.0f) {
                if (first < 0) first = int64_t(i / 2);
                ++count;
            }
        EXPECT_EQ(first, 700) << buffer;
        EXPECT_EQ(count, 100) << buffer;
        world.destroy(s.gameObject());
        world.step(1, 0.0f);
    }
}

TEST_F(MixerTest, DelayedStartCountsAsPlayingUntilItsClipEnds) {
    AudioSource& s = source();
    s.clip = level(4800);  // 0.1 s
    ASSERT_EQ(mixer.sampleClock(), 0) << "the capture must start at the clock's zero";
    s.playDelayed(0.3f);
    world.step(15, 1.0f / 60);  // 0.25 s: still waiting
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(firstSound(), -1);
    world.step(6, 1.0f / 60);  // 0.35 s: sounding
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(firstSound(), 14400);
    world.step(6, 1.0f / 60);  // 0.45 s: over
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(soundingFrames(), 4800);
}

TEST_F(MixerTest, OneShotsLayerWithTheirVolumeScaleAndDoNotCountAsPlaying) {
    AudioSource& s = source();
    s.volume = 0.5f;
    s.playOneShot(level(1000, 0.4f), 1.0f);
    s.playOneShot(level(500, 0.4f), 0.5f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    world.step(2, 1.0f / 60);
    EXPECT_FLOAT_EQ(left(0), 0.4f * 0.5f + 0.4f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(left(700), 0.4f * 0.5f);  // the shorter one has ended, the longer goes on
    EXPECT_FLOAT_EQ(left(1000), 0.0f);
    EXPECT_EQ(s.oneShotsPlaying(), 0);

    // A one-shot on top of the main clip does not cut it; stop ends both.
    s.clip = level(48000);
    s.play();
    s.playOneShot(level(48000), 1.0f);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
}

TEST_F(MixerTest, ClearingTheClipEndsOnlyTheMainVoice) {
    // A clip that is sounding and one that waits for its scheduled start both end; the one-shots on top
    // ring out.
    for (bool started : {true, false}) {
        SCOPED_TRACE(started ? "sounding" : "scheduled");
        AudioSource& s = source();
        s.clip = level(48000, 0.25f);
        if (started)
            s.play();
        else
            s.playScheduled(mixer.dspTime() + 0.01);
        s.playOneShot(level(48000, 0.5f), 1.0f);
        s.clearClip();
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.clip, nullptr);
        EXPECT_EQ(s.oneShotsPlaying(), 1);
        mixer.nullDevice()->captured.clear();
        world.step(1, 1.0f / 60);
        EXPECT_FLOAT_EQ(left(0), 0.5f);
        EXPECT_FLOAT_EQ(left(700), 0.5f);  // past the scheduled start: it never comes
        s.stop();
        world.step(1, 1.0f / 60);
    }
}

TEST_F(MixerTest, PitchAndClipRateSetTheStride) {
    struct Case {
        float pitch;
        int clipRate;
        int64_t clipFrames;
        int64_t soundingFrames;
    };
    const Case cases[] = {
        {1.0f, kRate, 480, 480}, {2.0f, kRate, 480, 240},
        {0.5f, kRate, 480, 960}, {1.0f, kRate / 2, 480, 960},  // a 24 kHz clip lasts as long as it should
        {1.5f, 32000, 300, 300},
    };
    for (const Case& c : cases) {
        mixer.nullDevice()->captured.clear();
        AudioSource& s = source();
        s.pitch = c.pitch;
        s.clip = level(c.clipFrames, 0.5f, c.clipRate);
        s.play();
        world.step(4, 1.0f / 60);
        EXPECT_NEAR(double(soundingFrames()), double(c.soundingFrames), 1.0) << c.pitch << " @" << c.clipRate;
        EXPECT_FALSE(s.isPlaying());
        world.destroy(s.gameObject());
        world.step(1, 0.0f);
    }
    // Between samples the mix interpolates: a ramp at half speed takes the halfway values.
    mixer.nullDevice()->captured.clear();
    AudioSource& s = source();
    s.pitch = 0.5f;
    s.clip = ramp(100);
    s.play();
    world.step(1, 1.0f / 60);
    EXPECT_NEAR(left(3), 0.015f, 1e-6f);
}

TEST_F(MixerTest, LoopWrapsSeamlesslyAndMuteKeepsThePlace) {
    AudioSource& s = source();
    s.clip = ramp(100);
    s.loop = true;
    s.play();
    world.step(30, 1.0f / 60);  // half a second: many times round
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(left(99), 0.99f);
    EXPECT_FLOAT_EQ(left(100), 0.0f);
    EXPECT_FLOAT_EQ(left(12345), 0.45f);

    // Muted it goes on silently and comes back where it would have been.
    s.mute = true;
    world.step(1, 1.0f / 60);
    const size_t mutedFrom = out().size() / 2;
    world.step(3, 1.0f / 60);
    const size_t unmutedFrom = out().size() / 2;
    for (size_t i = mutedFrom; i < unmutedFrom; ++i) ASSERT_EQ(left(int64_t(i)), 0.0f);
    EXPECT_TRUE(s.isPlaying());
    s.mute = false;
    world.step(1, 1.0f / 60);
    // The ramp repeats every 100 frames from frame 0; after the 64-frame fade the value says where it is.
    const int64_t f = int64_t(unmutedFrom) + 80;
    EXPECT_NEAR(left(f), float(f % 100) / 100.0f, 1e-6f);
}

TEST_F(MixerTest, VolumePanAndPlacementSetEachSide) {
    AudioSource& flat = source("Flat");
    flat.clip = level(48000, 0.5f);
    flat.volume = 0.5f;
    flat.panStereo = -1.0f;
    flat.play();
    world.step(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(left(10), 0.25f);
    EXPECT_FLOAT_EQ(right(10), 0.0f);
    flat.stop();

    // A sound 4 units to the listener's right, 1 unit of full volume: a quarter, all on the right.
    GameObject& ears = world.createObject("Ears");
    ears.addComponent<AudioListener>();
    AudioSource& placed = source("Placed");
    placed.transform().setPosition({4, 0, 0});
    placed.spatialBlend = 1.0f;
    placed.clip = level(48000, 0.8f);
    placed.play();
    mixer.nullDevice()->captured.clear();
    world.step(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(left(10), 0.0f);
    EXPECT_FLOAT_EQ(right(10), 0.2f);
    // Turning round puts it on the left.
    ears.transform().setEulerAngles({0, 180, 0});
    world.step(1, 1.0f / 60);
    mixer.nullDevice()->captured.clear();
    world.step(1, 1.0f / 60);
    EXPECT_NEAR(left(10), 0.2f, 1e-5f);
    EXPECT_NEAR(right(10), 0.0f, 1e-5f);
}

TEST_F(MixerTest, SwitchingOffStopsAndAFullMixerDropsWithOneLogLine) {
    AudioSource& s = source();
    s.clip = level(48000);
    s.play();
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();  // on a switched-off source: refused, not queued
    s.gameObject().setActive(true);
    EXPECT_FALSE(s.isPlaying());
    world.step(1, 1.0f / 60);  // the stopped voice's place is free once the mix has moved past it

    std::vector<AudioSource*> many;
    for (int i = 0; i < AudioMixer::kMaxVoices + 3; ++i) {
        AudioSource& m = source("Many");
        m.clip = level(48000);
        m.play();
        many.push_back(&m);
    }
    EXPECT_EQ(mixer.activeVoices(), AudioMixer::kMaxVoices);
    EXPECT_FALSE(many.back()->isPlaying());
    EXPECT_EQ(Log::count("audio: all 128 voices are busy; a sound was dropped"), 1);
    // Stopping frees the places for new sounds once the mix has moved on.
    for (int i = 0; i < 10; ++i) many[size_t(i)]->stop();
    world.step(1, 1.0f / 60);
    many.back()->play();
    EXPECT_TRUE(many.back()->isPlaying());
}

TEST_F(MixerTest, AGroupMutesAndScalesItsOwnSourcesOnly) {
    AudioSource& effect = source("Effect");  // effects, as every source is unless told otherwise
    effect.clip = level(48000, 0.5f);
    effect.play();
    AudioSource& music = source("Music");
    music.group = AudioGroup::Music;
    music.clip = level(48000, 0.25f);
    music.play();
    world.step(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(left(100), 0.75f);

    // Muted, the effects group silences the sound that plays and one started afterwards from its first
    // sample; the music plays on, and the muted sound keeps going.
    mixer.group(AudioGroup::Effects).mute = true;
    AudioSource& late = source("Late");
    late.clip = level(48000, 0.125f);
    late.play();
    mixer.nullDevice()->captured.clear();
    world.step(1, 1.0f / 60);
    EXPECT_GT(left(0), 0.7f);           // the playing sound fades out, without a click
    EXPECT_FLOAT_EQ(left(100), 0.25f);  // the late one was never heard
    EXPECT_TRUE(effect.isPlaying() && late.isPlaying());
    EXPECT_TRUE(effect.silenced() && late.silenced());
    EXPECT_FALSE(music.silenced());

    // A group's volume goes on top of the source's own; a volume that is no number silences the group.
    mixer.group(AudioGroup::Effects) = {0.5f, false};
    mixer.group(AudioGroup::Music).volume = std::nanf("");
    effect.volume = 0.5f;
    world.step(1, 1.0f / 60);
    mixer.nullDevice()->captured.clear();
    world.step(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(left(100), 0.5f * 0.5f * 0.5f + 0.125f * 0.5f);
    EXPECT_FALSE(effect.silenced());
}

}  // namespace
}  // namespace kw
