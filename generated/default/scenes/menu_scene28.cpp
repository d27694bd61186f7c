#include "generated/default/scenes/menu_scene28.h"

#include <mutex>
#include <vector>

namespace title {

namespace {
std::mutex g_scene28_mutex;
std::vector<uint32_t> g_scene28_calls;
}  // namespace

void MenuScene28PlayAnimation(Guest&, uint32_t scene) {
    std::lock_guard lock(g_scene28_mutex);
    g_scene28_calls.push_back(scene);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene28PlayAnimation);

std::vector<uint32_t> MenuScene28AnimationCalls() {
    std::lock_guard lock(g_scene28_mutex);
    return g_scene28_calls;
}

void ClearMenuScene28AnimationCalls() {
    std::lock_guard lock(g_scene28_mutex);
    g_scene28_calls.clear();
}

}  // namespace title
