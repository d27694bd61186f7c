// The selection's per-frame update: the peer's entries, the session's busy
// text and member labels; the peer's item; the advance when both sides are
// ready; the session callbacks and the START key that brings in a second
// local player.

#include <cstring>

#include "generated/default/app/entry_call.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/tagged_value.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_tree_walks.h"
#include "generated/default/users/name_slot_table.h"

namespace title {

namespace sel = selection;

namespace {

constexpr uint32_t kPeerBufferSize = 1024;
// An item entry is two bytes, kind 0 and a name id, so {0, 12} selects the team with name id 12. A
// request is the single byte 2 and is answered with an item entry.
constexpr uint8_t kItemEntry = 0;
constexpr uint8_t kItemRequest = 2;
constexpr uint32_t kStartKey = 0x5814;
constexpr uint32_t kDeviceCheckSlot = 10;  // the save-game manager's user check (user, size)
constexpr uint32_t kDeviceCheckSize = 150;
constexpr uint32_t kNextSceneWhenJoined = 6;

// Null both when there is no online manager and when the manager holds no session, so callers test
// the result before they use it.
SessionBasePtr CurrentSession(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return SessionBasePtr(manager ? uint32_t(OnlineManagerPtr(manager)->session) : 0u);
}

// Without a manager the state reads as 0, which OnUpdate's test against 2 takes as not busy.
uint32_t CurrentOnlineState(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return manager ? uint32_t(OnlineManagerPtr(manager)->state) : 0u;
}

// The wire size of an entry of `kind`: its kind byte and payload.
uint32_t EntrySize(uint8_t kind) { return kind == kItemEntry ? 2 : kind == kItemRequest ? 1 : 0; }

// `format` selects one of the scene's texts and `code` is the guest address of the wide text put
// into it, or 0 for the offline text. The buffer holds 256 wide units while the formatter is given
// 255, one unit less than there is room for.
void SetLabel(Guest& g, uint32_t label, SelectionText format, uint32_t code) {
    StackBuffer text(g, 2 * (sel::kLabelChars + 1));
    FormatText(g, text.address(), int32_t(sel::kLabelChars), sel::Text(format), code);
    xui::UiSetText(label, text.address());
}

SelectionText LabelFormat(uint32_t side) {
    return side == 0 ? SelectionText::kLabelFormatA : SelectionText::kLabelFormatB;
}

// The manager holds a pointer to each side's control word. A side whose pointer is 0 is skipped,
// and the other side is still written.
void WriteControlWords(Guest& g, uint32_t side_a, uint32_t side_b) {
    GuestPtr<UiManager> m = GetUiManager(g);
    if (!m) return;
    if (const uint32_t word = SideControlPtr(*m, 0)) Store32(word, side_a);
    if (const uint32_t word = SideControlPtr(*m, 1)) Store32(word, side_b);
}

// The name of a session member into `out` (sel::kNameChars + 1 wide units).
void MemberName(uint32_t member, uint32_t out) {
    // The terminator goes in first, so a member address of 0 gives an empty name.
    Store16(out, 0);
    if (member != 0)
        sel::WidenName(GuestPtr<SessionMember>(member).At(&SessionMember::gamer_name).address(), out);
}

// Builds the message record in tracked guest memory, opens the message scene with it and frees it
// again. If the allocation fails no message appears; if the text look-up fails the message opens
// with an empty text.
void OpenPeerLeftMessage(Guest& g, GuestPtr<MenuScene06Object> s) {
    const uint32_t record = AllocTracked(g, sizeof(MessageSceneRecord));
    if (record == 0) return;
    // The copy loop below relies on this clearing: it writes at most kMessageTextChars - 1 units,
    // so a text that is too long is cut and the last unit, still zero, ends it.
    std::memset(GuestToHost(record), 0, sizeof(MessageSceneRecord));
    GuestPtr<MessageSceneRecord> message(record);
    if (const uint32_t text =
            LookupLocalizedString(g, GetUiManager(g), sel::Text(SelectionText::kPeerLeftKey))) {
        for (uint32_t i = 0; i + 1 < kMessageTextChars; ++i) {
            const uint16_t c = Load16(text + 2 * i);
            message->text[i] = c;
            if (c == 0) break;
        }
    }
    message->kind = kMessageOneButton;
    OpenSceneAndNavigate(g, s->head.element, SceneText::kMessageSceneFile,
                         SceneHandleWord(g, SceneHandleName::kMessage), record, 1, kAnyUser);
    // The record belongs to this function from the allocation to this point, and it is released as
    // soon as the open call returns.
    FreeTracked(g, record);
}

// Drains the peer channel in one go: messages are taken until the layer reports none left, so
// several selections that arrive between two frames are applied in order and the last one stands.
void TakePeerEntries(Guest& g, GuestPtr<MenuScene06Object> s) {
    const uint32_t transport = GetCachedNetTransport(g);
    if (transport == 0) return;
    // One guest buffer holds all that the calls below fill: message bytes at offset 0, the length
    // word at 1024, the sender word at 1028 and the decoded entry from 1032.
    StackBuffer buffer(g, kPeerBufferSize + 8 + sizeof(TaggedValue));
    const uint32_t data = buffer.address();
    const uint32_t length_word = data + kPeerBufferSize;
    const uint32_t peer_word = length_word + 4;
    GuestPtr<TaggedValue> entry(peer_word + 4);
    // Entries count only from the peer this scene sends to.
    const uint32_t expected_peer = s->side_flag != 0 ? 1 : 0;
    while (TakePeerChannelMessage(g, NetLayerPtr(transport), data, length_word, peer_word) != 0) {
        const uint32_t length = Load32(length_word);
        const uint32_t peer = Load32(peer_word);
        // An empty message has no kind byte to read, so it gets 0xFF, a kind for which EntrySize
        // gives 0.
        const uint8_t kind = length != 0 ? Load8(data) : 0xFF;
        const uint32_t size = EntrySize(kind);
        if (size == 0 && length != 0 && peer == expected_peer) continue;  // a kind this scene does not use
        // The length must match the kind exactly. An item entry of 3 bytes fails against its size
        // of 2 and is logged and dropped, while an unused kind from the expected peer was already
        // skipped above without a log line. Anything from another sender ends up here whatever its
        // kind.
        if (peer != expected_peer || length != size || ReadTaggedValueBounded(g, entry, data, length) == 0) {
            DebugPrintf(g, sel::Text(SelectionText::kPeerDropped), uint32_t(kind), length, peer);
            continue;
        }
        if (kind == kItemEntry) {
            const uint32_t name_id = entry->value[0];
            // The name id comes from the other machine, so it is checked before it selects
            // anything: 29 is the highest that can pass, and it must also have a record in the
            // team table. A bad id drops this entry, and the loop goes on with the next.
            if (name_id >= sel::kOfferedTeams || sel::TeamOfNameId(int32_t(name_id)) == 0) {
                DebugPrintf(g, sel::Text(SelectionText::kPeerBadItem), name_id);
                continue;
            }
            DebugPrintf(g, sel::Text(SelectionText::kPeerSelection), name_id);
            MenuScene06::ApplyPeerSelection(g, s.address(), name_id);
            s->peer_changed = 1;
        } else {
            DebugPrintf(g, sel::Text(SelectionText::kPeerRequest));
            // The reply names the item the local side stands on, side A's when side_flag is set
            // and side B's otherwise. The name id is narrowed to a byte because an item entry
            // carries one payload byte.
            const uint32_t current = sel::Child(s, s->side_flag != 0 ? kCurrentA : kCurrentB);
            sel::SendPeerEntry(g, s, kItemEntry,
                               uint8_t(MenuScene06::GetItemNameId(g, s.address(), current)));
        }
    }
}

void RefreshMemberLabels(Guest& g, GuestPtr<MenuScene06Object> s) {
    const SessionBasePtr session = CurrentSession(g);
    if (!session) return;
    // The count is read again after every member.
    for (int32_t i = 0; i < SessionCountMembers(g, session); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, session, i));
        if (!member) continue;
        // Index 0 writes label A and any later index writes label B, so in a session of more than
        // two members the last one visited decides what label B shows.
        const uint32_t label = sel::Child(s, i == 0 ? kMemberLabelA : kMemberLabelB);
        if (member->headset != 0) {
            sel::ShowElement(g, label, 1);
            xui::UiSetText(label, sel::Text(member->talking != 0 ? SelectionText::kMemberSecondText
                                                                 : SelectionText::kMemberFirstText));
        } else {
            sel::ShowElement(g, label, 0);
        }
    }
}

}  // namespace

