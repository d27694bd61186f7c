// The selection's pad keys (online, two players, and the clash moves) and
// the end of its transitions, which register and remove its callbacks.

#include <cstring>

#include "generated/default/app/entry_call.h"
#include "generated/default/app/front_end_texts.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/menu_scene05.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/selection_press_steps.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"

namespace title {

namespace sel = selection;

namespace {

// These values are compared with the first word of the key data that OnKey receives.
constexpr uint32_t kKeyA = 0x5800;
constexpr uint32_t kKeyB = 0x5801;
constexpr uint32_t kKeyX = 0x5802;
constexpr uint32_t kKeyY = 0x5803;
constexpr uint32_t kKeyRightShoulder = 0x5804;
constexpr uint32_t kKeyLeftShoulder = 0x5805;
constexpr uint32_t kKeyStart = 0x5814;
constexpr uint32_t kKeyBack = 0x5815;
constexpr uint32_t kOnlineSeventhOperation = kStartMatchSlot;


// Gives a null session when there is no online manager, so callers need only test the session.
SessionBasePtr KeySession(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return SessionBasePtr(manager ? uint32_t(OnlineManagerPtr(manager)->session) : 0u);
}

// With side_flag set the peer is the session's host; otherwise it is the member at index 1. The
// result is 0 without a session.
uint32_t PeerMember(Guest& g, GuestPtr<MenuScene06Object> s, SessionBasePtr session) {
    if (!session) return 0;
    return s->side_flag != 0 ? SessionFindHostMember(g, session) : SessionGetMember(g, session, 1);
}

// The value is dropped silently when there is no session or no peer. OnlineKey sends 1 for a
// confirm and 0 to take one back.
void SendToPeer(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t value) {
    const SessionBasePtr session = KeySession(g);
    GuestPtr<SessionMember> peer(PeerMember(g, s, session));
    if (session && peer) SessionSendMemberValue(g, session, peer->xuid, value);
}

// A session holding only one member gives false, which keeps confirms from being sent when nobody
// else is there.
bool SeveralMembers(Guest& g) {
    const SessionBasePtr session = KeySession(g);
    return session && SessionCountMembers(g, session) > 1;
}

void ReadyPromptSend(Guest& g, GuestPtr<MenuScene06Object> s) {
    if (s->ready_prompt_shown != 0 && s->side_flag != 0 && SeveralMembers(g)) SendToPeer(g, s, 1);
}

void ShowGamerCards(Guest& g, GuestPtr<MenuScene06Object> s) {
    const SessionBasePtr session = KeySession(g);
    if (!session) return;
    // The cards open on behalf of the first player's user index.
    const uint32_t viewer = uint32_t(sel::FirstPlayer(g));
    const uint32_t flagged = SessionFindHostMember(g, session);
    if (s->side_flag != 0) {
        for (int32_t i = 0; i < SessionCountMembers(g, session); ++i) {
            GuestPtr<SessionMember> member(SessionGetMember(g, session, i));
            if (member && member.address() != flagged) xapi::XamShowGamerCardUIForXUID(viewer, member->xuid);
        }
    } else if (GuestPtr<SessionMember> member{flagged}) {
        xapi::XamShowGamerCardUIForXUID(viewer, member->xuid);
    }
}

// The base front end made again after the player left a session from the
// options scene.
void RestoreBaseScene(Guest& g, GuestPtr<MenuScene06Object> s) {
    const uint32_t word = SceneHandleWord(g, SceneHandleName::kBase);
    // Without a handle word the scene cannot be reopened, but the callbacks below are still
    // removed. The open call comes before the layer call, which reads the scene handle from the
    // same word.
    if (word != 0) {
        BuildResourcePathAndOpen(g, SceneTextAddress(SceneText::kBaseSceneFile), word, 0);
        CallEntryOf<&ResetUiLayer>(g, 0u);
        // The skin registration of the base scene: it goes into front-end layer 0 for every user.
        ShowSceneInLayer(g, Load32(word), 0, kAnyUser);
    }
    // Clearing the flag keeps OnTransitionEnd from removing the same callbacks a second time when
    // this scene goes away.
    if (s->callbacks_registered == 1) {
        RemoveSelectionSceneAppCallbacksOf(g, s.address());
        RemoveFrontEndCallback(g, GuestAddressOf<&MenuScene06::OnStartKey>());
        s->callbacks_registered = 0;
    }
}

void OnlineKey(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t key, uint32_t handled) {
    const uint32_t local = sel::LocalSide(s);
    // This is a reference into the scene, so clearing `take` below clears the stored flag.
    uint8_t& take = s->side_flag != 0 ? s->take_flag1 : s->take_flag0;
    // The key is used up only if the peer panel answers the message with a non-zero value;
    // otherwise no later branch matches it and it stays unhandled.
    if (key == kKeyLeftShoulder && UiSendMessage17(g, sel::Child(s, kPeerPanel)) != 0) {
        Store32(handled, 1);
        ShowGamerCards(g, s);
        return;
    }
    if (key == kKeyRightShoulder && take != 0) {
        // An already confirmed side skips the record, the lock and the send, but the key still
        // counts as handled and may still send the ready value.
        if (sel::Confirmed(s, local) == 0) {
            sel::SetSideRecordFromCode(g, local, sel::CodeOf(s, local));
            // The right shoulder locks the team as well as choosing it, which is what
            // UpdateItemState looks for when the other side focuses the same item. Clearing the
            // flag and hint means another press does nothing until the flag is set again.
            sel::SetLocked(g, local, 1);
            take = 0;
            sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
            if (SeveralMembers(g) && s->peer_changed != 0) SendToPeer(g, s, 1);
        }
        ReadyPromptSend(g, s);
        Store32(handled, 1);
        return;
    }
    // Same path as the right shoulder, but it needs no take flag and sets no lock.
    if (key == kKeyA || key == kKeyStart) {
        if (sel::Confirmed(s, local) == 0) {
            sel::SetSideRecordFromCode(g, local, sel::CodeOf(s, local));
            if (SeveralMembers(g) && s->peer_changed != 0) SendToPeer(g, s, 1);
        }
        ReadyPromptSend(g, s);
        Store32(handled, 1);
        return;
    }
    if (key == kKeyB || key == kKeyBack) {
        // The lock is dropped on both paths. A confirmed side then only takes its confirm back and
        // stays in the scene; an unconfirmed one goes on to leave.
        sel::SetLocked(g, local, 0);
        if (sel::Confirmed(s, local) != 0) {
            SendToPeer(g, s, 0);
        } else {
            const uint32_t manager = GetOnlineManager(g);
            // A missing manager reads as state 0 and navigates back. States 1 to 3 quit the
            // session instead, and a state of 4 or more does neither, though the key is still
            // marked handled.
            const uint32_t state = manager ? uint32_t(OnlineManagerPtr(manager)->state) : 0u;
            if (state == 0) {
                CallEntryOf<&SceneNavigateBack>(g, s.At(&SceneObject::element).address(), 0xFDu);
            } else if (state <= 3) {
                CallVirtual(g, manager, kQuitSessionSlot);
                GuestPtr<UiManager> m = GetUiManager(g);
                // The flag is read after the quit call and cleared once the base scene is
                // restored, so the restore runs once for each time the flag is set.
                if (m && OptionsSceneFlag(*m) != 0) {
                    RestoreBaseScene(g, s);
                    OptionsSceneFlag(*m) = 0;
                }
            }
        }
        Store32(handled, 1);
    }
}

// Turns the side's stored code into its team record. With `lock` it also clears the other side's
// take flag: locking side 0 clears take_flag1. The callers set the confirmed bytes and play the
// marks.
void ConfirmSideFromKey(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t side, bool lock) {
    sel::SetSideRecordFromCode(g, side, sel::CodeOf(s, side));
    if (lock) {
        sel::SetLocked(g, side, 1);
        (side == 0 ? s->take_flag1 : s->take_flag0) = 0;
        sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
    }
}

// Returns true when the key was fully served (the handler returns).
bool TwoPlayerKey(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t key, uint32_t user, uint32_t handled) {
    // The tests below are separate ifs, not a chain, so one press can pass through several blocks,
    // each seeing the state the earlier ones left. Their order therefore matters.
    const uint32_t object = s.address();
    const int32_t first = sel::FirstPlayer(g), second = sel::SecondPlayer(g);
    const bool from_first = int32_t(user) == first, from_second = int32_t(user) == second;
    const bool shoulder = key == kKeyRightShoulder;

    // This looks at the state before the press. Placed after the confirms, the same A press that
    // completed the second confirm would also advance the scene.
    if (s->confirmed_a != 0 && s->confirmed_b != 0 && key == kKeyA && from_first) {
        sel::AdvanceToMatchOptions(g, s, handled);
        return true;
    }
    // With the second side joined, the first player chooses for side B too. Both confirmed bytes
    // are set, which also stops the next block from confirming side A on the same press.
    if (((key == kKeyA && from_first) || (shoulder && from_first && s->take_flag1 != 0)) &&
        s->second_joined != 0 && s->confirmed_a == 0 && s->confirmed_b == 0) {
        ConfirmSideFromKey(g, s, 1, shoulder);
        MenuScene06::RefreshSideMark(g, object, 1, 0);
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkConfirmAnimation);
        s->confirmed_a = 1;
        s->confirmed_b = 1;
        Store32(handled, 1);
    }
    if (((key == kKeyA && from_first) || (shoulder && from_first && s->take_flag0 != 0)) &&
        s->confirmed_a == 0) {
        ConfirmSideFromKey(g, s, 0, shoulder);
        MenuScene06::RefreshSideMark(g, object, 1, 1);
        s->confirmed_a = 1;
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkA), SelectionText::kMarkConfirmAnimation);
        // If the other user is parked on a contested item, confirming side A brings up the wait
        // indicator, and with it the X key's way into joined mode. Without a clash it is hidden.
        s->wait_shown = s->clash_pending != 0 ? 1 : 0;
        sel::ShowElement(g, sel::Child(s, kWaitIndicator), s->wait_shown);
        Store32(handled, 1);
    }
    // Joined mode is left out here because its B key is served further down, where both sides are
    // released together.
    if (key == kKeyB && from_first && s->confirmed_a != 0 && s->second_joined == 0) {
        sel::SetLocked(g, 0, 0);
        MenuScene06::RefreshSideMark(g, object, 0, 1);
        s->confirmed_a = 0;
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkA), SelectionText::kMarkReleaseAnimation);
        Store32(handled, 1);
        sel::Prompt(g, s, SelectionText::kReleaseKey);
        s->wait_shown = 0;
        sel::ShowElement(g, sel::Child(s, kWaitIndicator), 0);
    }
    // The second player confirms side B, testing take_flag1 for the shoulder key, and the wait
    // indicator goes away since side B is now decided.
    if (((key == kKeyA && from_second) || (shoulder && from_second && s->take_flag1 != 0)) &&
        s->confirmed_b == 0) {
        ConfirmSideFromKey(g, s, 1, shoulder);
        s->confirmed_b = 1;
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkConfirmAnimation);
        MenuScene06::RefreshSideMark(g, object, 1, 0);
        Store32(handled, 1);
        s->wait_shown = 0;
        sel::ShowElement(g, sel::Child(s, kWaitIndicator), 0);
    }
    // This runs before the joined mode's B test below, so a second player's B has already cleared
    // confirmed_b when that test is made.
    if (key == kKeyB && from_second && s->confirmed_b != 0) {
        sel::SetLocked(g, 1, 0);
        s->confirmed_b = 0;
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
        Store32(handled, 1);
        MenuScene06::RefreshSideMark(g, object, 0, 0);
        sel::Prompt(g, s, SelectionText::kReleaseKey);
        s->wait_shown = 0;
        sel::ShowElement(g, sel::Child(s, kWaitIndicator), 0);
    }
    // Tested after every confirm and release, so the ready prompt appears on the press that
    // completes the pair, and the next A from the first player advances.
    if (s->confirmed_a != 0 && s->confirmed_b != 0) {
        sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        sel::Prompt(g, s, SelectionText::kReadyKey);
    }
    if (key == kKeyB && s->second_joined != 0) {
        // The first B undoes the double confirm and stays in joined mode, unlocking side B alone.
        // A B with either side unconfirmed leaves the mode. From 1 and 1, two presses by the first
        // player therefore release and then leave.
        if (s->confirmed_a != 0 && s->confirmed_b != 0) {
            s->confirmed_a = 0;
            s->confirmed_b = 0;
            sel::SetLocked(g, 1, 0);
            MenuScene06::RefreshSideMark(g, object, 0, 0);
            sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
            Store32(handled, 1);
            sel::Prompt(g, s, SelectionText::kChooseKey);
        } else {
            sel::ShowElement(g, sel::Child(s, kModePanel), 0);
            uint32_t item_a = 0, item_b = 0;
            // The reset fills in the two items that the focus step then uses, so it has to run
            // before it.
            sel::ResetTwoPlayers(g, s, handled, &item_a, &item_b);
            MenuScene06::RefreshSideMark(g, object, 0, 0);
            sel::FocusSecondPlayerOrClash(g, item_a, item_b);
            s->second_joined = 0;
            sel::Prompt(g, s, SelectionText::kReleaseKey);
        }
    }
    if (key == kKeyY) {
        // Both sides' codes are written into their records before the auxiliary scene opens, even
        // for sides that have not confirmed. Returning true ends the press here, so no clash move
        // follows.
        sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
        sel::SetSideRecordFromCode(g, 1, sel::CodeOf(s, 1));
        Store32(handled, 1);
        sel::OpenAuxScene(g, s, sel::AuxValueTwoPlayers(g, s, user), kAnyUser);
        return true;
    }
    if (key == kKeyX) {
        // OnKey comes here whenever browse_a is clear, without testing `online`, so the X key has
        // to separate the two cases itself.
        if (s->online != 0) {
            if (const uint32_t manager = GetOnlineManager(g))
                CallVirtual(g, manager, kOnlineSeventhOperation);
        } else if (s->wait_shown != 0) {
            sel::EnterSecondJoined(g, s);
            StackBuffer text(g, 2 * (sel::kLabelChars + 1));
            FormatText(g, text.address(), int32_t(sel::kLabelChars),
                       sel::Text(SelectionText::kSecondLabelFormat));
            // The label and stored code of side B are replaced by fixed texts, so side B's code is
            // no longer that of a grid item until ShowItemCode stores one again.
            xui::UiSetText(sel::Child(s, kCodeLabelB), text.address());
            FormatText(g, sel::CodeOf(s, 1), int32_t(kSelectionCodeChars),
                       sel::Text(SelectionText::kSecondCodeFormat));
            MenuScene06::RefreshSideMark(g, object, 1, 1);
            sel::ShowElement(g, sel::Child(s, kModePanel), 1);
            GuestPtr<UiManager> m = GetUiManager(g);
            const uint32_t versus = LookupLocalizedString(g, m, sel::Text(SelectionText::kSecondModeKey));
            const uint32_t choose = LookupLocalizedString(g, m, sel::Text(SelectionText::kChooseKey));
            // Children 23 and 24 get the mode text, 25 and 26 the choose text.
            for (uint32_t c = 23; c <= 26; ++c)
                xui::UiSetControlText(sel::Child(s, c), c <= 24 ? versus : choose);
            sel::Prompt(g, s, SelectionText::kChooseKey);
        }
        Store32(handled, 1);
    }
    // True when the presser's own side is confirmed, which makes OnKey skip ClashKey. A first
    // player who has confirmed cannot push the parked cursor away with a direction key, while an
    // unconfirmed second player still can.
    return (s->confirmed_a != 0 && from_first) || (s->confirmed_b != 0 && from_second);
}

