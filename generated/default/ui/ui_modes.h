#pragma once
// The front end's set-ups and its main scenes: the root scene or the mode
// scene in layer 0 (with or without the loading screen, at once or on the next
// frame), the front-end scene, and the notice scene in layer 3.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Init data of the mode scene.
struct ModeSceneInit {
    uint8_t first;  // 1
    uint8_t second;
    uint8_t user;  // the low byte of the mode value
    uint8_t fourth;
};
static_assert(sizeof(ModeSceneInit) == 4);

constexpr uint32_t kNoticeTextSize = 150;  // wide characters, terminator included
constexpr uint32_t kNoticeWord = 8;

// Init data of the notice scene.
struct NoticeSceneInit {
    be<uint16_t> text[kNoticeTextSize];
    be<uint32_t> word;  // kNoticeWord
};
static_assert(sizeof(NoticeSceneInit) == 304 && offsetof(NoticeSceneInit, word) == 300);

// Scene slots of the manager the set-ups use.
constexpr uint32_t kRootSceneSlot = 0;
constexpr uint32_t kModeSceneSlot = 2;
// With the versus flag (the schedule mode) set, the front end's reload goes
// back from the scene in slot 17 (the continue scene that ends every match)
// to the one in slot 7 (the schedule the match was picked from).
constexpr uint32_t kVersusBackSceneSlot = 7;
constexpr uint32_t kFrontEndSceneSlot = 9;
constexpr uint32_t kFrontEndParentSceneSlot = 16;
constexpr uint32_t kVersusSceneSlot = 17;
constexpr uint32_t kNoticeSceneSlot = 22;
constexpr uint32_t kModeSceneUser = 254;
constexpr uint32_t kNoModeValue = 99;  // the value a deferred set-up without a mode flag runs with

// mode: 0 immediate set-up without loading screen, 1 deferred (only while the
// online manager is busy), 2 immediate with loading screen; others nothing.
void SelectUiModeSetup(Guest& g, uint32_t manager, uint32_t mode, uint32_t user);
void InitUiManagerMode(Guest& g, uint32_t manager, uint8_t flag, int32_t value, uint8_t deferred);
void InitUiResources(Guest& g, uint32_t manager, uint8_t flag, int32_t value);
void LoadFrontEndScenes(Guest& g, uint32_t manager, uint8_t reload);
// key: a wide key of the front-end string table; its text is shown as it stands.
void ShowTitleScene(Guest& g, uint32_t manager, uint32_t key);

}  // namespace title
