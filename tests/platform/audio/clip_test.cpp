/*
 * Checks the sound path from WAV bytes to output device. WAV images are built in memory, some with
 * bytes patched or cut off, and the decoder must return exact samples or a stated reason.
 * Generated clips are compared by seed, level and length. The device tests swap outputs under a
 * running mixer and read its sample clock, which moves only when something mixes, to see who is
 * pulling sound. Checks on logged text depend on the log holding the message the test has just
 * caused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sdl_audio_device.h"
#include "support/test_world.h"

namespace kw {
namespace {

// Low byte first, as RIFF files store numbers, whatever the host's own order: 0x1234 becomes 34
// 12.
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
// Low half first, so 48000 (0xBB80) is written as 80 BB 00 00.
void put32(std::string& s, uint32_t v) {
    put16(s, uint16_t(v & 0xFFFF));
    put16(s, uint16_t(v >> 16));
}

/// A WAV file in memory. `dataClaim` overrides the data chunk's stated size (for files cut short).
std::string wav(int format, int channels, uint32_t rate, int bits, const std::string& data,
                int64_t dataClaim = -1, bool extensible = false) {
    std::string fmt;
    // An extensible header carries a marker here, and the real format moves to the start of the
    // sub-format field below.
    put16(fmt, uint16_t(extensible ? 0xFFFE : format));
    put16(fmt, uint16_t(channels));
    put32(fmt, rate);
    put32(fmt, rate * uint32_t(channels * bits / 8));
    // Bytes per frame, with integer division: 16-bit stereo gives 4, while the 4-bit mono case
    // gives 0.
    put16(fmt, uint16_t(channels * bits / 8));
    put16(fmt, uint16_t(bits));
    if (extensible) {
        // Counts the extension bytes that follow: 2 for valid bits, 4 for the channel mask and 16
        // for the sub-format, which is the format code plus 14 filler bytes.
        put16(fmt, 22);
        put16(fmt, uint16_t(bits));
        put32(fmt, 3);
        put16(fmt, uint16_t(format));
        fmt += std::string(14, '\0');
    }
    std::string body = "WAVE";
    body += "LIST";  // a chunk the loader must step over, odd-sized so the padding counts
    // The stated size leaves out the pad byte. A loader that steps exactly 3 bytes lands on the
    // padding and misses the "fmt " chunk.
    put32(body, 3);
    body += std::string("abc") + '\0';
    body += "fmt ";
    put32(body, uint32_t(fmt.size()));
    body += fmt;
    body += "data";
    // Any claim from 0 up is written as it stands; only a negative one means the true size.
    put32(body, dataClaim >= 0 ? uint32_t(dataClaim) : uint32_t(data.size()));
    body += data;
    std::string file = "RIFF";
    // The RIFF size covers "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    put32(file, uint32_t(body.size()));
    return file + body;
}

/// Loader errors are expected here: keep them out of the test output, but readable by the checks.
class WavTest : public ::testing::Test {
  protected:
    WavTest() {
        Log::setEcho(false);
        Log::clear();
    }
};
using SynthTest = WavTest;

TEST_F(WavTest, DecodesEachSampleFormat) {
    std::string pcm16;
    for (int16_t v : {int16_t(0), int16_t(16384), int16_t(-32768), int16_t(32767)}) put16(pcm16, uint16_t(v));
    // 8-bit WAV samples are unsigned around 128, so 192 decodes to (192 - 128) / 128 = 0.5 and 0
    // to -1.
    std::string pcm8 = {char(128), char(192), char(0), char(255)};
    // Three bytes a sample, lowest first: 00 00 40 is 0x400000, or 4194304 / 8388608 = 0.5. The
    // set top bit in 00 00 80 must be sign-extended to give -1.
    std::string pcm24 = {0, 0, 0, 0, 0, 0x40, 0, 0, char(0x80), char(0xFF), char(0xFF), 0x7F};
    std::string f32(16, '\0');
    const float fs[4] = {0.0f, 0.5f, -1.0f, 0.25f};
    std::memcpy(f32.data(), fs, 16);

    struct Case {
        const char* what;
        std::string file;
        int channels;
        std::vector<float> samples;
    };
    const Case cases[] = {
        {"16-bit mono", wav(1, 1, 44100, 16, pcm16), 1, {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
        {"16-bit stereo", wav(1, 2, 22050, 16, pcm16), 2, {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
        {"8-bit", wav(1, 1, 8000, 8, pcm8), 1, {0.0f, 0.5f, -1.0f, 127.0f / 128.0f}},
        {"24-bit", wav(1, 1, 48000, 24, pcm24), 1, {0.0f, 0.5f, -1.0f, 8388607.0f / 8388608.0f}},
        {"float", wav(3, 1, 48000, 32, f32), 1, {0.0f, 0.5f, -1.0f, 0.25f}},
        {"extensible float", wav(3, 1, 48000, 32, f32, -1, true), 1, {0.0f, 0.5f, -1.0f, 0.25f}},
        // Four channels keep the front pair: frame 0 is (0, 0.5), the back pair (-1, 0.25) is dropped.
        {"four channels", wav(3, 4, 48000, 32, f32), 2, {0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        AudioClipPtr clip = decodeWav(c.what, c.file);
        ASSERT_TRUE(clip) << c.what << "\n" << test::logText();
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        // Exact comparison works because the integer formats divide by powers of two, and each
        // expected value fits a float without rounding.
        EXPECT_EQ(clip->samples(), c.samples) << c.what;
    }
    // Four samples in stereo are two frames, so the length counts frames, not samples.
    EXPECT_FLOAT_EQ(decodeWav("rate", wav(1, 2, 22050, 16, pcm16))->length(), 2.0f / 22050.0f);
}

TEST_F(WavTest, RefusesBrokenFilesWithAReasonAndKeepsWhatACutFileHolds) {
    std::string two(4, '\0');
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    std::string noData = wav(1, 1, 48000, 16, two);
    // Renaming a chunk in place keeps its size field valid, so the loader can step over it and
    // only the missing chunk is at issue.
    noData.replace(noData.find("data"), 4, "junk");
    std::string noFmt = wav(1, 1, 48000, 16, two);
    noFmt.replace(noFmt.find("fmt "), 4, "junk");
    std::string badAlign = wav(1, 2, 48000, 16, two);
    // Skips the 8-byte chunk header, then 12 bytes of format, channels, rate and byte rate, to
    // reach the block size. It becomes 3 where 16-bit stereo needs 4.
    badAlign[badAlign.find("fmt ") + 8 + 12] = 3;
    // The last case keeps 30 bytes: 12 of RIFF header, 12 of LIST chunk, then "fmt " and half of
    // its size field.
    const Case cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"text", "hello, this is not a sound at all", "not a RIFF WAVE file"},
        {"no data", noData, "no data chunk"},
        {"no format", noFmt, "no format chunk"},
        {"compressed", wav(2, 1, 48000, 4, two), "not PCM or float"},
        {"no channels", wav(1, 0, 48000, 16, two), "no channels"},
        {"rate zero", wav(1, 1, 0, 16, two), "sample rate 0"},
        {"12-bit", wav(1, 1, 48000, 12, two), "12-bit"},
        {"block size", badAlign, "block size"},
        {"cut in the header", wav(1, 1, 48000, 16, two).substr(0, 30), "no format chunk"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeWav(c.what, c.file, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // A data chunk that claims more than is there keeps the whole frames it has, with a warning.
    std::string three(6, '\x10');
    // Five bytes at two per frame hold two whole frames; the odd byte is dropped.
    AudioClipPtr cut = decodeWav("cut", wav(1, 1, 48000, 16, three.substr(0, 5), 4000));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frames(), 2);
    EXPECT_TRUE(Log::contains("ends early"));

    test::TempDir dir;
    EXPECT_FALSE(loadWav(dir / "missing.wav"));
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before loadWav opens it.
    std::ofstream(dir / "shot.wav", std::ios::binary) << wav(1, 1, 48000, 16, two);
    AudioClipPtr fromFile = loadWav(dir / "shot.wav");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->name(), "shot");
}

TEST_F(SynthTest, GeneratedClipsAreRepeatableAndStartAndEndQuietly) {
    AudioClipPtr a = synth::noiseBurst("shot", 0.2f, 0.05f, 7);
    AudioClipPtr b = synth::noiseBurst("shot", 0.2f, 0.05f, 7);
    AudioClipPtr c = synth::noiseBurst("shot", 0.2f, 0.05f, 8);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), c->samples());
    for (AudioClipPtr clip :
         {a, synth::tone("beep", 440, 0.1f, synth::Wave::Square), synth::sweep("rise", 200, 800, 0.3f),
          synth::melody("tune", {{440, 0.2f}, {0, 0.1f}, {660, 0.2f}})}) {
        ASSERT_TRUE(clip);
        // A clip that starts or ends away from zero would click when played.
        EXPECT_EQ(clip->samples().front(), 0.0f) << clip->name();
        EXPECT_LT(std::abs(clip->samples().back()), 0.01f) << clip->name();
        for (float s : clip->samples()) ASSERT_LE(std::abs(s), 1.0f) << clip->name();
    }
    // 0.2 + 0.1 + 0.2 s at 48000 Hz is 24000 frames; the note of frequency 0 still takes up its
    // time.
    EXPECT_EQ(synth::melody("tune", {{440, 0.2f}, {0, 0.1f}, {660, 0.2f}})->frames(), 24000);
    // Three samples cannot fill whole stereo frames.
    EXPECT_FALSE(AudioClip::fromSamples("odd", 2, 48000, {0.1f, 0.2f, 0.3f}));
    EXPECT_FALSE(AudioClip::fromSamples("surround", 6, 48000, {}));
}

/// A device that stops working after a few frames, like a headset pulled out.
class FlakyDevice : public AudioDevice {
  public:
    const char* name() const override { return "flaky"; }
    bool start(AudioMixer&) override { return true; }
    void stop() override {}
    // Counts the call without rendering, so the mixer's clock stays put while this device is in
    // use.
    void frame(float) override { ++frames; }
    bool lost() const override { return frames >= 3; }
    int frames = 0;
};

TEST(AudioDeviceTest, ALostDeviceHandsOverToTheNullDeviceAndSoundsGoOn) {
    test::TestWorld world;
    AudioMixer& mixer = world.system<AudioMixer>();
    mixer.setDevice(std::make_unique<FlakyDevice>());
    AudioSource& music = world.spawn<AudioSource>("Music");
    music.clip = AudioClip::fromSamples("tune", 1, AudioMixer::kSampleRate, std::vector<float>(48000, 0.1f));
    music.play();
    world.step(3, 0.01f);  // the flaky device mixes nothing: the clock stands
    ASSERT_NE(mixer.nullDevice(), nullptr);
    EXPECT_TRUE(Log::contains("audio device 'flaky' was lost; continuing without sound")) << test::logText();
    // Read after the handover, so the difference below is the null device's work alone: 10 steps
    // of 0.01 s at 48000 Hz, or 4800 samples.
    const int64_t at = mixer.sampleClock();
    world.step(10, 0.01f);
    EXPECT_EQ(mixer.sampleClock(), at + 4800);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(music.playbackTime(), 0.1f, 1e-4f);
}

/// SDL's audio drivers are picked by name; these tests run without a sound card.
class DriverScope {
  public:
    // Must be set before SDL opens its audio, so each test declares the scope ahead of its world
    // and device. Being declared first, it is also destroyed last.
    explicit DriverScope(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DriverScope() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(SdlAudioDeviceTest, NoDeviceFallsBackToTheNullDeviceWithALogLine) {
    DriverScope scope("no-such-driver");
    test::TestWorld world;
    AudioMixer& mixer = world.system<AudioMixer>();
    // Moves the clock off zero, so a restart from zero at the device change would show.
    world.step(10, 0.01f);
    const int64_t before = mixer.sampleClock();
    mixer.setDevice(std::make_unique<SdlAudioDevice>());
    ASSERT_NE(mixer.nullDevice(), nullptr);
    EXPECT_TRUE(Log::contains("could not start; continuing without sound")) << test::logText();
    // The clock runs on from where it was.
    world.step(10, 0.01f);
    EXPECT_EQ(mixer.sampleClock(), before + 4800);
}

TEST(SdlAudioDeviceTest, DummyDriverPullsSamplesOnItsOwnThread) {
    DriverScope scope("dummy");
    test::TestWorld world;
    AudioMixer& mixer = world.system<AudioMixer>();
    mixer.setDevice(std::make_unique<SdlAudioDevice>(256));
    if (mixer.nullDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here: " << test::logText();
    auto* device = dynamic_cast<SdlAudioDevice*>(&mixer.device());
    ASSERT_NE(device, nullptr);
    // Waits for the audio thread for at most 200 x 5 ms, about a second, and leaves early at the
    // third callback.
    for (int i = 0; i < 200 && device->callbacks() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(device->callbacks(), 3u);
    // Holds only because the world has not been stepped before the device was set: one 0.01 s step
    // on the null device would add 480 samples, which is no multiple of 256.
    EXPECT_EQ(mixer.sampleClock() % 256, 0);  // whole buffers
    world.step(5, 0.01f);
    EXPECT_FALSE(device->lost());
}

}  // namespace
}  // namespace kw