void ClashKey(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t key, uint32_t user, uint32_t handled) {
    // Without a pending clash, normal focus movement is left alone.
    if (s->clash_pending != 1) return;
    const uint32_t h = xui::UiLookupHandle(s->clash_element);
    const int32_t direction = xui::KeyDirection(key);
    if (direction < 0) return;
    StackBuffer message(g, sizeof(xui::UiMessage) + 16);
    // The 16 data bytes sit directly behind the message in the same buffer. Words 0 and 1 carry
    // the direction and the contested item's handle; words 2 and 3 are read back after the send.
    const uint32_t block = message.address() + sizeof(xui::UiMessage);
    UiMessageInit(g, message.address(), xui::kMsgNeighbour);
    UiMessageInitWithData(g, message.address(), block, 16);
    Store32(block, uint32_t(direction));
    Store32(block + 4, h);
    xui::UiSendMessage(g, xui::UiLookupHandle(h), message.address());
    // In both branches it is the parked user whose focus moves, but the target differs: word 3 for
    // that user's own press, word 2 for another user's. Only the own press is marked handled.
    if (user == s->clash_user) {
        xui::UiSetFocus(g, Load32(block + 12), s->clash_user);
        Store32(handled, 1);
    } else {
        xui::UiSetFocus(g, Load32(block + 8), s->clash_user);
    }
    // The clash is cleared after the focus calls, which need clash_user. Confirmed sides then get
    // their confirm animation played again.
    SetSelectionClash(g, 0, sel::kNoUser, 0);
    if (s->confirmed_a != 0) MenuScene06::RefreshSideMark(g, s.address(), 1, 1);
    if (s->confirmed_b != 0) MenuScene06::RefreshSideMark(g, s.address(), 1, 0);
}

