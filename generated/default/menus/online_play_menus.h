#pragma once
// The two menus from which a player starts online play. A host or join
// button asks the online manager to host or join a session for the pressing
// player and opens the team selection online, on side A when hosting and side
// B when joining; the user button makes the pressing player the online
// manager's user. The first menu has a caption and two further buttons; each
// menu writes its own session kind when it opens.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

// The init data of the team selection.
struct SelectionRecord {
    uint8_t online;
    uint8_t side_flag;  // 1: the player hosts (side A); 0: joins (side B)
    uint8_t user;
    uint8_t alternative_layout;
};
static_assert(sizeof(SelectionRecord) == 4);

struct MenuScene14Object {
    SceneObject head;
    be<uint32_t> selection_record;  // 0 when it could not be allocated
    be<uint32_t> caption_button;
};
static_assert(sizeof(MenuScene14Object) == 16);

struct MenuScene15Object {
    SceneObject head;
    be<uint32_t> selection_record;
};
static_assert(sizeof(MenuScene15Object) == 12);

struct MenuScene14 {
    KEL_SCENE_CLASS_MEMBERS(16);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
    // Shared by both menus.
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data);
};

struct MenuScene15 {
    KEL_SCENE_CLASS_MEMBERS(12);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
    // Message 10 of both menus: frees the selection record once.
    static uint32_t ReleaseRecord(Guest& g, uint32_t object);
};

// The online manager's session-kind byte: 0 for a hosted session, 1 for a
// joined one.
void SetOnlineSessionKind(Guest& g, uint8_t kind);

}  // namespace title
