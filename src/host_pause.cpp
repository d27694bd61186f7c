#include "src/host_pause.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/logging/logging.h"
#include "runtime/runtime.h"
#include "src/host_pause_internal.h"

namespace kel_pause {

namespace {

struct AudioWorker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct HostPauseState {
    std::atomic<bool> paused{false};
    std::atomic<bool> shut_down{false};
    // Only wakes the threads held by the pause.
    std::mutex mutex;
    std::condition_variable changed;
    // The audio workers not joined yet: Shutdown joins them, so none of them
    // reaches the runtime's audio after the application has let it go.
    std::mutex workers_mutex;
    std::vector<AudioWorker> workers;
    std::atomic<uint64_t> workers_started{0};
    // One worker at a time looks at the audio and acts on it, so a pause and a
    // resume racing each other never both resume it.
    std::mutex audio_mutex;
};

// Never destroyed: a held thread or a worker may still use it while statics go.
HostPauseState& State() {
    static HostPauseState* state = new HostPauseState;
    return *state;
}

void WakeHeldThreads(HostPauseState& s) {
    std::lock_guard lock(s.mutex);
    s.changed.notify_all();
}

void RunAudioWorker(bool pause) {
    tern::Runtime* runtime = tern::Runtime::instance();
    tern::system::IAudioSystem* audio = runtime ? runtime->audio_system() : nullptr;
    if (!audio) return;
    HostPauseState& s = State();
    std::lock_guard lock(s.audio_mutex);
    // A worker acts only if the pause still wants what it was started for; a
    // later worker brings the audio round to any change that came meanwhile.
    if (pause) {
        if (s.paused.load() && !audio->is_paused()) {
            audio->Pause();
            TERN_LOG_INFO("core", "host pause: audio worker paused");
        }
    } else if (!s.paused.load() && audio->is_paused()) {
        audio->Resume();
        TERN_LOG_INFO("core", "host pause: audio worker resumed");
    }
}

void JoinFinishedWorkers(HostPauseState& s) {
    std::erase_if(s.workers, [](AudioWorker& w) {
        if (!w.done->load()) return false;
        w.thread.join();
        return true;
    });
}

}  // namespace

void Set(bool paused) {
    HostPauseState& s = State();
    paused = paused && !s.shut_down.load();
    if (s.paused.exchange(paused) == paused) return;
    TERN_LOG_INFO("core", "host pause: {}",
                  paused ? "paused (guest Present stalled, audio paused)" : "resumed");
    ReconcileAudio(paused);
    if (!paused) WakeHeldThreads(s);
}

bool IsPaused() { return State().paused.load(); }

bool WaitWhilePaused() {
    HostPauseState& s = State();
    if (!s.paused.load()) return false;
    std::unique_lock lock(s.mutex);
    while (s.paused.load() && !s.shut_down.load()) s.changed.wait_for(lock, std::chrono::milliseconds(50));
    return true;
}

void Shutdown() {
    HostPauseState& s = State();
    s.shut_down.store(true);
    s.paused.store(false);
    WakeHeldThreads(s);
    ReconcileAudio(false);
    std::vector<AudioWorker> workers;
    {
        std::lock_guard lock(s.workers_mutex);
        workers.swap(s.workers);
    }
    for (AudioWorker& w : workers) w.thread.join();
}

void ReconcileAudio(bool pause) {
    HostPauseState& s = State();
    std::lock_guard lock(s.workers_mutex);
    JoinFinishedWorkers(s);
    auto done = std::make_shared<std::atomic<bool>>(false);
    s.workers.reserve(s.workers.size() + 1);  // so that keeping the thread cannot fail
    try {
        std::thread thread([pause, done] {
            RunAudioWorker(pause);
            done->store(true);
        });
        s.workers.push_back({std::move(thread), std::move(done)});
        s.workers_started.fetch_add(1);
    } catch (const std::system_error& e) {
        // No thread to spare: bring the audio round on this thread instead.
        TERN_LOG_WARN("core", "host pause: no audio worker thread ({}); reconciling the audio here",
                      e.what());
        RunAudioWorker(pause);
    }
}

std::unique_lock<std::mutex> HoldPauseLockForTesting() { return std::unique_lock(State().mutex); }

void ResetPauseForTesting() {
    Shutdown();
    State().shut_down.store(false);
}

uint64_t AudioWorkersStarted() { return State().workers_started.load(); }

}  // namespace kel_pause