// `element_ref` is the address of a word holding the element, not the element itself; OnUpdate
// passes the address of the scene's own element field. The element is asked for its back target
// through a query message, and 1 is returned when it has none.
uint32_t SceneNavigateBack(Guest& g, uint32_t element_ref, uint32_t code) {
    const uint32_t element = element_ref ? Load32(element_ref) : 0;
    const uint32_t target = UiSendQuery27(g, element);
    if (target == 0) return 1;
    return xui::UiNavigateToScene(g, element, target, code);
}
TITLE_FUNCTION_SYNTHETIC(SceneNavigateBack);

// Peer entries are handled first, so the rest of the frame's work sees the peer's newest item. The
// member labels are refreshed each frame while online, whereas the busy text changes only with the
// session state.
uint32_t MenuScene06::OnUpdate(Guest& g, uint32_t object, uint32_t, uint32_t) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    TakePeerEntries(g, s);

    const uint8_t busy = CurrentOnlineState(g) >= 2 ? 1 : 0;
    // The shown state is remembered, so the string look-up and the text change happen on a
    // transition and not on every frame.
    if (busy != s->session_busy_shown) {
        s->session_busy_shown = busy;
        sel::SetLocalizedText(g, sel::Child(s, kWaitIndicator),
                              busy ? SelectionText::kBusyKey : SelectionText::kIdleKey);
    }
    // OnMemberState merely raises this flag from the session callback; the navigation itself runs
    // here in the scene's update. Clearing the flag afterwards makes one raise lead to one
    // navigation.
    if (s->back_pending != 0) {
        CallEntryOf<&SceneNavigateBack>(g, s.At(&SceneObject::element).address(), 0xFDu);
        s->back_pending = 0;
    }
    if (s->online != 0) RefreshMemberLabels(g, s);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnUpdate);

