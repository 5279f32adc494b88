#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mixer.h"

namespace kw {

namespace {
constexpr int kNullBlock = 1024;  ///< frames mixed at a time
}

bool NullAudioDevice::start(AudioMixer& mixer) {
    mixer_ = &mixer;
    seconds_ = 0.0;
    mixed_ = 0;
    buffer_.resize(size_t(kNullBlock) * 2);
    return true;
}

void NullAudioDevice::frame(float unscaledSeconds) {
    if (!mixer_ || !(unscaledSeconds > 0.0f)) return;
    // Mix up to the sample nearest to the time passed in all; working from the total rather than frame by
    // frame keeps the clock on real time however the frame times round.
    seconds_ += double(unscaledSeconds);
    int64_t frames = int64_t(std::llround(seconds_ * AudioMixer::kSampleRate)) - mixed_;
    while (frames > 0) {
        const int n = int(std::min<int64_t>(frames, kNullBlock));
        mixer_->render(buffer_.data(), n);
        if (capture) captured.insert(captured.end(), buffer_.begin(), buffer_.begin() + n * 2);
        frames -= n;
        mixed_ += n;
    }
}

}  // namespace kw
