/*
 * Plays a feedback pattern as a timed run of motor strengths and keeps a ring of past requests. A
 * request is recorded first, then its constant step table becomes current and the first step goes
 * out at once. After that the end-of-frame hook counts the step's time down and moves on to the
 * next one. An empty current span is the idle state that these parts share.
 */
#include "platform/services/haptics.h"

#include "platform/engine/world.h"

namespace kw {

const char* hapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return "selection";
        case HapticPattern::Success:
            return "success";
        case HapticPattern::Warning:
            return "warning";
        case HapticPattern::Failure:
            return "failure";
        case HapticPattern::LightImpact:
            return "light impact";
        case HapticPattern::MediumImpact:
            return "medium impact";
        case HapticPattern::HeavyImpact:
            return "heavy impact";
        case HapticPattern::RigidImpact:
            return "rigid impact";
        case HapticPattern::SoftImpact:
            return "soft impact";
    }
    return "?";
}

namespace {
// Short taps for impacts, a double beat for success, a long-short-long for failure: felt apart on a pad.
constexpr RumbleStep kSelection[] = {{0.0f, 0.25f, 0.02f}};
constexpr RumbleStep kSuccess[] = {{0.2f, 0.5f, 0.05f}, {0.0f, 0.0f, 0.06f}, {0.3f, 0.7f, 0.08f}};
constexpr RumbleStep kWarning[] = {{0.5f, 0.4f, 0.1f}, {0.0f, 0.0f, 0.08f}, {0.5f, 0.4f, 0.1f}};
constexpr RumbleStep kFailure[] = {
    {0.8f, 0.5f, 0.18f}, {0.0f, 0.0f, 0.08f}, {0.5f, 0.3f, 0.08f}, {0.0f, 0.0f, 0.08f}, {0.9f, 0.6f, 0.25f}};
constexpr RumbleStep kLight[] = {{0.1f, 0.35f, 0.03f}};
constexpr RumbleStep kMedium[] = {{0.35f, 0.6f, 0.04f}};
constexpr RumbleStep kHeavy[] = {{0.8f, 0.8f, 0.06f}};
constexpr RumbleStep kRigid[] = {{0.2f, 1.0f, 0.025f}};
constexpr RumbleStep kSoft[] = {{0.5f, 0.1f, 0.06f}};
}  // namespace

std::span<const RumbleStep> Haptics::steps(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return kSelection;
        case HapticPattern::Success:
            return kSuccess;
        case HapticPattern::Warning:
            return kWarning;
        case HapticPattern::Failure:
            return kFailure;
        case HapticPattern::LightImpact:
            return kLight;
        case HapticPattern::MediumImpact:
            return kMedium;
        case HapticPattern::HeavyImpact:
            return kHeavy;
        case HapticPattern::RigidImpact:
            return kRigid;
        case HapticPattern::SoftImpact:
            return kSoft;
    }
    return {};
}

void Haptics::play(HapticPattern pattern, bool fallbackToVibrate) {
    // An out-of-range value would index past the counters, so it is dropped before anything is
    // recorded.
    if (size_t(pattern) >= size_t(kHapticPatternCount)) return;
    // Counting from 0, request number 64 goes into slot 0 again and replaces the oldest entry.
    recent_[total_ % kRecent] = Played{pattern, fallbackToVibrate, world_.time().preciseRealTime()};
    ++total_;
    ++counts_[size_t(pattern)];
    current_ = steps(pattern);
    step_ = 0;
    startStep();
}

void Haptics::setRumbleOutput(RumbleOutput output) {
    // After the swap nothing more reaches the old output, so motors still running there are told
    // to stop first.
    if (output_ && !current_.empty()) output_(0.0f, 0.0f, 0.0f);
    output_ = std::move(output);
}

void Haptics::startStep() {
    if (step_ >= current_.size()) {
        current_ = {};
        return;
    }
    const RumbleStep& s = current_[step_];
    stepLeft_ = s.seconds;
    if (output_) output_(s.low, s.high, s.seconds);
}

void Haptics::endOfFrame() {
    if (current_.empty()) return;
    stepLeft_ -= world_.time().unscaledDeltaTime();
    // A long frame may cover several short steps; each still reaches the motors, in order.
    while (!current_.empty() && stepLeft_ <= 0.0f) {
        // Zero or negative: the time by which the frame ran past the step, taken off the next one
        // to keep the pattern's total length. A 0.12 s frame at the start of the success pattern
        // uses up 0.05 and 0.06 and leaves 0.07 of the last 0.08.
        const float over = stepLeft_;
        ++step_;
        startStep();
        if (!current_.empty()) stepLeft_ += over;
    }
}

std::vector<Haptics::Played> Haptics::recent() const {
    std::vector<Played> out;
    const uint64_t n = total_ < kRecent ? total_ : kRecent;
    for (uint64_t i = total_ - n; i < total_; ++i) out.push_back(recent_[i % kRecent]);
    return out;
}

// The ring's slots keep their contents; with the total at 0, recent() returns none of them. A
// pattern in progress plays on.
void Haptics::clearRecords() {
    total_ = 0;
    counts_.fill(0);
}

}  // namespace kw
