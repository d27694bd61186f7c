#pragma once
// The team banner: the team picked in the front end, as one localized line
// around its long name and two lines of its short name, written when the
// scene opens.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene34Object {
    SceneObject head;
    be<uint32_t> banner_line;
    be<uint32_t> short_name_1;
    be<uint32_t> short_name_2;
};
static_assert(sizeof(MenuScene34Object) == 20);

struct MenuScene34 {
    KEL_SCENE_CLASS_MEMBERS(20);
    static uint32_t OnInit(Guest& g, uint32_t object);
};

}  // namespace title
