#include "runtime/kernel/thread_tick.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/memory/be.h"

namespace tern::kernel {

namespace {

struct Ticker {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint8_t*> words;
    bool running = false;
};

// Never destroyed: the ticker thread may still run while statics are torn down.
Ticker& TheTicker() {
    static Ticker* ticker = new Ticker;
    return *ticker;
}

// Caller holds the ticker's mutex.
void WriteTick(uint8_t* word, uint32_t tick) {
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(word))
        .store(ByteSwap(tick), std::memory_order_relaxed);
}

void RunTicker(Ticker& t) {
    std::unique_lock lock(t.mutex);
    for (;;) {
        if (t.words.empty()) {
            t.changed.wait(lock, [&] { return !t.words.empty(); });
        } else {
            t.changed.wait_for(lock, std::chrono::milliseconds(1));
        }
        const uint32_t tick = CurrentThreadTick();
        for (uint8_t* word : t.words) WriteTick(word, tick);
    }
}

}  // namespace

uint32_t CurrentThreadTick() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

void AddTickWord(uint8_t* tick_word) {
    Ticker& t = TheTicker();
    {
        std::lock_guard lock(t.mutex);
        WriteTick(tick_word, CurrentThreadTick());
        t.words.push_back(tick_word);
        if (!t.running) {
            // Lives as long as the process; it sleeps while no record is registered.
            // Without a thread the tick stands still; the next registration tries again.
            try {
                std::thread(RunTicker, std::ref(t)).detach();
                t.running = true;
            } catch (const std::system_error&) {
            }
        }
    }
    t.changed.notify_all();
}

void RemoveTickWord(uint8_t* tick_word) {
    Ticker& t = TheTicker();
    std::lock_guard lock(t.mutex);
    t.words.erase(std::remove(t.words.begin(), t.words.end(), tick_word), t.words.end());
}

}  // namespace tern::kernel
