#pragma once
// The featured player of a finished game: the player's team, picture and
// names and three figures gameplay left, with a continue button. Online the
// button is hidden and the scene continues by itself after its exit
// animation; in schedule mode a player not signed in to the online service
// is told so first.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

constexpr uint32_t kFeaturedChildren = 11;

// The creation data: byte 0 is kept; byte 1 picks side A (not 0) or side B (0).
struct FeaturedPlayerRecord {
    uint8_t kept;
    uint8_t side_a;
};

struct MenuScene26Object {
    SceneObject head;
    // Team texts 1-3, picture, first name, last name, figures 1-3, continue
    // button, exit animation element.
    be<uint32_t> children[kFeaturedChildren];
    uint8_t record_byte;
    uint8_t awaiting_message;  // the kind-7 message scene this scene opened is up
    uint8_t online;
    uint8_t padding;
};
static_assert(sizeof(MenuScene26Object) == 56);
static_assert(offsetof(MenuScene26Object, record_byte) == 52);

struct MenuScene26 {
    KEL_SCENE_CLASS_MEMBERS(56);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                            uint32_t handled);
    static uint32_t OnTimelineEnd(Guest& g, uint32_t object, uint32_t element, uint32_t handled);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data);
};

}  // namespace title