void OpenLayoutMessage(Guest& g, GuestPtr<MenuScene06Object> s) {
    const uint32_t record = AllocTracked(g, sizeof(MessageSceneRecord));
    // A failed allocation opens nothing and leaves message_scene_shown at 0, so a later transition
    // can try again.
    if (record == 0) return;
    std::memset(GuestToHost(record), 0, sizeof(MessageSceneRecord));
    GuestPtr<MessageSceneRecord> message(record);
    if (const uint32_t text =
            LookupLocalizedString(g, GetUiManager(g), sel::Text(SelectionText::kLayoutMessageKey))) {
        // At most kMessageTextChars - 1 characters are copied. A longer text is cut, and the last
        // slot keeps the zero from the memset as its terminator. If no text is found, the message
        // opens empty.
        for (uint32_t i = 0; i + 1 < kMessageTextChars; ++i) {
            const uint16_t c = Load16(text + 2 * i);
            message->text[i] = c;
            if (c == 0) break;
        }
    }
    message->kind = kMessageBusy;
    OpenSceneAndNavigate(g, s->head.element, SceneText::kMessageSceneFile,
                         SceneHandleWord(g, SceneHandleName::kMessage), record, 1, kAnyUser);
    // The record belongs to this function and is released once the open call returns.
    FreeTracked(g, record);
    GetSceneSideRecord()->message_scene_shown = 1;
}

}  // namespace

