#pragma once
// A scene that plays presentation cues: one when it opens, and one by the
// application's run mode when it goes.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene32Object {
    SceneObject head;
    be<uint32_t> unused;
};
static_assert(sizeof(MenuScene32Object) == 12);

struct MenuScene32 {
    KEL_SCENE_CLASS_MEMBERS(12);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t PlayModeCue(Guest& g, uint32_t object);
};

}  // namespace title
