#pragma once
// The host's sound output on SDL2: one playback device (48 kHz, stereo,
// signed 16-bit) pulling from a queue of submitted frames; it plays silence
// when the queue runs dry and stops pulling while paused.

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/system/interfaces.h"

namespace tern::audio::sdl {

class SDLAudioSystem final : public system::IAudioSystem {
  public:
    static constexpr uint32_t kSampleRate = 48000;
    static constexpr uint32_t kChannels = 2;
    // Half a second of sound may wait in the queue.
    static constexpr size_t kQueueFrames = kSampleRate / 2;

    // The audio factory: a system opened on the default device, or null (and
    // one warning line) when there is no device.
    static std::unique_ptr<system::IAudioSystem> Create(runtime::FunctionDispatcher* dispatcher);

    explicit SDLAudioSystem(runtime::FunctionDispatcher* dispatcher);
    ~SDLAudioSystem() override;

    Status Setup() override;
    void Shutdown() override;
    uint32_t sample_rate() const override { return kSampleRate; }
    uint32_t channel_count() const override { return kChannels; }
    size_t SubmitFrames(const int16_t* interleaved, size_t frame_count) override;
    size_t queued_frames() const override;
    bool is_paused() const override { return paused_.load(); }
    void Pause() override;
    void Resume() override;

    runtime::FunctionDispatcher* dispatcher() const { return dispatcher_; }
    // Frames the device has taken (sound or silence) since it opened.
    uint64_t frames_rendered() const { return frames_rendered_.load(); }
    // What the device was opened with (SDL converts our format to it); 0 before.
    uint32_t device_rate() const { return device_rate_; }
    uint32_t device_channels() const { return device_channels_; }
    // Times the device asked for more than was queued, once frames had begun
    // to arrive (a paused device asks for nothing).
    uint64_t underruns() const {
        std::lock_guard lock(queue_mutex_);
        return underruns_;
    }
    // Why the last Setup failed.
    const std::string& setup_error() const { return setup_error_; }

  private:
    static void Callback(void* user, Uint8* stream, int length);
    void Render(int16_t* out, size_t frame_count);

    runtime::FunctionDispatcher* dispatcher_;
    // Serialises opening, closing, pausing and resuming the device, which the
    // host pause's workers do from threads of their own.
    std::mutex device_mutex_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_started_ = false;
    uint32_t device_rate_ = 0;
    uint32_t device_channels_ = 0;
    std::string setup_error_;
    std::atomic<bool> paused_{false};
    std::atomic<uint64_t> frames_rendered_{0};
    mutable std::mutex queue_mutex_;
    // A ring of interleaved samples.
    std::vector<int16_t> ring_;
    size_t read_frame_ = 0;
    size_t queued_ = 0;
    bool fed_ = false;
    uint64_t underruns_ = 0;
};

}  // namespace tern::audio::sdl
