#include "generated/default/users/title_lock.h"

#include <map>
#include <memory>
#include <mutex>

namespace title {

namespace {

// The critical section behind each lock address. The guest bytes of the lock
// are not touched: only the wrappers below ever use a lock.
std::recursive_mutex& SectionOf(uint32_t lock) {
    static std::mutex registry_mutex;
    static std::map<uint32_t, std::unique_ptr<std::recursive_mutex>> sections;
    std::lock_guard guard(registry_mutex);
    auto& section = sections[lock];
    if (!section) section = std::make_unique<std::recursive_mutex>();
    return *section;
}

}  // namespace

bool Lock(Guest&, uint32_t lock, uint32_t wait) {
    if (lock == 0) return false;
    if (uint8_t(wait) != 0) {
        SectionOf(lock).lock();
        return true;
    }
    return SectionOf(lock).try_lock();
}
TITLE_FUNCTION(0x8210fc08, Lock);

void Unlock(Guest&, uint32_t lock) {
    if (lock != 0) SectionOf(lock).unlock();
}
TITLE_FUNCTION(0x8210fc78, Unlock);

}  // namespace title
