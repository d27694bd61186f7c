#pragma once
// Small steps every scene class repeats: reading a message's data words,
// recognising a pressed element by its identifier, binding named children,
// opening a scene and moving the front end to it, and the application's
// request bytes and run-mode word.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "generated/default/scenes/front_end_start.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/title_function.h"

namespace title {

// Data word i of a UiMessage, 0 when the message carries no block.
uint32_t MessageWord(uint32_t message, uint32_t i);
uint32_t MessageData(uint32_t message);
// The address of the message's handled word.
constexpr uint32_t HandledWord(uint32_t message) { return message + 8; }

// The element's identifier text, 0 when the lookup fails or it has none.
uint32_t ElementIdOf(Guest& g, uint32_t element);
// Wide equality of an identifier text with a scene text.
bool IdIs(uint32_t id, SceneText text);
bool IdIs(uint32_t id, uint32_t text);

// Binds (handle word, identifier) pairs under `element`, reporting any
// child that is missing and searching the whole tree.
void BindChildren(Guest& g, uint32_t element, std::initializer_list<std::pair<uint32_t, SceneText>> children);

// Opens `file` into `handle_word` with `init`, navigates from `from` to it
// (keeping `from` shown when `stay_visible`) and gives it the user's focus.
// The framework's results are not read: a scene that did not open leaves its
// handle word as the opener left it.
void OpenSceneAndNavigate(Guest& g, uint32_t from, SceneText file, uint32_t handle_word, uint32_t init,
                          uint32_t stay_visible, uint32_t user);

// The application's request bytes, served by the next frame.
enum class AppRequest : uint32_t {
    kStart = 0,
    kStateUpdate = 1,
    kFrontEndReload = 2,
    kUiMode = 3,
    kOnline = 4,
};
void RaiseAppRequest(AppRequest request);
uint8_t AppRequestByte(AppRequest request);
// 0 in the front end, 1 while a match runs, 2 while it is held.
int32_t AppRunMode();
void SetAppRunMode(int32_t mode);

constexpr uint32_t kFocusUser = 0xFE;  // the user who holds the focus; kAnyUser: front_end_start.h

}  // namespace title
