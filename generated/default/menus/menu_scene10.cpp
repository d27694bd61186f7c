#include "generated/default/menus/menu_scene10.h"

#include <cstring>
#include <mutex>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace {

std::mutex g_scene10_mutex;
std::vector<MenuScene10Call> g_scene10_calls;

void RecordScene10Call(MenuScene10Call call) {
    std::lock_guard lock(g_scene10_mutex);
    g_scene10_calls.push_back(call);
}

}  // namespace

uint32_t MenuScene10::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    Store32(object, kMenuScene10Vtable);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::Construct);

void MenuScene10::Destruct(Guest&, uint32_t object) { Store32(object, kMenuScene10Vtable); }
TITLE_FUNCTION_SYNTHETIC(MenuScene10::Destruct);

uint32_t MenuScene10::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene10::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::CreateInstance);

uint32_t MenuScene10::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene10::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::DestroyInstance);

uint32_t MenuScene10OnNotify(Guest&, uint32_t scene, uint32_t data, uint32_t handled) {
    RecordScene10Call({MenuScene10Call::kNotify, scene, data, handled});
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10OnNotify);

void MenuScene10Refresh(Guest&, uint32_t scene) {
    RecordScene10Call({MenuScene10Call::kRefresh, scene, 0, 0});
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10Refresh);

uint32_t MenuScene10SetupElements(Guest&, uint32_t scene, uint32_t value, uint32_t handled) {
    RecordScene10Call({MenuScene10Call::kSetupElements, scene, value, handled});
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10SetupElements);

void MenuScene10UpdateEntryText(Guest&, uint32_t scene, int32_t entry, uint32_t direction) {
    GuestPtr<MenuScene10Object>(scene)->current_entry = entry;
    RecordScene10Call({MenuScene10Call::kUpdateEntryText, scene, uint32_t(entry), direction});
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10UpdateEntryText);

std::vector<MenuScene10Call> MenuScene10Calls() {
    std::lock_guard lock(g_scene10_mutex);
    return g_scene10_calls;
}

void ClearMenuScene10Calls() {
    std::lock_guard lock(g_scene10_mutex);
    g_scene10_calls.clear();
}

}  // namespace title
