/*
 * Keeps the binds in one list behind a mutex and turns key presses into calls of their actions. A
 * press is matched by virtual key under the lock; the matching actions are copied out and called
 * in list order after it is released.
 */
#include "runtime/ui/binds.h"

#include <mutex>

#include "runtime/ui/ui_log.h"
#include "runtime/ui/virtual_key.h"

namespace tern::ui {

namespace {

struct Bind {
    BindInfo info;
    uint32_t virtual_key;
    std::function<void()> action;
};

std::mutex g_binds_mutex;
std::vector<Bind>& Binds() {
    static std::vector<Bind> binds;
    return binds;
}

}  // namespace

bool RegisterBind(std::string_view id, std::string_view key, std::string_view description,
                  std::function<void()> action) {
    // Looked up before the list is touched, so an unknown key leaves an earlier bind of the same
    // id in place.
    uint32_t vk = VirtualKeyFromName(key);
    if (vk == kVkNone) {
        TERN_CORE_LOG(warn, "Bind {}: unknown key '{}'", id, key);
        return false;
    }
    std::lock_guard lock(g_binds_mutex);
    auto& binds = Binds();
    Bind bind{{std::string(id), std::string(key), std::string(description)}, vk, std::move(action)};
    for (auto& existing : binds) {
        if (existing.info.id == id) {
            // Replaced in place, so the bind keeps its turn among those on the same key.
            existing = std::move(bind);
            return true;
        }
    }
    binds.push_back(std::move(bind));
    return true;
}

void UnregisterBind(std::string_view id) {
    std::lock_guard lock(g_binds_mutex);
    std::erase_if(Binds(), [id](const Bind& bind) { return bind.info.id == id; });
}

bool ProcessKeyEvent(KeyEvent& event) {
    if (event.prev_state) return false;
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(g_binds_mutex);
        for (const auto& bind : Binds()) {
            // Copies, so a bind removed by an earlier action of this press still runs. Calling an
            // empty function would throw, so those are left out.
            if (bind.virtual_key == event.virtual_key && bind.action) actions.push_back(bind.action);
        }
    }
    // Actions run without the lock: they may register or remove binds.
    for (const auto& action : actions) action();
    if (!actions.empty()) event.handled = true;
    return !actions.empty();
}

std::vector<BindInfo> GetRegisteredBinds() {
    std::lock_guard lock(g_binds_mutex);
    std::vector<BindInfo> infos;
    for (const auto& bind : Binds()) infos.push_back(bind.info);
    return infos;
}

}  // namespace tern::ui
