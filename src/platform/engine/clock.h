#pragma once

#include <cstdint>

namespace kw {

/// The game clock. Game time runs at `timeScale()` (0 freezes it: pause and result panels; values between 0
/// and 1 are slow motion). Real time always runs. Headless runs feed it a fixed frame time, so every value
/// here is repeatable bit for bit.
class GameClock {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;          ///< seconds of game time per physics step
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;  ///< a longer frame counts as this long

    float time() const { return inFixedStep_ ? float(fixedTime_) : float(time_); }  ///< game seconds
    /// Game seconds of this frame (scaled, clamped); inside a physics step, the step's length.
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    float timeScale() const { return timeScale_; }
    /// Negative and non-finite values are refused (held at 0), since they would run time backwards.
    void setTimeScale(float scale);
    float timeSinceLevelLoad() const { return float(time_ - levelLoadTime_); }
    float realtimeSinceStartup() const { return float(realTime_); }
    float unscaledTime() const { return float(unscaledTime_); }
    int64_t frameCount() const { return frameCount_; }
    int64_t fixedStepCount() const { return fixedStepCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    double preciseTime() const { return time_; }
    double preciseRealTime() const { return realTime_; }

    // ---- driven by the world ----
    void beginFrame(float realDelta);
    /// How many physics steps the frame owes; consumes them from the accumulator.
    int takeFixedSteps();
    void beginFixedStep();
    void endFixedStep();
    void markLevelLoaded() { levelLoadTime_ = time_; }

  private:
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double realTime_ = 0.0;
    double levelLoadTime_ = 0.0;
    double accumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float smoothDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    int64_t frameCount_ = 0;
    int64_t fixedStepCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace kw
