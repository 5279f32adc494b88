/*
 * Decodes WAV bytes into an AudioClip of float samples. decodeWav walks the chunks to find the
 * format and the data, checks that the format fields agree, and only then converts frame by frame
 * through sampleAt, which relies on those checks. loadWav reads a whole file into memory and hands
 * the bytes on.
 */
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/audio/audio_clip.h"
#include "platform/engine/log.h"

namespace kw {

namespace {

// Builds the value byte by byte, lowest first, so neither the machine's byte order nor the
// alignment of p matters. Each byte is widened before its shift, which keeps the top one out of a
// signed int's sign bit.
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Does no checking of its own: decodeWav lets through only format 3 with 32 or 64 bits and format
// 1 with 8, 16, 24 or 32, so the fall-through cases here are 64-bit float and 32-bit integer.
// Integer samples are scaled to -1 up to just about 1.
float sampleAt(const unsigned char* p, int format, int bits) {
    if (format == 3) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return float(d);
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(u16(p))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that their sign bit becomes the
            // word's, and the shift back down spreads it. Bytes FF FF FF become FFFFFF00 and then
            // -1.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            return float(v) / 8388608.0f;
        }
        default:
            return float(double(int32_t(u32(p))) / 2147483648.0);
    }
}

}  // namespace

AudioClipPtr decodeWav(std::string name, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> AudioClipPtr {
        Log::error("audio clip '" + name + "': " + why);
        if (error) *error = why;
        return nullptr;
    };
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // The size test comes first, so the comparisons never read past a short input.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");

    const unsigned char* fmt = nullptr;
    size_t fmtSize = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    bool truncated = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t chunk = u32(b + at + 4);
        const unsigned char* body = b + at + 8;
        size_t available = size - (at + 8);
        size_t length = chunk;
        if (length > available) {
            // A chunk claims more than the file holds (a file cut short, or written by a streamer that never
            // went back to fill in the size): take what is there.
            length = available;
            truncated = true;
        }
        // The first chunk of each kind counts; later ones are skipped.
        if (std::memcmp(b + at, "fmt ", 4) == 0 && !fmt) {
            fmt = body;
            fmtSize = length;
        } else if (std::memcmp(b + at, "data", 4) == 0 && !data) {
            data = body;
            dataSize = length;
        }
        // Chunks are padded to an even length.
        const size_t advance = 8 + size_t(chunk) + (chunk & 1u);
        // The step uses the claimed size: a chunk of 5 bytes advances 8 + 5 + 1 = 14. Comparing it
        // with what remains keeps at from passing size, which the subtractions above depend on. A
        // last chunk without its padding byte also ends here, after it has been recorded.
        if (advance > size - at) break;
        at += advance;
    }
    // The fields read below reach up to byte 16 of the chunk.
    if (!fmt || fmtSize < 16) return fail("no format chunk");
    if (!data) return fail("no data chunk");

    int format = u16(fmt);
    const int channels = u16(fmt + 2);
    const uint32_t rate = u32(fmt + 4);
    const int blockAlign = u16(fmt + 12);
    const int bits = u16(fmt + 14);
    if (format == 0xFFFE) {
        if (fmtSize < 40) return fail("extensible format chunk too short");
        format = u16(fmt + 24);  // the sub-format's first two bytes carry the plain format code
    }
    if (format != 1 && format != 3) return fail("format " + std::to_string(format) + " is not PCM or float");
    if (channels < 1) return fail("no channels");
    if (rate == 0 || rate > 768000) return fail("sample rate " + std::to_string(rate) + " out of range");
    const bool pcmBits = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatBits = format == 3 && (bits == 32 || bits == 64);
    if (!pcmBits && !floatBits) return fail(std::to_string(bits) + "-bit samples are not supported");
    const int bytesPerSample = bits / 8;
    // For 16-bit stereo this must be 2 * 2 = 4. With at least one channel and one byte per sample,
    // a match also means blockAlign is not zero when it divides below.
    if (blockAlign != channels * bytesPerSample)
        return fail("block size does not match the channels and bits");

    // Only whole frames count: 1001 bytes in blocks of 4 give 250 frames, and the odd byte is
    // dropped.
    const size_t frames = dataSize / size_t(blockAlign);
    if (truncated || dataSize % size_t(blockAlign) != 0)
        Log::warning("audio clip '" + name + "': the file ends early; kept " + std::to_string(frames) +
                     " frames");
    // With more than two channels the first two are kept and the rest ignored, not mixed in.
    const int keep = channels >= 2 ? 2 : 1;
    std::vector<float> samples;
    samples.reserve(frames * size_t(keep));
    for (size_t f = 0; f < frames; ++f) {
        const unsigned char* frame = data + f * size_t(blockAlign);
        for (int c = 0; c < keep; ++c) samples.push_back(sampleAt(frame + c * bytesPerSample, format, bits));
    }
    AudioClipPtr clip = AudioClip::fromSamples(std::move(name), keep, int(rate), std::move(samples));
    // The name has been moved away by now, so the error is set directly instead of through fail,
    // which would log that name.
    if (!clip && error) *error = "bad clip data";
    return clip;
}

AudioClipPtr loadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error("audio clip '" + file.string() + "': cannot open the file");
        return nullptr;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    // The clip is named after the file without folder or extension, so "sounds/hit.wav" becomes
    // "hit", also in messages from decoding.
    return decodeWav(file.stem().string(), bytes);
}

}  // namespace kw
