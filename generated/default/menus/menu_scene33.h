#pragma once
// The audio levels: two value controls edit the system services' levels 0
// and 1 (the sound engine's per-category levels). A moved control applies its
// level at once; when the scene goes, the levels that differ from those at its
// start are stored in the profile of the user whose settings were last read.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene33Object {
    SceneObject head;
    uint8_t spare;  // cleared at initialisation, read by nothing
    uint8_t pad9[3];
    be<uint32_t> level1_control;
    be<uint32_t> level0_control;
    be<float> start_level1;
    be<float> start_level0;
    uint8_t intro;  // 1 while the opening transition runs: value changes are ignored
    uint8_t pad29[3];
};
static_assert(sizeof(MenuScene33Object) == 32);

struct MenuScene33 {
    KEL_SCENE_CLASS_MEMBERS(32);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnNotify(Guest& g, uint32_t object, uint32_t data);
    static uint32_t CommitLevels(Guest& g, uint32_t object);
};

}  // namespace title
