/*
 * Plays submitted sound through one SDL device that pulls its data from a ring of frames.
 * Submitting copies frames in behind the queued ones, and SDL's callback copies them out at the
 * read position and pads with silence. The queue lock guards the ring and its counters, while a
 * separate device lock orders opening, closing, pausing and resuming. The callback takes only the
 * queue lock, so a thread holding the device lock can wait for a callback to finish without
 * deadlock.
 */
#include "runtime/audio/sdl_audio_system.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "runtime/ui/ui_log.h"

namespace tern::audio::sdl {

std::unique_ptr<system::IAudioSystem> SDLAudioSystem::Create(runtime::FunctionDispatcher* dispatcher) {
    auto system = std::make_unique<SDLAudioSystem>(dispatcher);
    // A failed setup yields null rather than an object without a device, so the caller has to
    // accept running without one.
    if (StatusFailed(system->Setup())) {
        TERN_CORE_LOG(warn, "Audio: no sound output ({}); the game runs without sound",
                      system->setup_error());
        return nullptr;
    }
    return system;
}

SDLAudioSystem::SDLAudioSystem(runtime::FunctionDispatcher* dispatcher)
    : dispatcher_(dispatcher), ring_(kQueueFrames * kChannels) {}

SDLAudioSystem::~SDLAudioSystem() { Shutdown(); }

Status SDLAudioSystem::Setup() {
    std::lock_guard device_lock(device_mutex_);
    // A second call while the device is open succeeds without opening another or starting the
    // subsystem again.
    if (device_) return kStatusSuccess;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        setup_error_ = fmt::format("SDL audio cannot start: {}", SDL_GetError());
        return kStatusUnsuccessful;
    }
    // Remembered separately from the device so that each successful SDL_InitSubSystem is matched
    // by one SDL_QuitSubSystem, which SDL counts.
    subsystem_started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = int(kSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = uint8_t(kChannels);
    wanted.samples = 1024;
    wanted.callback = &SDLAudioSystem::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The format is fixed; SDL converts for the device when it differs.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device_) {
        setup_error_ = fmt::format("cannot open an output device: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_started_ = false;
        return kStatusUnsuccessful;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device_rate_ = uint32_t(obtained.freq);
    device_channels_ = obtained.channels;
    TERN_CORE_LOG(info, "Audio: output open on the '{}' driver, {} Hz, {} channels", driver ? driver : "?",
                  obtained.freq, int(obtained.channels));
    // SDL opens devices paused, so this call is what starts playback. A Pause made before Setup is
    // honoured here.
    SDL_PauseAudioDevice(device_, paused_.load() ? 1 : 0);
    return kStatusSuccess;
}

void SDLAudioSystem::Shutdown() {
    std::lock_guard device_lock(device_mutex_);
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_started_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_started_ = false;
    }
}

size_t SDLAudioSystem::SubmitFrames(const int16_t* interleaved, size_t frame_count) {
    if (!interleaved) return 0;
    std::lock_guard lock(queue_mutex_);
    // queued_ never exceeds kQueueFrames, so the subtraction cannot wrap. Frames that do not fit
    // are left to the caller, who learns from the return value how many were taken.
    size_t taken = std::min(frame_count, kQueueFrames - queued_);
    for (size_t i = 0; i < taken; ++i) {
        // With the read position at 23990, 5 frames queued and i at 10, the slot is 24005 % 24000
        // = 5.
        size_t slot = (read_frame_ + queued_ + i) % kQueueFrames;
        std::memcpy(&ring_[slot * kChannels], &interleaved[i * kChannels], kChannels * sizeof(int16_t));
    }
    queued_ += taken;
    if (taken > 0) fed_ = true;
    return taken;
}

size_t SDLAudioSystem::queued_frames() const {
    std::lock_guard lock(queue_mutex_);
    return queued_;
}

void SDLAudioSystem::Pause() {
    std::lock_guard device_lock(device_mutex_);
    // Paused only once the device is: SDL_PauseAudioDevice returns after any
    // callback under way, and every one after it plays silence.
    if (device_) SDL_PauseAudioDevice(device_, 1);
    paused_.store(true);
}

void SDLAudioSystem::Resume() {
    std::lock_guard device_lock(device_mutex_);
    paused_.store(false);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SDLAudioSystem::Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SDLAudioSystem*>(user);
    // SDL gives the length in bytes: 4096 bytes at 2 channels of 2 bytes each are 1024 frames.
    self->Render(reinterpret_cast<int16_t*>(stream), size_t(length) / (kChannels * sizeof(int16_t)));
}

void SDLAudioSystem::Render(int16_t* out, size_t frame_count) {
    size_t played = 0;
    {
        std::lock_guard lock(queue_mutex_);
        played = std::min(frame_count, queued_);
        for (size_t i = 0; i < played; ++i) {
            size_t slot = (read_frame_ + i) % kQueueFrames;
            std::memcpy(&out[i * kChannels], &ring_[slot * kChannels], kChannels * sizeof(int16_t));
        }
        read_frame_ = (read_frame_ + played) % kQueueFrames;
        queued_ -= played;
        // Before the first frame arrives nothing feeds the device yet: that is no under-run.
        if (played < frame_count && fed_) ++underruns_;
    }
    // SDL does not promise a cleared buffer, so the part not filled from the queue must be zeroed.
    std::memset(&out[played * kChannels], 0, (frame_count - played) * kChannels * sizeof(int16_t));
    frames_rendered_ += frame_count;
}

}  // namespace tern::audio::sdl
