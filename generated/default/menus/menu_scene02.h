#pragma once
// The in-match pause menu, shown over the overlay while the match is paused.
// It resumes the match (only for the user who paused), opens the
// substitution scene for the pressing user's side (asking first when that
// side already has a lineup waiting), the auxiliary, further pause and online
// scenes, the achievements screen and the quit-match question. Going away it
// lets the overlay replay the panels still showing, unless it was told to
// hold because the match is being left.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

// Which question the message scene shows for the menu.
enum PauseMenuQuestion : int32_t {
    kPauseNoQuestion = -1,
    kPauseQuitQuestion = 0,
    kPauseLineupQuestion = 1,
};

struct MenuScene02Object {
    SceneObject head;
    uint8_t hold;  // 1: the teardown leaves the overlay and the pads alone
    uint8_t padding9[3];
    be<uint32_t> button_h;
    be<uint32_t> substitution_button;
    be<uint32_t> navigation_button;
    be<uint32_t> hint;
    uint8_t pressing_user;
    uint8_t pausing_user;  // 0xFF: anyone may resume
    uint8_t padding30[2];
    be<int32_t> pending_question;  // PauseMenuQuestion
};
static_assert(sizeof(MenuScene02Object) == 36);
static_assert(offsetof(MenuScene02Object, hold) == 8 && offsetof(MenuScene02Object, button_h) == 12 &&
              offsetof(MenuScene02Object, hint) == 24 && offsetof(MenuScene02Object, pressing_user) == 28 &&
              offsetof(MenuScene02Object, pending_question) == 32);

struct MenuScene02 {
    KEL_SCENE_CLASS_MEMBERS(36);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t init);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
    static uint32_t OnQuestionClosed(Guest& g, uint32_t object);
    static uint32_t OnClose(Guest& g, uint32_t object);
    static void SetHoldByte(Guest& g, uint32_t object, uint8_t hold);
};

// The side whose lineup `user` edits: 1 when the user is the active user and
// side A's control word is 1, or the second user and side B's is 1; else 0.
uint32_t PauseMenuSubstitutionSide(Guest& g, uint8_t user);

}  // namespace title
