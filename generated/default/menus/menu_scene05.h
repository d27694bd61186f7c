#pragma once
// The element class of the team selection's grid items (and of its parking
// element): directional keys of the two cursors that share the grid. It
// refuses keys of a confirmed side, parks a cursor that would land on the
// other cursor's item, and otherwise leaves the move to the framework.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct MenuScene05Object {
    SceneObject head;
    be<uint32_t> spare_word_a;
    be<uint32_t> spare_word_b;
    uint8_t spare_flag;
    uint8_t padding17[3];
    be<uint32_t> spare_value_a;  // 99
    be<uint32_t> spare_value_b;  // 99
};
static_assert(sizeof(MenuScene05Object) == 28);
static_assert(offsetof(MenuScene05Object, spare_value_a) == 20);

struct MenuScene05 {
    KEL_SCENE_CLASS_MEMBERS(28);
    static uint32_t OnKey(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
};

// Message 17 with a one-word block.
void InitMessage17(Guest& g, uint32_t message, uint32_t block);
// Sends message 17 to the element; the data word as the receiver left it.
uint32_t UiSendMessage17(Guest& g, uint32_t element);

}  // namespace title
