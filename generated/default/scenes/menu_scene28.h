#pragma once
// The loading scene: shown while progress is saved; the progress save thread
// plays its save animation.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene28Object {
    SceneObject head;
    be<uint32_t> child;  // the element that carries the loading animation
};
static_assert(sizeof(MenuScene28Object) == 12);

struct MenuScene28 {
    KEL_SCENE_CLASS_MEMBERS(12);
    static uint32_t OnInit(Guest& g, uint32_t object);
};

// Plays the save animation on the scene's element, under the front-end lock:
// it runs on the progress save thread, not the one that delivers messages.
void MenuScene28PlayAnimation(Guest& g, uint32_t scene);

}  // namespace title
