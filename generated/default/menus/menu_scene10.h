#pragma once
// The roster entry scene (scene class 10): the object, its create and destroy
// steps, and the least of the operations its message handlers call (the
// handlers are the front end's, ui/roster_entry_scene.h). Each of those
// operations records its arguments; the entry-text update makes the entry
// current. The scene's own pages replace them.

#include <cstddef>
#include <cstdint>
#include <vector>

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
};

uint32_t MenuScene10OnNotify(Guest& g, uint32_t scene, uint32_t data, uint32_t handled);
void MenuScene10Refresh(Guest& g, uint32_t scene);
uint32_t MenuScene10SetupElements(Guest& g, uint32_t scene, uint32_t value, uint32_t handled);
void MenuScene10UpdateEntryText(Guest& g, uint32_t scene, int32_t entry, uint32_t direction);

// What the operations above were called with, oldest first (read by tests).
struct MenuScene10Call {
    enum Kind { kNotify, kRefresh, kSetupElements, kUpdateEntryText } kind;
    uint32_t scene;
    uint32_t a;
    uint32_t b;
    bool operator==(const MenuScene10Call&) const = default;
};
std::vector<MenuScene10Call> MenuScene10Calls();
void ClearMenuScene10Calls();

}  // namespace title
