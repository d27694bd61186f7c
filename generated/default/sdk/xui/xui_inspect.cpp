/*
 * Reads the live element tree and the framework's shared state, and feeds in pad keystrokes. Each
 * query takes the API lock and returns copies, so a result stays usable after the tree or the logs
 * change. A handle that no longer resolves gives an empty or default answer. The recursive helpers
 * take no lock themselves and rely on the public function that calls them to hold it.
 */
#include "generated/default/sdk/xui/xui_inspect.h"

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_scene_file.h"
#include "generated/default/sdk/xui/xui_state.h"

namespace title::xui {

using namespace detail;

namespace {

// Parents come before their children, and children keep their order in the tree. A child two
// levels below the root gets four spaces.
void Dump(uint32_t handle, int depth, std::string& out) {
    Element* e = Find(handle);
    if (!e) return;
    out += std::string(size_t(2 * depth), ' ') + Narrow(e->cls.name) + " " + Narrow(e->identifier) + "\n";
    for (uint32_t child : e->children) Dump(child, depth + 1, out);
}

// Depth first: a match deep inside the first child wins over a match that is a direct second
// child. The identifier must match exactly, including case.
uint32_t FindById(uint32_t handle, const std::u16string& id) {
    Element* e = Find(handle);
    if (!e) return 0;
    if (e->identifier == id) return handle;
    for (uint32_t child : e->children) {
        if (uint32_t found = FindById(child, id)) return found;
    }
    return 0;
}

}  // namespace

std::string DumpTree(uint32_t root) {
    ApiLock lock;
    std::string out;
    Dump(root, 0, out);
    return out;
}

ElementState GetElementState(uint32_t element) {
    ApiLock lock;
    ElementState state;
    Element* e = Find(element);
    // The defaults stand for a missing element, so check exists before trusting a zero value or a
    // selection of -1.
    if (!e) return state;
    state.exists = true;
    state.class_name = Narrow(e->cls.name);
    state.identifier = Narrow(e->identifier);
    state.text = Narrow(e->text);
    state.shown = e->shown;
    state.disabled = e->disabled;
    state.flag = e->flag;
    state.value = e->value;
    state.selection = e->selection;
    for (const auto& item : e->items) state.items.push_back(Narrow(item));
    state.object = e->object;
    state.texture = e->texture;
    state.timeline_playing = e->playing;
    state.timeline_frame = int32_t(e->frame);
    return state;
}

uint32_t FindElement(uint32_t root, std::string_view identifier) {
    ApiLock lock;
    std::u16string wide;
    Utf8ToUtf16(identifier, wide);
    return FindById(root, wide);
}

std::vector<uint32_t> Children(uint32_t element) {
    ApiLock lock;
    Element* e = Find(element);
    return e ? e->children : std::vector<uint32_t>{};
}

uint32_t FocusOf(uint32_t user) {
    ApiLock lock;
    // The bound keeps wildcard users such as 0xFF, which the focus calls accept, from indexing
    // past the four entries.
    return user < 4 ? S().focus[user] : 0;
}

std::vector<uint32_t> SceneStack(uint32_t layer) {
    ApiLock lock;
    Element* e = Find(layer);
    return e ? e->stack : std::vector<uint32_t>{};
}

uint32_t LayerValue(uint32_t layer) {
    ApiLock lock;
    Element* e = Find(layer);
    return e ? e->layer_value : 0;
}

std::string CurrentLocale() {
    ApiLock lock;
    return Narrow(S().locale);
}

size_t ElementCount() {
    ApiLock lock;
    size_t n = 0;
    // Slots without an element stay in the table, so its size alone would count too many.
    for (const auto& slot : S().slots) n += slot ? 1 : 0;
    return n;
}

std::vector<std::string> RegistrationLog() {
    ApiLock lock;
    return S().registration_log;
}

std::vector<std::string> NavigationLog() {
    ApiLock lock;
    return S().navigation_log;
}

std::vector<std::string> TimelineLog() {
    ApiLock lock;
    return S().timeline_log;
}

void ClearLogs() {
    ApiLock lock;
    S().registration_log.clear();
    S().navigation_log.clear();
    S().timeline_log.clear();
}

tern::ui::UiDrawList LastPresentedList() {
    ApiLock lock;
    return S().presented;
}

// Takes no API lock, unlike the queries above: a keystroke can run title callbacks, and those are
// called without a framework lock held. The record is built in guest memory because
// UiProcessKeystroke takes a guest address.
uint32_t InjectKeystroke(Guest& g, uint8_t user, uint16_t virtual_key) {
    StackBuffer record(g, sizeof(UiKeystroke));
    GuestPtr<UiKeystroke> k(record.address());
    k->virtual_key = virtual_key;
    k->character = 0;
    k->flags = 1;
    k->user = user;
    k->hardware = 0;
    return UiProcessKeystroke(g, record.address());
}

}  // namespace title::xui