uint32_t MenuScene06::OnKey(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    if (data == 0) return 0;
    // The key code is the first word of the data, and the pressing user is a byte at offset 12.
    const uint32_t key = Load32(data);
    const uint32_t user = Load8(data + 12);
    s->pressing_user = uint8_t(user);
    // browse_a decides the route: clear goes to TwoPlayerKey, set goes to OnlineKey if online.
    // With browse_a set offline, only ClashKey sees the key. The return value stays 0; the outcome
    // is reported through `handled`.
    if (s->browse_a == 0) {
        if (TwoPlayerKey(g, s, key, user, handled)) return 0;
    } else if (s->online != 0) {
        OnlineKey(g, s, key, handled);
    }
    ClashKey(g, s, key, user, handled);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnKey);

uint32_t MenuScene06::OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    // Missing data gives kind 0, which matches no case and changes nothing.
    const uint32_t kind = data ? Load32(data) : 0;
    const uint32_t start_key = GuestAddressOf<&MenuScene06::OnStartKey>();
    switch (kind) {
        case 1:
            if (s->online != 0) AddSelectionConfirmCallback(g, object);
            AddFrontEndCallback(g, start_key, 0);
            s->callbacks_registered = 1;
            // The layout message opens only while message_scene_shown is 0, and opening it sets
            // that byte. active_flag is cleared only when the message is not opened on this pass.
            if (s->alt_layout != 0 && GetSceneSideRecord()->message_scene_shown == 0)
                OpenLayoutMessage(g, s);
            else if (s->online != 0 && s->active_flag != 0)
                s->active_flag = 0;
            break;
        case 2: {
            // The registered flag guards the removal, so callbacks already removed by
            // RestoreBaseScene are not removed again. Just the start key callback goes here; kind
            // 4 also removes the scene's application callbacks.
            if (s->callbacks_registered == 1) {
                RemoveFrontEndCallback(g, start_key);
                s->callbacks_registered = 0;
            }
            GuestPtr<UiManager> m = GetUiManager(g);
            if (m && (s->browse_a != 0 || s->alt_layout != 0)) SecondUserIndex(*m) = 99;
            // The index comes from side A's stored code, which is the last item shown for that
            // side whether or not it was confirmed.
            if (m && s->alt_layout != 0) SelectedItemIndex(*m) = LookupNameId(g, sel::CodeOf(s, 0));
            xui::UiSetElementFlag(s->head.element, 1);
            break;
        }
        case 3:
            // The start key callback is registered again and the marks of confirmed sides are
            // replayed. Unlike kind 1, no confirm callback is added and no message is opened.
            AddFrontEndCallback(g, start_key, 0);
            s->callbacks_registered = 1;
            if (s->confirmed_a != 0)
                sel::PlayOnElement(g, sel::Child(s, kConfirmMarkA), SelectionText::kMarkConfirmAnimation);
            if (s->confirmed_b != 0)
                sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkConfirmAnimation);
            break;
        case 4:
            if (s->callbacks_registered == 1) {
                RemoveSelectionSceneAppCallbacksOf(g, object);
                RemoveFrontEndCallback(g, start_key);
                s->callbacks_registered = 0;
            }
            break;
        default:
            break;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnTransitionEnd);

}  // namespace title
