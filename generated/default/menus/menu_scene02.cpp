/*
 * Runs the pause menu from opening to closing. OnInit marks the menu open, binds its child
 * elements and switches the user slots and UI worker to their paused state; OnClose undoes this
 * unless the hold byte is set. OnPress matches the pressed element's id and opens a scene, a
 * question or a system screen. A question's answer arrives later, when focus returns, so
 * pending_question and pressing_user carry the context from OnPress to OnQuestionClosed.
 */
#include "generated/default/menus/menu_scene02.h"

#include <cstring>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/menu_scene12.h"
#include "generated/default/menus/pause_menu_texts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/main_menu_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/users/user_manager.h"

namespace title {

namespace {

constexpr uint32_t kPauseOnlineBit = 2;  // of a user's state word
constexpr uint32_t kPauseSigninOnline = 2;
constexpr uint32_t kPauseSigninPanes = 1;
constexpr int32_t kSideStopsOff = 2;  // the side-stop option that takes substitutions away
constexpr int32_t kNoPreselectedRow = 99;
// These are the arguments RefreshUserSlotsFromUi gets: 2 when the menu opens outside an online
// match, 1 when it closes with a match still present.
constexpr uint32_t kSlotsWhilePaused = 2;
constexpr uint32_t kSlotsForTheMatch = 1;

GuestPtr<MenuScene02Object> Pause(uint32_t object) { return GuestPtr<MenuScene02Object>(object); }

uint32_t PauseText(PauseMenuText text) { return PauseMenuTextAddress(text); }

// The byte tells whether the menu itself has the focus. Presses that lead to another scene clear
// it, and OnQuestionClosed sets it again.
void SetPauseMenuFocus(uint8_t value) { GetSceneSideRecord()->pause_menu_focus = value; }

// A match against another console; a statistics-only session is not one.
bool InOnlineMatch(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    if (manager == 0) return false;
    const uint32_t state = OnlineManagerPtr(manager)->state;
    // The state is compared as signed, so zero and negative values count as no match.
    return int32_t(state) > 0 && state != kOnlineStatsOnly;
}

// The word a side's control pointer names is 1.
bool ControlWordIsOne(UiManager& manager, uint32_t side) {
    // What the manager holds is the address of the word, so it is checked for 0 before the load.
    const uint32_t word = SideControlPtr(manager, side);
    return word != 0 && Load32(word) == 1;
}

// Zero-filled init data from AllocTracked, 0 when there is none: the scene
// that needs it is then not opened.
uint32_t PauseInitData(Guest& g, uint32_t size) {
    // A caller that gets a block frees it itself once the call that opens the scene has returned.
    const uint32_t block = AllocTracked(g, size);
    if (block) std::memset(GuestToHost(block), 0, size);
    return block;
}

// The auxiliary scene's side flag for the pressing user.
uint8_t AuxSideFlag(Guest& g, uint8_t user) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return 0;
    // The active user is tested first and wins if both index words name the same user. The byte is
    // widened as unsigned, so user 255 does not match an index of -1.
    if (int32_t(user) == int32_t(ActiveUserIndex(*manager))) {
        if (!InOnlineMatch(g)) return ControlWordIsOne(*manager, 0) ? 1 : 0;
        // InOnlineMatch has just returned true, which it does only with an online manager present,
        // so the manager is used here without another test.
        const uint32_t session = OnlineManagerPtr(GetOnlineManager(g))->session;
        if (session == 0) return 0;
        GuestPtr<SessionMember> member(
            CallGuest<uint32_t>(g, GuestAddressOf<&SessionFindHostMember>(), session));
        // In an online match the flag depends on the host: 1 when the host member is found and is
        // not local, 0 when it is local or not found.
        return member && member->local == 0 ? 1 : 0;
    }
    // The second user is judged by side 1's control word, also in an online match; anyone who is
    // neither user gets 0.
    if (int32_t(user) == int32_t(SecondUserIndex(*manager))) return ControlWordIsOne(*manager, 1) ? 1 : 0;
    return 0;
}

// Opens the substitution scene for the pressing user on the given side. Without memory for the
// init record nothing opens and no error is reported.
void OpenSubstitutionScene(Guest& g, GuestPtr<MenuScene02Object> pause, uint32_t side) {
    const uint32_t record = PauseInitData(g, sizeof(SubstitutionInit));
    if (record == 0) return;
    GuestPtr<SubstitutionInit> init(record);
    init->preselected = 0;
    init->row = kNoPreselectedRow;
    init->side = side;
    init->user = pause->pressing_user;
    OpenSceneAndNavigateAt(g, pause->head.element, PauseText(PauseMenuText::kSubstitutionSceneFile),
                           SceneHandleWord(g, SceneHandleName::kSubstitution), record, 0,
                           pause->pressing_user);
    FreeTracked(g, record);
}

// The message scene with the localized text of `key`, copied (never used as
// a format). True when it was opened.
bool OpenQuestion(Guest& g, uint32_t element, PauseMenuText key, uint32_t kind, uint32_t user) {
    // The result matters to the callers: they set pending_question only on true, so the menu does
    // not wait for the answer to a question that was never shown.
    const uint32_t record = PauseInitData(g, sizeof(MessageSceneRecord));
    if (record == 0) return false;
    CopyLocalizedText(record, kMessageTextChars, LookupLocalizedString(g, GetUiManager(g), PauseText(key)));
    GuestPtr<MessageSceneRecord>(record)->kind = kind;
    OpenSceneAndNavigate(g, element, SceneText::kMessageSceneFile,
                         SceneHandleWord(g, SceneHandleName::kMessage), record, 0, user);
    FreeTracked(g, record);
    return true;
}

// A notice over the menu, which stays shown; its record lives on the stack.
void ShowOnlineRequired(Guest& g, uint32_t element) {
    StackBuffer local(g, sizeof(MessageSceneRecord));
    const uint32_t record = local.address();
    std::memset(GuestToHost(record), 0, sizeof(MessageSceneRecord));
    CopyLocalizedText(
        record, kMessageTextChars,
        LookupLocalizedString(g, GetUiManager(g), PauseText(PauseMenuText::kOnlineRequiredKey)));
    GuestPtr<MessageSceneRecord>(record)->kind = kMessageResourceReturn;
    OpenSceneAndNavigate(g, element, SceneText::kMessageSceneFile,
                         SceneHandleWord(g, SceneHandleName::kMessage), record, 1, kAnyUser);
}

void OpenOnlineScene(Guest& g, uint32_t element) {
    // The scene gets a single zero byte as its init data.
    const uint32_t record = PauseInitData(g, 1);
    if (record == 0) return;
    OpenSceneAndNavigateAt(g, element, MainMenuTextAddress(MainMenuText::kOnlineSceneFile),
                           SceneHandleWord(g, SceneHandleName::kOnline), record, 0, kAnyUser);
    FreeTracked(g, record);
}

// Opens the online scene only when both the user's state bit and the sign-in state say online.
// Without the bit, a locally signed-in user gets the notice and anyone else the sign-in screen;
// with the bit but another sign-in state, the notice appears.
void PressOnline(Guest& g, GuestPtr<MenuScene02Object> pause) {
    const uint8_t user = pause->pressing_user;
    const uint32_t signin = xapi::UserGetSigninState(g, user);
    if ((GetUserState(g, user) & kPauseOnlineBit) == 0) {
        if (signin != xapi::kSignedInLocally)
            ShowSigninUI(g, kPauseSigninOnline, kPauseSigninPanes);
        else
            ShowOnlineRequired(g, pause->head.element);
        return;
    }
    if (signin != xapi::kSignedInOnline) {
        ShowOnlineRequired(g, pause->head.element);
        return;
    }
    // The hint and the focus byte change only on this path, because the notice and the sign-in
    // screen leave the menu in place beneath them.
    xui::UiSendShowMessage(g, pause->hint, 0);
    SetPauseMenuFocus(0);
    OpenOnlineScene(g, pause->head.element);
}

void PressSubstitutions(Guest& g, GuestPtr<MenuScene02Object> pause) {
    const uint32_t side = PauseMenuSubstitutionSide(g, pause->pressing_user);
    GuestPtr<UiManager> manager = GetUiManager(g);
    // A lineup already waiting for this side has to be settled first, so the question is asked
    // instead and OnQuestionClosed opens the scene. With no manager there is nothing to ask about.
    if (!manager || SidePendingTeamRecord(*manager, side) == 0u) {
        OpenSubstitutionScene(g, pause, side);
        return;
    }
    if (OpenQuestion(g, pause->head.element, PauseMenuText::kPendingLineupKey, kMessageTwoButtons,
                     pause->pressing_user))
        pause->pending_question = kPauseLineupQuestion;
}

void PressAux(Guest& g, GuestPtr<MenuScene02Object> pause) {
    const uint32_t record = PauseInitData(g, 1);
    if (record == 0) return;
    // The one-byte block carries just this flag into the scene.
    Store8(record, AuxSideFlag(g, pause->pressing_user));
    OpenSceneAndNavigateAt(g, pause->head.element, PauseText(PauseMenuText::kAuxSceneFile),
                           SceneHandleWord(g, SceneHandleName::kAux), record, 0, pause->pressing_user);
    FreeTracked(g, record);
}

// Drops the lineup waiting for `side`: gameplay no longer sees a change.
void DiscardPendingLineup(Guest& g, uint32_t side) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return;
    // The record's inner list goes before the record itself. Clearing the manager's pointer
    // afterwards keeps the freed record from being found and freed again.
    if (GuestPtr<RosterTeam> pending{SidePendingTeamRecord(*manager, side)}) {
        FreeRecordList10(g, pending);
        FreeTracked(g, pending.address());
    }
    SidePendingTeamRecord(*manager, side) = 0;
    Store8(TitleAppChangedByte(side), 0);
}

}  // namespace

