#pragma once
// A scene with one button that asks a question through the message scene and,
// when the player answers with the first button, opens its follow-up scene
// as soon as the focus comes back to it.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene09Object {
    SceneObject head;
    uint8_t pressing_user;  // the user whose press came last
    uint8_t padding[7];
};
static_assert(sizeof(MenuScene09Object) == 16);

// What the follow-up scene gets as its creation data.
struct FollowUpRecord {
    uint8_t first;
    uint8_t second;
    uint8_t user;
    uint8_t flag;  // 1
};
static_assert(sizeof(FollowUpRecord) == 4);

struct MenuScene09 {
    KEL_SCENE_CLASS_MEMBERS(16);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                            uint32_t handled);
    static uint32_t OnPoll(Guest& g, uint32_t object);
};

}  // namespace title
