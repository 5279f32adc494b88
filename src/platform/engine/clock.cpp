#include "platform/engine/clock.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace kw {

void GameClock::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::errorOnce("timescale", "time scale " + std::to_string(scale) + " refused; held at 0");
        scale = 0.0f;
    }
    timeScale_ = scale;
}

void GameClock::beginFrame(float realDelta) {
    if (!std::isfinite(realDelta) || realDelta < 0.0f) realDelta = 0.0f;
    ++frameCount_;
    realTime_ += realDelta;
    unscaledDeltaTime_ = realDelta;
    unscaledTime_ += realDelta;
    const float clamped = std::min(realDelta, kMaximumDeltaTime);
    deltaTime_ = clamped * timeScale_;
    time_ += deltaTime_;
    accumulator_ += deltaTime_;
    // Smoothed over roughly the last ten frames; starts at the first frame's value.
    smoothDeltaTime_ =
        frameCount_ == 1 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;
}

int GameClock::takeFixedSteps() {
    // A small tolerance keeps 0.02 s frames from losing a step to rounding.
    const double step = kFixedDeltaTime;
    int steps = 0;
    while (accumulator_ + 1e-9 >= step) {
        accumulator_ -= step;
        ++steps;
    }
    if (accumulator_ < 0.0) accumulator_ = 0.0;
    return steps;
}

void GameClock::beginFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += kFixedDeltaTime;
    ++fixedStepCount_;
}

void GameClock::endFixedStep() {
    inFixedStep_ = false;
}

}  // namespace kw