// Gives 1 only when the user's own control word is 1: side 0's word for the active user, side 1's
// for the second user. Everyone else, and a missing manager, gives 0, so 0 does not prove that the
// user belongs to a side.
uint32_t PauseMenuSubstitutionSide(Guest& g, uint8_t user) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return 0;
    if (int32_t(user) == int32_t(ActiveUserIndex(*manager)) && ControlWordIsOne(*manager, 0)) return 1;
    if (int32_t(user) == int32_t(SecondUserIndex(*manager)) && ControlWordIsOne(*manager, 1)) return 1;
    return 0;
}

uint32_t MenuScene02::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgDestroy:
            return OnClose(g, object);
        case xui::kMsgFocusReturned:
            return OnQuestionClosed(g, object);
        case xui::kMsgNotify:
            // Notifications other than a press are ignored. For a press, word 1 is the source
            // element and word 3 the address of the user record.
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgInit:
            return OnInit(g, object, MessageWord(message, 0));
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, MessageData(message), HandledWord(message));
        case xui::kMsgTransitionEnd:
            // The element flag is set only for a transition end whose first word is 2; other ends
            // pass without effect.
            if (MessageWord(message, 0) == 2) xui::UiSetElementFlag(Pause(object)->head.element, 1);
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene02::ProcessMessage);

