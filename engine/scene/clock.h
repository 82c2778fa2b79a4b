#pragma once
// The game clock. Frame time is the unscaled frame delta, capped, times the time scale; game
// time advances by it, so a time scale of 0 stops game time and every wait measured on it.
// Unscaled time keeps running regardless (fades and menus that must move while paused).
#include <algorithm>
#include <cstdint>

namespace rl {

class GameClock {
public:
    // Seconds of game time since the program started / since the active scene was loaded.
    float time() const { return static_cast<float>(time_); }
    double timePrecise() const { return time_; }
    float timeSinceLevelLoad() const { return static_cast<float>(time_ - levelLoadTime_); }
    float deltaTime() const { return deltaTime_; }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimePrecise() const { return unscaledTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    // Frames begun since the program started; the first frame is 1.
    std::int64_t frameCount() const { return frame_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float maximumDeltaTime() const { return maximumDeltaTime_; }

    // Negative scales are treated as 0.
    void setTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }
    void setMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

    // Begins a frame that took `unscaledSeconds` of real (or simulated) time.
    void beginFrame(float unscaledSeconds) {
        unscaledSeconds = std::clamp(unscaledSeconds, 0.0f, maximumDeltaTime_);
        ++frame_;
        unscaledDeltaTime_ = unscaledSeconds;
        unscaledTime_ += unscaledSeconds;
        deltaTime_ = unscaledSeconds * timeScale_;
        time_ += deltaTime_;
    }
    void markLevelLoaded() { levelLoadTime_ = time_; }

    // Lets the log stamp lines without knowing the clock.
    const std::int64_t* frameCounter() const { return &frame_; }
    const double* gameTimeCounter() const { return &time_; }

private:
    double time_ = 0;
    double unscaledTime_ = 0;
    double levelLoadTime_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    float fixedDeltaTime_ = 0.02f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    std::int64_t frame_ = 0;
};

}  // namespace rl