// Moves the peer's cursor to the item of `name_id`, then settles any clash with the local side's
// item. The id is checked again here, and an id without a team or an item element changes nothing
// but the log.
void MenuScene06::ApplyPeerSelection(Guest& g, uint32_t object, uint32_t name_id) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    const uint32_t team = name_id < sel::kOfferedTeams ? sel::TeamOfNameId(int32_t(name_id)) : 0u;
    const uint32_t item = team ? sel::ItemOfTeam(g, s, team) : 0u;
    if (item == 0) {
        DebugPrintf(g, sel::Text(SelectionText::kItemNotFound), name_id);
        return;
    }
    const uint32_t local = sel::LocalSide(s);
    const uint32_t peer = 1 - local;
    // The old item goes idle before the new one gets the cursor. If the peer sends the same item
    // twice, both calls hit one visual and the cursor animation, played last, is the one requested
    // last.
    sel::PlayOnVisual(g, s->remote_current, SelectionText::kIdleAnimation);
    SetItemOwnerLabel(g, object, item, peer);
    sel::PlayOnVisual(g, item, SelectionText::kCursorAnimation);
    s->remote_current = item;
    UpdateItemState(g, object, item, peer);
    ShowItemCode(g, object, item, peer);

    // Undoes the clash left by the peer's previous selection before a new one is looked for. If
    // both sides stood on item X and the peer moves to Y, X still carries the peer's label, so an
    // unconfirmed local side gets its label and cursor back on X. The order matters: tested the
    // other way round, a fresh clash would be cleared at once.
    if (s->clash_pending != 0) {
        if (sel::Confirmed(s, local) != 0) {
            RefreshSideMark(g, object, 1, peer == 0 ? 1 : 0);
        } else {
            SetItemOwnerLabel(g, object, s->clash_element, local);
            sel::PlayOnVisual(g, s->clash_element, SelectionText::kCursorAnimation);
        }
        s->clash_element = 0;
        s->clash_pending = 0;
    }
    // Both sides now stand on the same team. The item is remembered so that the peer's next move
    // can hand it back to the local side.
    if (sel::WideEquals(sel::TeamCode(team), sel::CodeOf(s, local))) {
        s->clash_pending = 1;
        s->clash_element = item;
    }
    if (GuestPtr<UiManager> m = GetUiManager(g)) SideTeamRecord(*m, peer) = team;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::ApplyPeerSelection);

