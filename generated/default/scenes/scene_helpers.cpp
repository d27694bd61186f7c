/*
 * Reads message data, matches and binds element identifiers, opens scenes and reaches the
 * application's shared state, all through guest addresses. Missing input comes back as 0 or false,
 * so calls can be chained: the result of ElementIdOf can go straight to IdIs. The request bytes
 * and the run-mode word are touched only through the two atomic accessors, with relaxed order:
 * each access is whole, but it orders no other memory.
 */
#include "generated/default/scenes/scene_helpers.h"

#include <atomic>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {

constexpr uint32_t kAppRunModeWord = kTitleApp + 0x9c;
constexpr uint32_t kAppRequestBytes = kTitleApp + 0xd0;
constexpr uint32_t kIdentifierLimit = 256;

// Request bytes and the run-mode word are shared with other threads without a lock.
std::atomic_ref<uint8_t> RequestByte(AppRequest request) {
    return std::atomic_ref<uint8_t>(*GuestToHost(kAppRequestBytes + uint32_t(request)));
}

std::atomic_ref<uint32_t> RunModeWord() {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(GuestToHost(kAppRunModeWord)));
}

}  // namespace

uint32_t MessageData(uint32_t message) { return message ? Load32(message + 16) : 0; }

uint32_t MessageWord(uint32_t message, uint32_t i) {
    const uint32_t data = MessageData(message);
    // Words are four bytes apart, so word 3 is read at data + 12; the block's length is not
    // checked here.
    return data ? Load32(data + 4 * i) : 0;
}

uint32_t ElementIdOf(Guest& g, uint32_t element) {
    StackBuffer out(g, 4);
    if (int32_t(xui::UiGetElementId(element, out.address())) < 0) return 0;
    return Load32(out.address());
}

bool IdIs(uint32_t id, SceneText text) { return IdIs(id, SceneTextAddress(text)); }

// The terminator is compared too, so a prefix is no match: "ab" against "abc" fails at index 2,
// where 0 meets 'c'.
bool IdIs(uint32_t id, uint32_t other) {
    if (id == 0) return false;
    for (uint32_t i = 0; i < kIdentifierLimit; ++i) {
        const uint16_t a = Load16(id + 2 * i);
        if (a != Load16(other + 2 * i)) return false;
        if (a == 0) return true;
    }
    // 256 equal units without a terminator count as different, which bounds the scan.
    return false;
}

void BindChildren(Guest& g, uint32_t element,
                  std::initializer_list<std::pair<uint32_t, SceneText>> children) {
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * children.size()));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    uint32_t i = 0;
    for (const auto& [target, id] : children) {
        entries[i].target = target;
        entries[i].identifier = SceneTextAddress(id);
        ++i;
    }
    BindNamedElements(g, element, entries, int32_t(children.size()), 1, 1);
}

void OpenSceneAndNavigate(Guest& g, uint32_t from, SceneText file, uint32_t handle_word, uint32_t init,
                          uint32_t stay_visible, uint32_t user) {
    if (handle_word == 0) return;
    BuildResourcePathAndOpen(g, SceneTextAddress(file), handle_word, init);
    // The handle is loaded after the opener has run, because the opener is what fills the word.
    xui::UiNavigateForward(g, from, stay_visible, Load32(handle_word), user);
    xui::UiSetInitialFocus(g, Load32(handle_word), user, 0);
}

void RaiseAppRequest(AppRequest request) { RequestByte(request).store(1, std::memory_order_relaxed); }

uint8_t AppRequestByte(AppRequest request) { return RequestByte(request).load(std::memory_order_relaxed); }

// The word is kept in guest byte order: on a little-endian host, mode 1 is the raw value
// 0x01000000.
int32_t AppRunMode() { return int32_t(__builtin_bswap32(RunModeWord().load(std::memory_order_relaxed))); }

void SetAppRunMode(int32_t mode) {
    RunModeWord().store(__builtin_bswap32(uint32_t(mode)), std::memory_order_relaxed);
}

}  // namespace title
