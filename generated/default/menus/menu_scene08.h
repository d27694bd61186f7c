#pragma once
// The message scene: a modal notice or question with a text, two buttons and
// a busy indicator. The opener's record decides which buttons show and what
// the first button does; every first-button press raises the front-end
// request flag (front_end_flags.h) for the opener to read when it gets the
// focus back.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

constexpr uint32_t kMessageTextChars = 150;

// Filled by the opener (zeroed first) and read only during message 19.
struct MessageSceneRecord {
    be<uint16_t> text[kMessageTextChars];
    be<uint32_t> kind;  // MessageKind
};
static_assert(sizeof(MessageSceneRecord) == 304);

enum MessageKind : uint32_t {
    kMessageTwoButtons = 1,
    kMessageBusy = 2,
    kMessageOneButton = 3,
    kMessageResourceReturn = 4,
    kMessageContinue = 5,
    kMessageQuit = 6,
    kMessageSecondContinues = 7,
    kMessageLeaveOnline = 8,
    kMessagePopupBack = 9,
};

struct MenuScene08Object {
    SceneObject head;
    be<uint32_t> text_element;
    be<uint32_t> first_button;
    be<uint32_t> second_button;
    be<uint32_t> busy_indicator;
};
static_assert(sizeof(MenuScene08Object) == 24);

struct MenuScene08 {
    KEL_SCENE_CLASS_MEMBERS(24);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled);
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnTeardown(Guest& g, uint32_t object);
};

// Sets the run byte of each of the four UI worker objects to 1.
void RaiseUiWorkerRunBytes(Guest& g);
// Sets it to 0: the pads go back to the match.
void LowerUiWorkerRunBytes(Guest& g);

}  // namespace title