// Works in two steps. The first call with both sides confirmed shows the ready prompt, sets
// ready_prompt_shown and returns; the next call finds the flag set, clears it and opens the next
// scene. That second step does not test the confirmations again, so whoever withdraws one must
// clear the flag before calling.
void MenuScene06::AdvanceWhenReady(Guest& g, uint32_t object) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    if (s->confirmed_a != 0 && s->confirmed_b != 0 && s->ready_prompt_shown == 0) {
        sel::Prompt(g, s, SelectionText::kReadyKey);
        sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        s->ready_prompt_shown = 1;
        return;
    }
    if (s->ready_prompt_shown == 0) return;
    s->ready_prompt_shown = 0;
    WriteControlWords(g, 0, 1);
    const uint32_t element = s->head.element;
    const uint32_t current = GetCurrentSceneHandle(g);
    // The next scene is opened from this scene's element, so if another scene is current, control
    // is first brought back here.
    if (current != element) xui::UiNavigateToScene(g, current, element, 0xFD);
    // With side_flag set the first player's index, cut to its low byte, goes along; otherwise
    // kNoUser does.
    const uint32_t user = s->side_flag != 0 ? uint32_t(sel::FirstPlayer(g)) & 0xFF : sel::kNoUser;
    OpenSceneAndNavigateAt(g, element, sel::Text(SelectionText::kNextSceneFile),
                           SceneHandleWord(g, SceneHandleName::kScheduleGame),
                           s->side_flag == 0 ? kNextSceneWhenJoined : 0u, 0, user);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::AdvanceWhenReady);

// Turns side B over to a second local user: side A's choice is fixed, an earlier confirmation of
// side B is withdrawn, and both users get focus on their own items.
void MenuScene06::JoinSecondPlayer(Guest& g, uint32_t object, uint32_t user) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    sel::ShowElement(g, sel::Child(s, kStatusText), 0);
    sel::ShowElement(g, sel::Child(s, kModePanel), 0);
    s->browse_a = 0;
    // Side A's record must be written before the look-up below, which finds item_a through that
    // record. A code that names no team leaves the earlier record in use.
    sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
    uint32_t item_a = 0, item_b = 0;
    sel::ItemsOfTeams(g, s, sel::SideRecord(g, 0), sel::SideRecord(g, 1), &item_a, &item_b);
    sel::FocusFor(g, item_a, s->user_index);
    if (s->confirmed_a != 0) RefreshSideMark(g, object, 1, 1);
    if (s->confirmed_b != 0) {
        RefreshSideMark(g, object, 0, 0);
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
        s->confirmed_b = 0;
        // Without this the next AdvanceWhenReady call would open the next scene although side B
        // has just lost its confirmation.
        s->ready_prompt_shown = 0;
        // The old item is freed before the current one is labelled, so if they are the same
        // element the new label is the one that stays.
        SetItemOwnerLabel(g, object, item_b, sel::kFreeItemOwner);
    }
    SetItemOwnerLabel(g, object, sel::Child(s, kCurrentB), user);
    sel::FocusFor(g, sel::Child(s, kCurrentB), user);
    sel::Prompt(g, s, SelectionText::kJoinKey);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::JoinSecondPlayer);

// Runs with the scene passed in as an argument, not through the global instance. A code of 3 or
// more with value 0 asks for the way back, which OnUpdate carries out.
void MenuScene06::OnMemberState(Guest&, uint32_t code, uint32_t value, uint32_t scene) {
    if (scene != 0 && code >= 3 && value == 0) sel::Scene(scene)->back_pending = 1;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnMemberState);

