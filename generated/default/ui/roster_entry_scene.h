#pragma once
// The roster entry scene's message procedure and its initialisation, key-down
// and press handlers: the scene shows one roster record and steps through its
// ten entries with the pad's left and right or two on-screen buttons.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Selection record of message 19.
struct EntrySceneSelection {
    be<int32_t> entry_index;
    uint8_t roster_index;
    uint8_t padding[3];
};
static_assert(sizeof(EntrySceneSelection) == 8);

constexpr uint32_t kKeyPadLeft = 0x5812;
constexpr uint32_t kKeyPadRight = 0x5813;
constexpr uint32_t kKeyStickRight = 0x5822;
constexpr uint32_t kKeyStickLeft = 0x5823;

// The class's message map: 0 for every message it handles itself.
uint32_t MenuScene10Proc(Guest& g, uint32_t scene, uint32_t message);
uint32_t MenuScene10OnInit(Guest& g, uint32_t scene, uint32_t selection, uint32_t handled);
uint32_t MenuScene10OnKeyDown(Guest& g, uint32_t scene, uint32_t key, uint32_t handled);
uint32_t MenuScene10OnPress(Guest& g, uint32_t scene, uint32_t element, uint32_t handled);

}  // namespace title
