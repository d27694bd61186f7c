#pragma once
// A host audio output that keeps every frame it is given (the test decides
// how much of it has been played), and the Goertzel power of one frequency.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "runtime/system/interfaces.h"

namespace test {

class RecordingAudioOutput : public tern::system::IAudioSystem {
  public:
    size_t SubmitFrames(const int16_t* interleaved, size_t frame_count) override {
        std::lock_guard lock(mutex_);
        frames_.insert(frames_.end(), interleaved, interleaved + 2 * frame_count);
        return frame_count;
    }
    size_t queued_frames() const override {
        std::lock_guard lock(mutex_);
        return frames_.size() / 2 - played_;
    }
    bool is_paused() const override {
        ++pause_checks_;
        return paused_;
    }
    void Pause() override { paused_ = true; }
    void Resume() override { paused_ = false; }

    // Everything submitted so far has been heard.
    void PlayAll() {
        std::lock_guard lock(mutex_);
        played_ = frames_.size() / 2;
    }
    // One side (0 left, 1 right) of everything submitted.
    std::vector<int16_t> Channel(int channel) const {
        std::lock_guard lock(mutex_);
        std::vector<int16_t> out;
        for (size_t i = size_t(channel); i < frames_.size(); i += 2) out.push_back(frames_[i]);
        return out;
    }
    // How often the output was asked whether it is paused: a mixer asks once a round.
    size_t pause_checks() const { return pause_checks_.load(); }
    size_t submitted() const {
        std::lock_guard lock(mutex_);
        return frames_.size() / 2;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<int16_t> frames_;
    size_t played_ = 0;
    std::atomic<bool> paused_{false};
    mutable std::atomic<size_t> pause_checks_{0};
};

// Power of `frequency` in samples [begin, begin + count) taken at `rate`.
inline double GoertzelPower(const std::vector<int16_t>& samples, size_t begin, size_t count, double frequency,
                            double rate) {
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = begin; i < begin + count && i < samples.size(); ++i) {
        const double s = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

}  // namespace test
