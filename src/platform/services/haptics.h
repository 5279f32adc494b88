#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/engine/world_system.h"

namespace kw {

class World;

/// The kinds of haptic pattern the game can ask for.
enum class HapticPattern : uint8_t {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};
inline constexpr int kHapticPatternCount = 9;
const char* hapticPatternName(HapticPattern pattern);

/// One step of a pattern on a rumble motor pair; a step with both strengths 0 is a pause.
struct RumbleStep {
    float low;      ///< 0..1, the heavy low-frequency motor
    float high;     ///< 0..1, the light high-frequency motor
    float seconds;  ///< how long the step lasts
};

/// Haptic feedback. `play` records every request (so headless runs and tests can see them) and plays the
/// pattern's steps, one after the other on real time, through the rumble output when one is set (a game
/// pad that has motors). A new pattern replaces the one playing.
///
/// Phones fall back to a plain vibration for patterns the motor cannot play; the game asks for that
/// with `fallbackToVibrate` (it plays the same steps here).
class Haptics : public WorldSystem {
  public:
    explicit Haptics(World& world) : world_(world) {}

    void play(HapticPattern pattern, bool fallbackToVibrate = false);

    /// The rumble output: set the motors to these strengths for `seconds` (0, 0 stops them). The input
    /// side sets it when a game pad with motors is connected and clears it when the pad goes.
    using RumbleOutput = std::function<void(float low, float high, float seconds)>;
    void setRumbleOutput(RumbleOutput output);
    bool hasRumbleOutput() const { return bool(output_); }

    /// The steps a pattern plays.
    static std::span<const RumbleStep> steps(HapticPattern pattern);

    // ---- recording ----
    struct Played {
        HapticPattern pattern;
        bool fallbackToVibrate;
        double realTime;
    };
    uint64_t playedCount() const { return total_; }
    int count(HapticPattern pattern) const { return counts_[size_t(pattern)]; }
    /// The newest request; meaningless while `playedCount()` is 0.
    const Played& last() const { return recent_[(total_ + kRecent - 1) % kRecent]; }
    static constexpr size_t kRecent = 64;
    /// The newest requests, up to `kRecent`, oldest first.
    std::vector<Played> recent() const;
    void clearRecords();

    /// A pattern's step is playing on the rumble output now.
    bool playing() const { return !current_.empty(); }

    // ---- WorldSystem ----
    void endOfFrame() override;

  private:
    void startStep();

    World& world_;
    RumbleOutput output_;
    std::array<Played, kRecent> recent_{};
    std::array<int, kHapticPatternCount> counts_{};
    uint64_t total_ = 0;
    std::span<const RumbleStep> current_{};
    size_t step_ = 0;
    float stepLeft_ = 0.0f;
};

}  // namespace kw
