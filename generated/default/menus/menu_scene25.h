#pragma once
// The online user prompt: while it is shown the front end counts an online
// scene as active, and its button makes the player who pressed it the online
// manager's user.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene25Object {
    SceneObject head;
    be<uint32_t> first_child;
    be<uint32_t> second_child;
    uint8_t pressing_user;
    uint8_t pad17[3];
};
static_assert(sizeof(MenuScene25Object) == 20);

struct MenuScene25 {
    KEL_SCENE_CLASS_MEMBERS(20);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
};

}  // namespace title
