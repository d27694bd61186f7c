#pragma once
// A scene with one button whose press it takes and does nothing more with.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene24Object {
    SceneObject head;
    be<uint32_t> button;
    be<uint32_t> padding;
};
static_assert(sizeof(MenuScene24Object) == 16);

struct MenuScene24 {
    KEL_SCENE_CLASS_MEMBERS(16);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                            uint32_t handled);
};

}  // namespace title
