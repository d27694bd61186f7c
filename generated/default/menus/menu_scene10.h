#pragma once
// The player card (scene class 10): one player of a team with picture, names,
// number, tag, value, position label and slot, six ratings and a badge,
// stepped through the ten players with a slide of the picture. Its message
// map and its init, key and press handlers are the front end's
// (ui/roster_entry_scene.h); the operations they call are here.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/scenes/scenes_data.h"

namespace title {

constexpr uint32_t kMenuScene10ChildCount = 28;
// The class's table; its message map is MenuScene10Proc.
constexpr uint32_t kMenuScene10Vtable = scenes_data::SceneVtable(8);

struct MenuScene10Object {
    SceneObject head;                               // +0 table word, +4 element
    be<uint32_t> children[kMenuScene10ChildCount];  // +8: bound by identifier at message 19
    be<int32_t> current_entry;                      // +120: 0 to 9
    uint8_t picture_pending;                        // +124
    uint8_t padding[3];
    be<int32_t> current_position;  // +128: -1 after message 19
    be<uint32_t> team;             // +132: the roster record shown
};
static_assert(sizeof(MenuScene10Object) == 136);
static_assert(offsetof(MenuScene10Object, children) == 8 &&
              offsetof(MenuScene10Object, current_entry) == 120 &&
              offsetof(MenuScene10Object, picture_pending) == 124 &&
              offsetof(MenuScene10Object, current_position) == 128 &&
              offsetof(MenuScene10Object, team) == 132);

struct MenuScene10 {
    static constexpr uint32_t kSize = sizeof(MenuScene10Object);
    static uint32_t Construct(Guest& g, uint32_t object);
    static void Destruct(Guest& g, uint32_t object);
    static uint32_t CreateInstance(Guest& g, uint32_t element, uint32_t out);
    static uint32_t DestroyInstance(Guest& g, uint32_t object);
    // Message 0: the six ratings of the player shown.
    static void RefreshRatings(Guest& g, uint32_t object);
    // Message 15: the end of the picture slide shows the pending picture.
    static uint32_t OnTimelineEnd(Guest& g, uint32_t object, uint32_t element, uint32_t handled);
    // Message 29: entering (1) or coming back (3) makes the scene current.
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
};

// Shows player `entry` (0 to 9) with the forward slide (direction 1) or the backward one.
void MenuScene10UpdateEntryText(Guest& g, uint32_t scene, int32_t entry, uint32_t direction);

}  // namespace title
