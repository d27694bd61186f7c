#pragma once
// The two-destination menu (one button opens the first follow-up scene, two
// others the second) and the passive scene, which takes part in transitions
// and leaves every press to the framework.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene20 {
    KEL_SCENE_CLASS_MEMBERS(16);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                            uint32_t handled);
};

struct MenuScene21 {
    KEL_SCENE_CLASS_MEMBERS(12);
};

}  // namespace title