uint32_t MenuScene02::OnInit(Guest& g, uint32_t object, uint32_t init) {
    GuestPtr<MenuScene02Object> pause = Pause(object);
    // The assertion only reports: the code below still copes with a missing record.
    AssertMsgValue(g, init, PauseText(PauseMenuText::kNoInitData));
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager) PauseMenuOpen(*manager) = 1;
    // Without a record nobody is known to have paused: anyone may resume.
    pause->pausing_user = init != 0 ? Load8(init) : kAnyUser;

    const std::pair<uint32_t, uint32_t> children[] = {
        {pause.At(&MenuScene02Object::button_h).address(), MainMenuTextAddress(MainMenuText::kButtonH)},
        {pause.At(&MenuScene02Object::substitution_button).address(), PauseText(PauseMenuText::kButtonS)},
        {pause.At(&MenuScene02Object::navigation_button).address(), PauseText(PauseMenuText::kButtonN)},
        {pause.At(&MenuScene02Object::hint).address(), PauseText(PauseMenuText::kHintId)},
    };
    // Fills the four element fields from their ids. This has to run before the substitution button
    // is used further down and before OnPress touches the hint.
    BindChildrenAt(g, pause->head.element, children);

    const bool online = InOnlineMatch(g);
    // In an online match the user slots stay as they are, since the match is shared with another
    // console.
    if (!online) CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, kSlotsWhilePaused);
    // Paired with LowerUiWorkerRunBytes in OnClose, which is skipped while the hold byte is set.
    RaiseUiWorkerRunBytes(g);
    pause->pending_question = kPauseNoQuestion;
    pause->pressing_user = 0;
    SetPauseMenuFocus(1);
    // Substitutions are unavailable when the side-stop option is 2 and in every online match; the
    // button is then sent both messages that take it out of use.
    if (int32_t(Load32(kOptionWord)) == kSideStopsOff || online) {
        UiSendQuery2003(g, pause->substitution_button, 0);
        UiGetChildMessage2055(g, pause->substitution_button, 1);
    }
    // Stays 0 while the menu is open; OnClose sets it back to 1.
    GetSceneSideRecord()->continue_flag = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene02::OnInit);

