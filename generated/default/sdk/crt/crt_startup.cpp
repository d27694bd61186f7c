/*
 * Runs the title's static initialisers and keeps its exit functions on a mutex-guarded stack.
 * Atexit pushes, RunExitList pops and calls.
 */
#include "generated/default/sdk/crt/crt_startup.h"

#include <mutex>
#include <vector>

namespace title::crt {

namespace {
std::mutex g_exit_mutex;
std::vector<uint32_t>& ExitList() {
    static std::vector<uint32_t> list;
    return list;
}
}  // namespace

void RunInitializerTable(Guest& g, uint32_t begin, uint32_t end) {
    // The second test ignores a trailing partial word and keeps slot from wrapping past end.
    for (uint32_t slot = begin; slot < end && end - slot >= 4; slot += 4) {
        uint32_t function = Load32(slot);
        if (function == 0 || function == 0xFFFFFFFFu) continue;
        CallGuest(g, function);
    }
}

int32_t Atexit(uint32_t function) {
    if (!function) return -1;
    std::lock_guard lock(g_exit_mutex);
    if (ExitList().size() >= kMaxExitFunctions) return -1;
    ExitList().push_back(function);
    return 0;
}

void RunExitList(Guest& g) {
    for (;;) {
        uint32_t function;
        {
            // The lock covers only the pop. The function called below may itself call Atexit,
            // which takes the same non-recursive mutex.
            std::lock_guard lock(g_exit_mutex);
            if (ExitList().empty()) return;
            function = ExitList().back();
            ExitList().pop_back();
        }
        CallGuest(g, function);
    }
}

uint32_t ExitListSize() {
    std::lock_guard lock(g_exit_mutex);
    return uint32_t(ExitList().size());
}

std::vector<uint32_t> PendingExitFunctions() {
    std::lock_guard lock(g_exit_mutex);
    // Reversed because the back of the list runs first.
    return std::vector<uint32_t>(ExitList().rbegin(), ExitList().rend());
}

}  // namespace title::crt
