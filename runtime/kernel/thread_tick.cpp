#include "runtime/kernel/thread_tick.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/memory/be.h"
#include "runtime/memory/guest_memory.h"

namespace tern::kernel {

namespace {

struct TickWord {
    uint64_t registration;
    const memory::Memory* memory;
    uint64_t memory_serial;
    uint32_t address;
};

struct Ticker {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TickWord> words;
    uint64_t next_registration = 1;
    bool running = false;
};

// Never destroyed: the ticker thread may still run while statics are torn down.
Ticker& TheTicker() {
    static Ticker* ticker = new Ticker;
    return *ticker;
}

// False when the word's memory block is gone. Caller holds the ticker's mutex.
bool WriteTick(const TickWord& w, uint32_t tick) {
    return memory::Memory::StoreIfAlive(w.memory, w.memory_serial, w.address, ByteSwap(tick));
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
        // A record whose memory went first (a thread object kept past it) is dropped.
        std::erase_if(t.words, [&](const TickWord& w) { return !WriteTick(w, tick); });
    }
}

}  // namespace

uint32_t CurrentThreadTick() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

uint64_t AddTickWord(const memory::Memory& memory, uint32_t address) {
    Ticker& t = TheTicker();
    uint64_t registration;
    {
        std::lock_guard lock(t.mutex);
        registration = t.next_registration++;
        TickWord w{registration, &memory, memory.serial(), address};
        WriteTick(w, CurrentThreadTick());
        t.words.push_back(w);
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
    return registration;
}

void RemoveTickWord(uint64_t registration) {
    Ticker& t = TheTicker();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.words, [&](const TickWord& w) { return w.registration == registration; });
}

}  // namespace tern::kernel