// Compares the element's id with the known buttons one after another. Storing 1 in `handled` keeps
// the button's own navigation from running, so a branch that relies on that navigation leaves the
// word alone.
uint32_t MenuScene02::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                              uint32_t handled) {
    GuestPtr<MenuScene02Object> pause = Pause(object);
    // Kept in the object because OnQuestionClosed needs the same user later. A press without a
    // user record counts as user 0.
    pause->pressing_user = user_record ? Load8(user_record) : 0;
    const uint32_t id = ElementIdOf(g, source);
    // An element with no id, or one whose first character is 0, matches no button, so the press is
    // dropped before the hint changes.
    if (id == 0 || Load16(id) == 0) return 0;
    // The hint is shown first for every known id; the branches that leave the menu hide it again.
    xui::UiSendShowMessage(g, pause->hint, 1);
    auto is = [&](PauseMenuText text) { return IdIs(id, PauseText(text)); };
    const uint32_t element = pause->head.element;

    if (is(PauseMenuText::kButtonQ)) {
        SetPauseMenuFocus(0);
        Store32(handled, 1);
        if (OpenQuestion(g, element, PauseMenuText::kQuitMatchKey, kMessageContinue, kAnyUser))
            pause->pending_question = kPauseQuitQuestion;
    } else if (IdIs(id, MainMenuTextAddress(MainMenuText::kButtonH))) {
        // This button opens nothing here; the press is only marked as handled.
        Store32(handled, 1);
    } else if (is(PauseMenuText::kButtonS)) {
        SetPauseMenuFocus(0);
        Store32(handled, 1);
        PressSubstitutions(g, pause);
    } else if (is(PauseMenuText::kButtonA)) {
        SetPauseMenuFocus(0);
        Store32(handled, 1);
        PressAux(g, pause);
    } else if (is(PauseMenuText::kButtonO)) {
        PressOnline(g, pause);
        Store32(handled, 1);
    } else if (is(PauseMenuText::kButtonN)) {
        // Left unhandled: the button's own navigation runs.
        xui::UiSendShowMessage(g, pause->hint, 0);
        SetPauseMenuFocus(0);
    } else if (is(PauseMenuText::kButtonP)) {
        xui::UiSendShowMessage(g, pause->hint, 0);
        SetPauseMenuFocus(0);
        Store32(handled, 1);
        // The scene is opened with address 0 for its init data, so no record has to be allocated
        // or freed.
        OpenSceneAndNavigateAt(g, element, PauseText(PauseMenuText::kPauseExtraSceneFile),
                               SceneHandleWord(g, SceneHandleName::kPauseExtra), 0, 0, kAnyUser);
    } else if (is(PauseMenuText::kButtonV)) {
        SetPauseMenuFocus(0);
        // The achievements screen belongs to the system and is opened for the user who pressed.
        xapi::XamShowAchievementsUI(pause->pressing_user, 0);
        Store32(handled, 1);
    } else if (is(PauseMenuText::kButtonR)) {
        // Only the user who paused resumes; the button's own navigation does it.
        if (pause->pausing_user == pause->pressing_user || pause->pausing_user == kAnyUser)
            xui::UiSetFocus(g, element, kAnyUser);
        else
            Store32(handled, 1);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene02::OnPress);

// Runs whenever focus comes back to the menu, so it first restores the focus byte and only then
// looks at which question, if any, was waiting.
uint32_t MenuScene02::OnQuestionClosed(Guest& g, uint32_t object) {
    GuestPtr<MenuScene02Object> pause = Pause(object);
    SetPauseMenuFocus(1);
    const int32_t question = pause->pending_question;
    // The flag is read and cleared even when no question is waiting, so an old answer cannot be
    // taken for the reply to a later question.
    const bool first_button = TestAndClearFrontEndFlag(g) != 0;
    if (question == kPauseQuitQuestion) {
        // A confirmed quit sets the hold byte, so closing the menu does not resume the match.
        if (first_button) pause->hold = 1;
        return 0;
    }
    if (question != kPauseLineupQuestion) return 0;
    // The side the question was asked for, whoever holds the active user's place.
    const uint32_t side = PauseMenuSubstitutionSide(g, pause->pressing_user);
    // Both answers lead to the substitution scene; the first button drops the waiting lineup
    // beforehand, the other keeps it. The discard must come first so that the scene no longer
    // finds the old record.
    if (first_button) DiscardPendingLineup(g, side);
    OpenSubstitutionScene(g, pause, side);
    pause->pending_question = kPauseNoQuestion;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene02::OnQuestionClosed);

// Clears the open mark and the focus byte in any case, while the steps that bring the match back
// depend on the hold byte.
uint32_t MenuScene02::OnClose(Guest& g, uint32_t object) {
    GuestPtr<MenuScene02Object> pause = Pause(object);
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager) PauseMenuOpen(*manager) = 0;
    SetPauseMenuFocus(0);
    if (pause->hold == 0) {
        StackBuffer out(g, 4);
        // Zeroed first so that the value tested after the look-up cannot be leftover stack
        // contents.
        Store32(out.address(), 0);
        const uint32_t overlay = OverlaySceneHandle();
        // The HUD animations are played only if an overlay handle exists, the look-up returns a
        // non-negative result and the object it yields is not 0.
        if (overlay != 0 && int32_t(xui::UiLookupObject(overlay, out.address())) >= 0) {
            if (const uint32_t hud = Load32(out.address())) CallEntryOf<&HudScenePlayStateAnimations>(g, hud);
        }
        LowerUiWorkerRunBytes(g);
        // A pause torn down after its match was left (the front end loaded
        // behind it) has no match to hand the pads back to: the front end's
        // mode stays.
        if (TheTitleApp()->match != 0u)
            CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, kSlotsForTheMatch);
    }
    // Set even when the hold byte skipped the steps above.
    GetSceneSideRecord()->continue_flag = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene02::OnClose);

// Lets a caller decide before closing whether OnClose resumes the match: any non-zero value skips
// the HUD animations, the worker bytes and the user slots. It has no effect until then.
void MenuScene02::SetHoldByte(Guest&, uint32_t object, uint8_t hold) { Pause(object)->hold = hold; }
TITLE_FUNCTION_SYNTHETIC(MenuScene02::SetHoldByte);

KEL_SCENE_CLASS_BODY(MenuScene02, scenes_data::SceneVtable(0))

}  // namespace title