// The callback does not receive the scene, so the live instance is fetched and nothing happens
// when there is none. The host is side A and any other member side B; a member on the local side
// only gets its name panel filled, without the reset of the peer's side.
void MenuScene06::OnMemberChange(Guest& g, uint32_t member, uint32_t, uint32_t) {
    const uint32_t object = SelectionSceneInstance();
    if (object == 0 || member == 0) return;
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    DebugPrintf(g, sel::Text(SelectionText::kMemberChanged));
    sel::ShowElement(g, s->local_confirm_hint, 1);

    const uint32_t side = GuestPtr<SessionMember>(member)->is_host != 0 ? 0 : 1;
    const uint32_t local = sel::LocalSide(s);
    if (side != local) {
        // The peer joins: its side starts over from its default item.
        s->clash_enabled = 1;
        const uint32_t default_code =
            sel::Text(side == 0 ? SelectionText::kDefaultCodeA : SelectionText::kDefaultCodeB);
        const uint32_t peer_label = sel::Child(s, side == 0 ? kCodeLabelA : kCodeLabelB);
        SetLabel(g, peer_label, LabelFormat(side), default_code);
        sel::ShowElement(g, peer_label, 1);
        sel::CopyCode(sel::CodeOf(s, side), default_code);
        const uint32_t local_label = sel::Child(s, local == 0 ? kCodeLabelA : kCodeLabelB);
        SetLabel(g, local_label, LabelFormat(local), sel::CodeOf(s, local));
        sel::ShowElement(g, local_label, 1);
        sel::ShowElement(g, sel::Child(s, kStatusText), 0);
        sel::ShowElement(g, sel::Child(s, kStatusPanel), 0);
        // The default code stands in until the peer answers. Its answer is an item entry that
        // TakePeerEntries hands to ApplyPeerSelection in a later update.
        sel::SendPeerEntry(g, s, kItemRequest, 0);
        sel::ShowElement(g, sel::Child(s, kPeerPanel), 1);
    }

    StackBuffer name(g, 2 * (sel::kNameChars + 1));
    const SessionBasePtr session = CurrentSession(g);
    if (session) {
        const uint32_t flagged = SessionFindHostMember(g, session);
        if (side == 0) {
            MemberName(flagged, name.address());
        } else {
            // Side B's name is that of a member other than the host; if there are several, the
            // last one found overwrites the others.
            for (int32_t i = 0; i < SessionCountMembers(g, session); ++i) {
                const uint32_t other = SessionGetMember(g, session, i);
                if (other != 0 && other != flagged) MemberName(other, name.address());
            }
        }
    }
    // Relies on the child order: the panel is followed directly by the two controls that show the
    // name, at panel + 1 and panel + 2.
    const uint32_t panel = side == 0 ? kNamePanelA : kNamePanelB;
    sel::ShowElement(g, sel::Child(s, panel), 1);
    xui::UiSetControlText(sel::Child(s, panel + 1), name.address());
    xui::UiSetControlText(sel::Child(s, panel + 2), name.address());
    AdvanceWhenReady(g, object);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnMemberChange);

// First the host's side updates the session's member values, then the display of the side that
// left is reset. A departing host touches side A's elements; any other member touches side B's and
// may also bring the player back from a later scene.
void MenuScene06::OnMemberLeave(Guest& g, uint32_t member, uint32_t, uint32_t) {
    const uint32_t object = SelectionSceneInstance();
    if (object == 0 || member == 0) return;
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    const uint32_t local = sel::LocalSide(s);
    const SessionBasePtr session = CurrentSession(g);
    if (local == 0 && session) {
        // Once the schedule scene is open all member values are reset; before that, just the host
        // member's value is sent as 0.
        if (GetCurrentSceneHandle(g) == SceneHandle(g, SceneHandleName::kScheduleGame)) {
            SessionResetMemberValues(g, session);
        } else if (GuestPtr<SessionMember> flagged{SessionFindHostMember(g, session)}) {
            SessionSendMemberValue(g, session, flagged->xuid, 0);
        }
    }

    const uint32_t element = s->head.element;
    if (GuestPtr<SessionMember>(member)->is_host != 0) {
        sel::ShowElement(g, sel::Child(s, kNamePanelA), 0);
        sel::ShowElement(g, sel::Child(s, kStatusPanel), 1);
        // The offline text is shared by both sides and takes no code, hence the 0.
        SetLabel(g, sel::Child(s, kCodeLabelA), SelectionText::kSideBOfflineText, 0);
        sel::ShowElement(g, sel::Child(s, kPeerPanel), 0);
        sel::ShowElement(g, sel::Child(s, kMemberLabelA), 0);
    } else {
        const uint32_t current = GetCurrentSceneHandle(g);
        // The other player left while a later scene was open, so control returns to the selection
        // unless the front end's hold flag is set. The message about it opens only on the host's
        // machine.
        if (current != element && FrontEndHoldFlag() == 0) {
            xui::UiNavigateToScene(g, current, element, kAnyUser);
            // Cleared before the mark is refreshed, and also keeps the test further down from
            // refreshing it and playing the release animation a second time.
            s->confirmed_b = 0;
            RefreshSideMark(g, object, 0, 0);
            sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
            if (local == 0) OpenPeerLeftMessage(g, s);
        }
        sel::ShowElement(g, sel::Child(s, kNamePanelB), 0);
        sel::ShowElement(g, sel::Child(s, kStatusText), 1);
        SetLabel(g, sel::Child(s, kCodeLabelB), SelectionText::kSideBOfflineText, 0);
        sel::ShowElement(g, sel::Child(s, kPeerPanel), 0);
        sel::ShowElement(g, sel::Child(s, kMemberLabelB), 0);
        if (s->confirmed_b != 0) {
            RefreshSideMark(g, object, 0, 0);
            sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
        }
        const uint32_t team_b = sel::SideRecord(g, 1);
        AssertMsg(g, team_b != 0, sel::Text(SelectionText::kNoSideRecord));
        // Frees side B's item so that its label no longer names an owner. The record is tested as
        // well as asserted, so a missing one skips the look-up.
        if (team_b != 0) SetItemOwnerLabel(g, object, sel::ItemOfTeam(g, s, team_b), sel::kFreeItemOwner);
    }
    s->clash_enabled = 0;
    s->peer_changed = 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnMemberLeave);

