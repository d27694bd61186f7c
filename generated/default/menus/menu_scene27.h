#pragma once
// A scene with three buttons: quit the title, return to the front end (the
// UI resources set up again, or the application asked to switch its UI mode,
// by the run mode), and the marketplace for the player who pressed it. Opened
// with its reload flag set, it asks the application to reload the front end
// when its closing transition ends.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene27Object {
    SceneObject head;
    be<uint32_t> quit_button;
    be<uint32_t> return_button;
    uint8_t reload_flag;  // the first byte of the init data
    uint8_t pad17[3];
};
static_assert(sizeof(MenuScene27Object) == 20);

struct MenuScene27 {
    KEL_SCENE_CLASS_MEMBERS(20);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data);
};

}  // namespace title
