#pragma once
// The main menu. Its buttons open the team selection, the online scenes, the
// extras, the achievements screen and the quit question. A button that needs
// a signed-in (or online) player opens the sign-in screen first and keeps its
// action pending; the every-frame message carries the action out once the
// system screen has opened and closed again. The storage-device choice that
// comes before the save-backed modes waits the same way.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

// Which button's action waits for a system screen.
enum MainMenuPending : uint32_t {
    kPendingOnlineHub = 0,
    kPendingSelectionAlternative = 1,  // button B
    kPendingSelection = 2,             // button A
    kPendingOnline = 3,
    kPendingAchievements = 4,
};

// What closing the awaited screen resumes.
enum MainMenuStage : uint32_t {
    kStageAfterSignin = 0,
    kStageAfterDeviceChoice = 1,
};

struct MenuScene03Object {
    SceneObject head;
    be<uint32_t> child_h;
    be<uint32_t> child_b;
    be<uint32_t> child_i;
    uint8_t awaiting_screen_open;
    uint8_t awaiting_screen_close;
    uint8_t pad22[2];
    be<uint32_t> pending_stage;  // MainMenuStage
    be<uint32_t> pending_kind;   // MainMenuPending
    uint8_t pressing_user;
    uint8_t input_blocked;  // the menu is being left: presses are swallowed
    uint8_t pad34[2];
};
static_assert(sizeof(MenuScene03Object) == 36);

struct MenuScene03 {
    KEL_SCENE_CLASS_MEMBERS(36);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
    static uint32_t ResumePendingAction(Guest& g, uint32_t object);
    static uint32_t CheckQuitConfirmation(Guest& g, uint32_t object, uint32_t handled);
    static uint32_t OnTransition(Guest& g, uint32_t object, uint32_t data);
};

}  // namespace title
