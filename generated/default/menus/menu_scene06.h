#pragma once
// The two-side team selection: a grid of team items on which side A and side
// B each choose one. Offline two local players share the screen (side A the
// first player's, side B the second's); online one side is the local user's
// and the other follows the peer, the two scenes exchanging their current
// items over the transport's peer channel and watching the session's members.
// The chosen teams end in the front-end manager's two side records.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

constexpr uint32_t kSelectionChildCount = 30;
constexpr uint32_t kSelectionCodeChars = 4;  // three characters and the terminator

// Children by their place in the look-up list.
enum SelectionChild : uint32_t {
    kCodeLabelA = 0,
    kCodeLabelB = 1,
    kModePanel = 2,
    kWaitIndicator = 3,
    kPromptText = 4,
    kCurrentB = 5,
    kCurrentA = 6,
    kFocusGroup = 7,
    kStatusText = 8,
    kStatusPanel = 9,
    kNamePanelA = 10,
    kNamePanelB = 13,
    kConfirmMarkA = 16,
    kConfirmMarkB = 17,
    kTakeHint = 18,
    kFixedItemA = 19,
    kFixedItemB = 20,
    kAltListA = 21,
    kAltListB = 22,
    kPeerPanel = 27,
    kMemberLabelA = 28,
    kMemberLabelB = 29,
};

struct MenuScene06Object {
    SceneObject head;
    be<uint32_t> children[kSelectionChildCount];
    uint8_t extra_a;
    uint8_t extra_b;
    be<uint16_t> code_a[kSelectionCodeChars];
    be<uint16_t> code_b[kSelectionCodeChars];
    uint8_t online;
    uint8_t side_flag;  // online: non-zero when the local user drives side A
    uint8_t alt_layout;
    uint8_t ready_prompt_shown;
    uint8_t browse_a;
    uint8_t browse_b;
    uint8_t pressing_user;
    uint8_t confirmed_a;
    uint8_t confirmed_b;
    uint8_t second_joined;
    uint8_t wait_shown;
    uint8_t session_busy_shown;
    uint8_t take_flag0;
    uint8_t take_flag1;
    uint8_t back_pending;
    uint8_t clash_enabled;
    uint8_t peer_changed;
    uint8_t callbacks_registered;
    uint8_t clash_pending;
    uint8_t clash_user;
    uint8_t padding166[2];
    be<uint32_t> clash_element;
    uint8_t user_index;
    uint8_t padding173[3];
    be<uint32_t> remote_current;
    be<uint32_t> local_confirm_hint;
    uint8_t reserved[128];
    uint8_t active_flag;
    uint8_t padding313[3];
};
static_assert(sizeof(MenuScene06Object) == 316);
static_assert(offsetof(MenuScene06Object, children) == 8 && offsetof(MenuScene06Object, extra_a) == 128 &&
              offsetof(MenuScene06Object, code_a) == 130 && offsetof(MenuScene06Object, code_b) == 138 &&
              offsetof(MenuScene06Object, online) == 146 && offsetof(MenuScene06Object, take_flag0) == 158 &&
              offsetof(MenuScene06Object, clash_user) == 165 &&
              offsetof(MenuScene06Object, clash_element) == 168 &&
              offsetof(MenuScene06Object, user_index) == 172 &&
              offsetof(MenuScene06Object, remote_current) == 176 &&
              offsetof(MenuScene06Object, local_confirm_hint) == 180 &&
              offsetof(MenuScene06Object, active_flag) == 312);

// Message 19's four bytes (the same record the online menus fill).
struct SelectionInit {
    uint8_t online;
    uint8_t side_flag;
    uint8_t user;
    uint8_t alt_layout;
};
static_assert(sizeof(SelectionInit) == 4);

struct MenuScene06 {
    KEL_SCENE_CLASS_MEMBERS(316);
    // Message handlers.
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnRefreshFocus(Guest& g, uint32_t object, uint32_t value, uint32_t handled);
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnItemFocus(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnNotifyPress(Guest& g, uint32_t object, uint32_t pressed, uint32_t user_record,
                                  uint32_t handled);
    static uint32_t OnRelease(Guest& g, uint32_t object, uint32_t message);
    static uint32_t OnUpdate(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnKey(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t handled);

    // Item helpers. `who` is online 0 (side A) or 1 (side B), offline a
    // controller index; 100 labels an item that nobody holds.
    static uint32_t GetItemNameId(Guest& g, uint32_t object, uint32_t element);
    static void ShowItemCode(Guest& g, uint32_t object, uint32_t element, uint32_t who);
    static void SetItemOwnerLabel(Guest& g, uint32_t object, uint32_t element, uint32_t who);
    static void UpdateItemState(Guest& g, uint32_t object, uint32_t element, uint32_t who);
    static void RefreshSideMark(Guest& g, uint32_t object, uint32_t confirmed, uint32_t side_a);
    static void SetClash(Guest& g, uint32_t object, uint32_t pending, uint32_t user, uint32_t element);

    // Per-frame update and peers.
    static void ApplyPeerSelection(Guest& g, uint32_t object, uint32_t name_id);
    static void AdvanceWhenReady(Guest& g, uint32_t object);
    static void JoinSecondPlayer(Guest& g, uint32_t object, uint32_t user);

    // Callbacks of the application's four lists (value1, value2, scene) and
    // the front-end key hook (keystroke, value).
    static void OnMemberState(Guest& g, uint32_t code, uint32_t value, uint32_t scene);
    static void OnMemberChange(Guest& g, uint32_t member, uint32_t value, uint32_t scene);
    static void OnMemberLeave(Guest& g, uint32_t member, uint32_t value, uint32_t scene);
    static void OnConfirmState(Guest& g, uint32_t member, uint32_t confirmed, uint32_t scene);
    static void OnStartKey(Guest& g, uint32_t keystroke, uint32_t value);
};

// The live selection scene, 0 when none.
uint32_t SelectionSceneInstance();
// MenuScene06::SetClash on the live instance, when there is one.
void SetSelectionClash(Guest& g, uint32_t pending, uint32_t user, uint32_t element);
// Asks the element in `element_ref` for its back target and navigates there
// with `code`; 1 when it has none, else the navigation's result.
uint32_t SceneNavigateBack(Guest& g, uint32_t element_ref, uint32_t code);

}  // namespace title