void MenuScene06::OnConfirmState(Guest& g, uint32_t member, uint32_t confirmed, uint32_t scene) {
    if (scene == 0 || member == 0) return;
    GuestPtr<MenuScene06Object> s = sel::Scene(scene);
    const uint32_t side = GuestPtr<SessionMember>(member)->is_host != 0 ? 0 : 1;
    const uint32_t local = sel::LocalSide(s);
    // Brought to 0 or 1 so that it compares with the stored byte: a `confirmed` of 4 becomes 1 and
    // counts as unchanged if the side was already confirmed.
    const uint8_t value = confirmed != 0 ? 1 : 0;
    if (value != sel::Confirmed(s, side)) {
        sel::Confirmed(s, side) = value;
        RefreshSideMark(g, scene, value, side == 0 ? 1 : 0);
        sel::PlayOnElement(
            g, sel::Child(s, side == 0 ? kConfirmMarkA : kConfirmMarkB),
            value ? SelectionText::kMarkConfirmAnimation : SelectionText::kMarkReleaseAnimation);
        if (side == local) {
            sel::ShowElement(g, s->local_confirm_hint, value ? 0 : 1);
            if (side == 1) sel::ShowElement(g, sel::Child(s, kPromptText), value ? 0 : 1);
        }
    }
    // Reached even when the value did not change. With both sides confirmed, the first report
    // brings up the ready prompt and a further one opens the next scene.
    if (s->confirmed_a != 0 && s->confirmed_b != 0) {
        AdvanceWhenReady(g, scene);
        return;
    }
    if (s->ready_prompt_shown != 0 && local == 0) sel::Prompt(g, s, SelectionText::kJoinKey);
    // Must come before the call below: with the flag still set, AdvanceWhenReady would open the
    // next scene with one side unconfirmed.
    s->ready_prompt_shown = 0;
    AdvanceWhenReady(g, scene);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnConfirmState);

// Brings in a second local player, so it does nothing online or in the alternative layout. The
// user must pass the sign-in test and then the save-game manager's check before JoinSecondPlayer
// runs.
void MenuScene06::OnStartKey(Guest& g, uint32_t keystroke, uint32_t) {
    const uint32_t object = SelectionSceneInstance();
    if (object == 0 || keystroke == 0) return;
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    if (s->online != 0 || s->alt_layout != 0) return;
    const uint32_t key = Load16(keystroke);
    // In the XInput keystroke record the key code is the first 16-bit word and the user index is
    // the byte at offset 6.
    const uint8_t user = Load8(keystroke + 6);
    if (CallEntryOf<&WalkUiTreeA>(g, user) == 0 || key != kStartKey) return;
    GuestPtr<UiManager> m = GetUiManager(g);
    if (!m) return;
    // While side A browses, whoever presses START is the one who joins; one
    // person alone may take side B as well.
    if (s->browse_a != 0) SecondUserIndex(*m) = int32_t(user);
    // Once side A has stopped browsing, the second user is fixed: if it is 1, START from user 2 is
    // ignored.
    if (int32_t(user) != int32_t(SecondUserIndex(*m))) return;
    if (xapi::UserGetSigninState(g, user) == 0) {
        xapi::ShowSigninUI(2, 1);
        return;
    }
    const uint32_t table = GetNameSlotTable(g);
    // Only the low byte of the result counts. When it is not zero the user is stored as pending in
    // the manager and the join does not happen in this call; without a table the check is skipped
    // and the join goes ahead.
    if (table != 0 &&
        (CallVirtual<uint32_t>(g, table, kDeviceCheckSlot, uint32_t(user), kDeviceCheckSize) & 0xFF)) {
        PendingUserByte(*m) = user;
        PendingUserFlag(*m) = 1;
        return;
    }
    JoinSecondPlayer(g, object, user);
    CallEntryOf<&WalkUiTreeC>(g, user);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnStartKey);

}  // namespace title
