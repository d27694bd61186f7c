#include "generated/default/sdk/xapi/xapi_sync.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace title::xapi {

namespace {

struct Section {
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    uint32_t depth = 0;
    uint32_t waiters = 0;
};

std::mutex g_sections_mutex;
std::map<uint32_t, std::shared_ptr<Section>>& Sections() {
    static std::map<uint32_t, std::shared_ptr<Section>> sections;
    return sections;
}

// The section at an address; one that was never initialised is made on first use.
std::shared_ptr<Section> Get(uint32_t address) {
    std::lock_guard lock(g_sections_mutex);
    auto& slot = Sections()[address];
    if (!slot) slot = std::make_shared<Section>();
    return slot;
}

}  // namespace

void InitializeCriticalSection(uint32_t section) { Get(section); }

void EnterCriticalSection(uint32_t address) {
    auto s = Get(address);
    std::unique_lock lock(s->mutex);
    auto self = std::this_thread::get_id();
    if (s->depth && s->owner == self) {
        ++s->depth;
        return;
    }
    ++s->waiters;
    s->released.wait(lock, [&] { return s->depth == 0; });
    --s->waiters;
    s->owner = self;
    s->depth = 1;
}

uint32_t TryEnterCriticalSection(uint32_t address) {
    auto s = Get(address);
    std::lock_guard lock(s->mutex);
    auto self = std::this_thread::get_id();
    if (s->depth && s->owner != self) return 0;
    s->owner = self;
    ++s->depth;
    return 1;
}

void LeaveCriticalSection(uint32_t address) {
    auto s = Get(address);
    std::lock_guard lock(s->mutex);
    if (s->depth == 0 || s->owner != std::this_thread::get_id()) return;
    if (--s->depth == 0) {
        s->owner = {};
        s->released.notify_one();
    }
}

void DeleteCriticalSection(uint32_t address) {
    std::shared_ptr<Section> doomed;  // outlives the lock taken on it below
    std::lock_guard lock(g_sections_mutex);
    auto it = Sections().find(address);
    if (it == Sections().end()) return;
    std::lock_guard section_lock(it->second->mutex);
    if (it->second->depth == 0 && it->second->waiters == 0) {
        doomed = std::move(it->second);
        Sections().erase(it);
    }
}

}  // namespace title::xapi
