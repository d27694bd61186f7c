/*
 * Runs the options scene shown before a match. OnInit derives the online and host flags from the
 * creation mode, binds the child elements and fills the lists; the later handlers rely on those
 * flags and handles. When the online host changes a list, OnSelectionChanged queues one tagged
 * entry for the peer. The other console drains its peer channel in OnFrame and applies accepted
 * entries to its lists, the shared options record and the side assignment. OnTransitionStart
 * clears the scene's flag in the UI manager, and OnTransitionEnd raises the application requests
 * that follow the scene.
 */
#include "generated/default/scenes/menu_scene04.h"

#include <array>
#include <cstring>
#include <utility>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/render/game_string.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/tagged_value.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/wide_text.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

constexpr uint32_t kOptionsVtable = scenes_data::SceneVtable(2);
// Limit passed to FormatText, without the terminator: ShowTeamName reserves 2 * (255 + 1) = 512
// bytes for the 16-bit characters.
constexpr uint32_t kTeamNameChars = 255;
constexpr int32_t kMemberNameBytes = 16;
constexpr uint32_t kPeerBufferSize = 1024;

GuestPtr<MenuScene04Object> OptionsOf(uint32_t object) { return GuestPtr<MenuScene04Object>(object); }
using match_options::Child;

// A localized text, or the shared empty text when the table has no such key.
uint32_t OptionsLocalized(Guest& g, MatchOptionsText key) {
    // The lookup can yield 0, so callers get the shared empty text instead and can pass the result
    // on without a test of their own.
    const uint32_t text = LookupLocalizedString(g, GetUiManager(g), MatchOptionsTextAddress(key));
    return text ? text : ui_data::kEmptyWideText;
}

void Disable(Guest& g, uint32_t element) {
    UiSendQuery2003(g, element, 0);
    UiGetChildMessage2055(g, element, 1);
}

// Message 2014 takes a start index and a count. Here the start is 0 and the count is the list's
// own answer to query 2012, so the whole list is covered whatever its length.
void EmptyList(Guest& g, uint32_t list) { UiSendMessage2014(g, list, 0, uint32_t(UiSendQuery2012(g, list))); }

// Empties the factor list, gives it one item with the key's text and disables it.
void FixFactorList(Guest& g, uint32_t list, MatchOptionsText key) {
    // The old items have to go before the single new one is inserted at index 0, and the text is
    // sent only once that item exists. Disabling comes last.
    EmptyList(g, list);
    UiSendQueryList(g, list, 0, 1);
    UiSendToResolvedElement(g, list, 0, OptionsLocalized(g, key));
    Disable(g, list);
}

// A missing team is formatted with the empty text, so the format string still receives a valid
// string address.
void ShowTeamName(Guest& g, uint32_t element, uint32_t team, MatchOptionsText format) {
    StackBuffer text(g, 2 * (kTeamNameChars + 1));
    const uint32_t name =
        team ? GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address() : uint32_t(ui_data::kEmptyWideText);
    FormatText(g, text.address(), int32_t(kTeamNameChars), MatchOptionsTextAddress(format), name);
    xui::UiSetText(element, text.address());
}

// Returns an address inside the roster record, not a copy, so it is only as good as the record it
// points into.
uint32_t TeamLabel(uint32_t team) {
    return team ? GuestPtr<RosterTeam>(team).At(&RosterTeam::short_name).address()
                : uint32_t(ui_data::kEmptyWideText);
}

void SelectItem(Guest& g, uint32_t list, uint32_t index) {
    UiSendQuery2011(g, list, index);
    UiSendQuery2008(g, list, index);
}

// Gives a null pointer when there is no UI manager or when the manager holds no record. Callers
// test the result before writing.
GuestPtr<MatchOptionsRecord> OptionsRecord(Guest& g) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    return GuestPtr<MatchOptionsRecord>(manager ? uint32_t(MatchOptions(*manager)) : 0u);
}

// The member names of an online scene. The first member is the session's
// flagged member, the second the last member that is not flagged.
void ShowMemberNames(Guest& g, GuestPtr<MenuScene04Object> scene) {
    StackBuffer record_buffer(g, sizeof(TextRecord));
    auto name = record_buffer.As<TextRecord>();
    ConstructTextRecord(g, name);
    // With no session the flagged lookup and the member loop are both skipped, and the panels show
    // the record as it was constructed.
    const uint32_t session = match_options::CurrentSessionOf(g);
    const uint32_t flagged = session ? CallEntryOf<&SessionFindHostMember>(g, session) : 0u;
    if (flagged) {
        AssignWideStringFromNarrow(
            g, name,
            GuestPtr<char>(GuestPtr<SessionMember>(flagged).At(&SessionMember::gamer_name).address()),
            kMemberNameBytes);
    }
    xui::UiSetControlText(Child(scene, kOptionsFirstMemberNameA), name->chars);
    xui::UiSetControlText(Child(scene, kOptionsFirstMemberNameB), name->chars);
    xui::UiSendShowMessage(g, Child(scene, kOptionsFirstMemberPanel), 1);
    // Each unflagged member overwrites the same text record, so the last one remains when the loop
    // ends. Empty member slots are skipped.
    for (int32_t i = 0; session && i < CallEntryOf<&SessionCountMembers>(g, session); ++i) {
        const uint32_t member = CallEntryOf<&SessionGetMember>(g, session, i);
        if (member == 0 || member == flagged) continue;
        AssignWideStringFromNarrow(
            g, name, GuestPtr<char>(GuestPtr<SessionMember>(member).At(&SessionMember::gamer_name).address()),
            kMemberNameBytes);
    }
    xui::UiSetControlText(Child(scene, kOptionsSecondMemberNameA), name->chars);
    xui::UiSetControlText(Child(scene, kOptionsSecondMemberNameB), name->chars);
    xui::UiSendShowMessage(g, Child(scene, kOptionsSecondMemberPanel), 1);
    // Freed last because the name controls above are given the characters this record owns.
    FreeTextRecord(g, name);
}

// One received entry applied to the lists and the options record.
void ApplyOptionEntry(Guest& g, GuestPtr<MenuScene04Object> scene, GuestPtr<TaggedValue> entry) {
    // The entry's value byte is read once and means something different per sub-kind: a list index
    // for the option lists, an index plus flag bits for the side list.
    const uint8_t v = entry->SubValue();
    GuestPtr<MatchOptionsRecord> options = OptionsRecord(g);
    switch (entry->SubKind()) {
        case kOptionsSideEntry:
            // The low four bits carry the list index. If none of the select-only bits is set, the
            // entry also assigns sides: 0 asks for the plain assignment, anything else for the
            // exchange. With one of those bits set only the highlight moves.
            SelectItem(g, Child(scene, kOptionsSideList), v & 0x0F);
            if ((v & kSideSelectOnlyBits) == 0)
                MenuScene04::ApplySideChoice(g, scene.address(), v != 0 ? 1u : 0u);
            break;
        case kOptionsList1Entry:
            SelectItem(g, Child(scene, kOptionsList1), v);
            // The raw index stays here only briefly: StoreOption1Code replaces it with the
            // option's code. An entry with value 1 therefore leaves 5 in values[0].
            if (options) options->values[0] = int32_t(v);
            MenuScene04::StoreOption1Code(g, scene.address(),
                                          options ? int32_t(options->values[0]) : int32_t(v));
            break;
        case kOptionsList2Entry:
        case kOptionsList3Entry:
        case kOptionsList4Entry: {
            // Maps three entries onto three lists and three record slots by offset. For
            // kOptionsList3Entry k is 1, giving the child kOptionsList2 + 1 and values[2]. This
            // needs the entry kinds and the child ids to be numbered consecutively in the same
            // order.
            const uint32_t k = uint32_t(entry->SubKind() - kOptionsList2Entry);
            SelectItem(g, Child(scene, MatchOptionsChild(kOptionsList2 + k)), v);
            if (options) options->values[1 + k] = int32_t(v);
            break;
        }
        default:
            break;
    }
}

// Only the console that does not host takes entries, and only whole kind-1
// entries from the peer it exchanges with: the host owns the options, and a
// short or foreign datagram would drive the lists with stale bytes.
bool TakesEntry(GuestPtr<MenuScene04Object> scene, uint32_t buffer, uint32_t length, uint32_t peer) {
    if (scene->online == 0 || scene->host != 0) return false;
    // The length test stands before the load, so the kind byte is looked at only when a message of
    // exactly one entry has arrived.
    return peer == kOptionsPeer && length == kTaggedEightSize && Load8(buffer) == kTaggedEight;
}

// Called every frame, so changes in a member's headset or talking state show up without any
// message. Offline, or without a session, the indicators are left untouched.
void RefreshIndicators(Guest& g, GuestPtr<MenuScene04Object> scene) {
    const uint32_t session = match_options::CurrentSessionOf(g);
    if (scene->online == 0 || session == 0) return;
    for (int32_t i = 0; i < CallEntryOf<&SessionCountMembers>(g, session); ++i) {
        GuestPtr<SessionMember> member(CallEntryOf<&SessionGetMember>(g, session, i));
        // Member 0 drives the first indicator and every later member the second, so with more than
        // two members the last one decides what the second shows.
        const uint32_t target = Child(scene, i == 0 ? kOptionsFirstIndicator : kOptionsSecondIndicator);
        if (!member) continue;
        if (member->headset == 0) {
            xui::UiSendShowMessage(g, target, 0);
            continue;
        }
        xui::UiSendShowMessage(g, target, 1);
        // The first text is the default for a member with a headset; the talking state then
        // replaces it with the second.
        xui::UiSetText(target, MatchOptionsTextAddress(MatchOptionsText::kIndicatorText1));
        if (member->talking != 0)
            xui::UiSetText(target, MatchOptionsTextAddress(MatchOptionsText::kIndicatorText2));
    }
}

}  // namespace

namespace match_options {

// Holds a usable handle only after OnInit has bound the children.
uint32_t Child(GuestPtr<MenuScene04Object> scene, MatchOptionsChild child) { return scene->children[child]; }

// The caller owns the block: it must have room for one entry, and it is neither allocated nor
// freed here. The entry goes to kOptionsPeer, the same peer number the receiving side checks in
// TakesEntry.
void SendOptionEntry(Guest& g, uint32_t block, int32_t sub_kind, uint8_t value) {
    StackBuffer entry_buffer(g, sizeof(TaggedValue));
    auto entry = entry_buffer.As<TaggedValue>();
    // Clears the stack buffer so that fields not set below have a known value when the entry is
    // written out.
    std::memset(GuestToHost(entry.address()), 0, sizeof(TaggedValue));
    entry->kind = kTaggedEight;
    entry->SetSubKind(sub_kind);
    entry->SetSubValue(value);
    const uint32_t size = CallEntryOf<&TaggedValueSize>(g, entry.address());
    CallEntryOf<&WriteTaggedValue>(g, entry.address(), block);
    CallEntryOf<&QueuePeerChannelMessage>(g, CallEntryOf<&GetCachedNetTransport>(g), block, size,
                                          kOptionsPeer);
}

// Returns 0 both when there is no online manager and when the manager has no session; callers
// treat the two alike.
uint32_t CurrentSessionOf(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return manager ? uint32_t(OnlineManagerPtr(manager)->session) : 0u;
}

}  // namespace match_options

// Routes scene messages to their handlers. For a notification, word 0 is its kind, word 1 the
// source element and word 3 the address of the selection record. Handlers receive the address of
// the handled word so they can mark the message themselves; unknown messages return 0 with that
// word unchanged.
uint32_t MenuScene04::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data, HandledWord(message));
        case xui::kMsgNotify:
            if (MessageWord(message, 0) == xui::kNotifyPress)
                return OnPress(g, object, MessageWord(message, 1), HandledWord(message));
            if (MessageWord(message, 0) == xui::kNotifySelectionChanged)
                return OnSelectionChanged(g, object, MessageWord(message, 1), MessageWord(message, 3),
                                          HandledWord(message));
            return 0;
        case xui::kMsgRender:
            return OnFrame(g, object, data, HandledWord(message));
        case xui::kMsgTransitionStart:
            return OnTransitionStart(g, object, data, HandledWord(message));
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data, HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::ProcessMessage);

uint32_t MenuScene04::OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene04Object> scene = OptionsOf(object);
    const uint32_t element = scene->head.element;
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager) manager->scene_handles[kScheduleGameSceneSlot] = element;
    // The scene is created with its mode as the creation value itself (not a
    // pointer to it): the first word of the message's data.
    scene->mode = data ? int32_t(Load32(data)) : kOptionsNoMode;

    // The localized addresses are kept in a shared table, from which the first option list is
    // filled further down, so this loop must run before that one.
    for (uint32_t i = 0; i < kOption1Items; ++i) {
        const auto key = MatchOptionsText(uint32_t(MatchOptionsText::kOption1Key0) + i);
        Store32(match_options_data::kOption1ItemTexts + 4 * i, OptionsLocalized(g, key));
    }

    std::array<std::pair<uint32_t, uint32_t>, kMatchOptionsChildren> children;
    for (uint32_t i = 0; i < kMatchOptionsChildren; ++i)
        children[i] = {scene.At(&MenuScene04Object::children).address() + 4 * i, MatchOptionsChildId(i)};
    // Each pair joins the address of a slot in the children array with a child id; slot 3, for
    // example, lies 12 bytes past the array's start. This has to precede every Child call below,
    // which reads those slots.
    BindChildrenAt(g, element, children);

    const int32_t mode = scene->mode;
    // Modes 0, 4, 6 and 7 are online, and of these 0 and 4 host. Mode 6 thus gives online 1 and
    // host 0, while mode 2 gives 0 for both. Host is never set without online.
    scene->online = (mode == 0 || mode == 4 || mode == 6 || mode == 7) ? 1 : 0;
    scene->host = (mode == 0 || mode == 4) ? 1 : 0;
    const bool online = scene->online != 0;
    const bool host = scene->host != 0;

    ShowTeamName(g, Child(scene, kOptionsFirstTeamName), manager ? uint32_t(SideTeamRecord(*manager, 0)) : 0u,
                 MatchOptionsText::kFirstTeamFormat);
    ShowTeamName(g, Child(scene, kOptionsSecondTeamName),
                 manager ? uint32_t(SideTeamRecord(*manager, 1)) : 0u, MatchOptionsText::kSecondTeamFormat);

    const uint32_t side_list = Child(scene, kOptionsSideList);
    EmptyList(g, side_list);
    // Two items are inserted before their labels are sent, one per side: item 0 is labelled from
    // side 0's team and item 1 from side 1's.
    UiSendQueryList(g, side_list, 0, 2);
    UiSendToResolvedElement(g, side_list, 0, TeamLabel(manager ? uint32_t(SideTeamRecord(*manager, 0)) : 0u));
    UiSendToResolvedElement(g, side_list, 1, TeamLabel(manager ? uint32_t(SideTeamRecord(*manager, 1)) : 0u));

    const uint32_t list1 = Child(scene, kOptionsList1);
    EmptyList(g, list1);
    UiSendQueryList(g, list1, 0, kOption1Items);
    for (uint32_t i = 0; i < kOption1Items; ++i)
        UiSendToResolvedElement(g, list1, i, Load32(match_options_data::kOption1ItemTexts + 4 * i));

    // A console that joined cannot edit: the confirm button is hidden and all six lists are
    // disabled. Its selections are instead driven by the entries OnFrame receives.
    if (online && !host) {
        xui::UiSendShowMessage(g, Child(scene, kOptionsConfirm), 0);
        for (MatchOptionsChild list : {kOptionsSideList, kOptionsFactorList, kOptionsList1, kOptionsList2,
                                       kOptionsList3, kOptionsList4})
            Disable(g, Child(scene, list));
    }

    if (online) {
        ShowMemberNames(g, scene);
        UiSendMessage2016(g, Child(scene, kOptionsLeave), OptionsLocalized(g, MatchOptionsText::kLeaveKey));
    } else {
        xui::UiSendShowMessage(g, Child(scene, kOptionsFirstMemberPanel), 0);
        xui::UiSendShowMessage(g, Child(scene, kOptionsSecondMemberPanel), 0);
    }

    scene->confirm_sent = 0;
    // The same message EmptyList uses, but with start 1 and count 1, so online it concerns only
    // the second item of this list.
    if (online) UiSendMessage2014(g, Child(scene, kOptionsList4), 1, 1);

    const uint32_t factor_list = Child(scene, kOptionsFactorList);
    // The order of the branches matters: the schedule flag wins over online, and online over mode
    // 2. In any other mode the factor list and the focus are left as they are.
    if (manager && ScheduleModeFlag(*manager) != 0) {
        FixFactorList(g, factor_list, MatchOptionsText::kScheduleFactorKey);
        for (MatchOptionsChild list : {kOptionsList1, kOptionsList2, kOptionsList3})
            Disable(g, Child(scene, list));
        // The first three option lists were just disabled, so the focus goes to the side list.
        xui::UiSetFocus(g, side_list, kAnyUser);
    } else if (online) {
        FixFactorList(g, factor_list, MatchOptionsText::kOnlineFactorKey);
        xui::UiSendShowMessage(g, Child(scene, kOptionsGamerCard), 1);
        xui::UiSetFocus(g, host ? list1 : side_list, kAnyUser);
    } else if (mode == 2) {
        FixFactorList(g, factor_list, MatchOptionsText::kMode2FactorKey);
        xui::UiSetFocus(g, list1, kAnyUser);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::OnInit);

uint32_t MenuScene04::OnFrame(Guest& g, uint32_t object, uint32_t, uint32_t) {
    GuestPtr<MenuScene04Object> scene = OptionsOf(object);
    StackBuffer buffer(g, kPeerBufferSize);
    StackBuffer words(g, 8);
    StackBuffer entry_buffer(g, sizeof(TaggedValue));
    auto entry = entry_buffer.As<TaggedValue>();
    const uint32_t transport = CallEntryOf<&GetCachedNetTransport>(g);
    // Drains the channel completely each frame. Rejected messages are already taken off the queue
    // and are only logged, so they cannot hold up later ones. On the host or offline TakesEntry
    // refuses everything, and the loop merely empties the channel.
    while (CallEntryOf<&TakePeerChannelMessage>(g, transport, buffer.address(), words.address(),
                                                words.address() + 4) != 0) {
        const uint32_t length = Load32(words.address());
        const uint32_t peer = Load32(words.address() + 4);
        if (!TakesEntry(scene, buffer.address(), length, peer)) {
            TERN_LOG_WARN("scenes", "match options: dropped a peer message of {} bytes from peer {}", length,
                          peer);
            continue;
        }
        // The same entry buffer serves every pass, so it is cleared to keep one message's fields
        // from showing through in the next.
        std::memset(GuestToHost(entry.address()), 0, sizeof(TaggedValue));
        CallEntryOf<&ReadTaggedValue>(g, entry.address(), buffer.address());
        ApplyOptionEntry(g, scene, entry);
    }
    RefreshIndicators(g, scene);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::OnFrame);

// Sends the host's new choice to the peer. It does not write the options record itself.
uint32_t MenuScene04::OnSelectionChanged(Guest& g, uint32_t object, uint32_t source, uint32_t record,
                                         uint32_t handled) {
    GuestPtr<MenuScene04Object> scene = OptionsOf(object);
    // A missing record becomes -1, which the next test rejects together with negative indices.
    const int32_t index = record ? int32_t(Load32(record)) : -1;
    // Marked as handled before any test, so even ignored changes count as dealt with.
    Store32(handled, 1);
    // Only the host sends. A selection that ApplyOptionEntry makes on the other console can
    // therefore not be echoed back as a new entry.
    if (scene->host == 0 || index < 0) return 0;
    uint8_t value = uint8_t(index);
    int32_t sub_kind = -1;
    if (source == Child(scene, kOptionsSideList)) {
        sub_kind = kOptionsSideEntry;
        // These bits tell the receiver to move the highlight only, without running
        // ApplySideChoice.
        value |= kSideSelectOnlyBits;
    } else if (source == Child(scene, kOptionsList1)) {
        sub_kind = kOptionsList1Entry;
    } else if (source == Child(scene, kOptionsList2) || source == Child(scene, kOptionsList3)) {
        sub_kind = source == Child(scene, kOptionsList2) ? kOptionsList2Entry : kOptionsList3Entry;
        // Folds indices from 2 upwards down by two: 2 is sent as 0 and 3 as 1, while 0 and 1 go
        // out unchanged.
        if (value >= 2) value = uint8_t(value - 2);
    } else if (source == Child(scene, kOptionsList4)) {
        sub_kind = kOptionsList4Entry;
    }
    // Changes from any other element stop here, before a block is allocated.
    if (sub_kind < 0) return 0;
    const uint32_t block = AllocTracked(g, kTaggedEightSize);
    if (block == 0) return 0;
    match_options::SendOptionEntry(g, block, sub_kind, value);
    FreeTracked(g, block);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::OnSelectionChanged);

// Acts only on directions 1 and 3. Missing data reads as 0 and is ignored like any other
// direction.
uint32_t MenuScene04::OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    const uint32_t direction = data ? Load32(data) : 0u;
    if (direction != 1 && direction != 3) return 0;
    HandleTransitionStart(g, object, data, handled);
    if (GuestPtr<UiManager> manager = GetUiManager(g)) OptionsSceneFlag(*manager) = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::OnTransitionStart);

// Only a first data word of 2 has an effect. Offline, the start request is raised and the scene's
// mode becomes the application's input mode. Online, the user slots are refreshed only when there
// is no online manager or its state is 0, and the selection scene's callbacks are removed at the
// end.
uint32_t MenuScene04::OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene04Object> scene = OptionsOf(object);
    if ((data ? Load32(data) : 0u) != 2) return 0;
    RaiseAppRequest(AppRequest::kStateUpdate);
    if (scene->online == 0) {
        RaiseAppRequest(AppRequest::kStart);
        TheTitleApp()->input_mode = int32_t(scene->mode);
    } else {
        const uint32_t manager = GetOnlineManager(g);
        if (manager == 0 || uint32_t(OnlineManagerPtr(manager)->state) == 0)
            CallEntryOf<&RefreshUserSlotsFromUi>(g, kTitleApp, 1u);
    }
    xui::UiSetElementFlag(scene->head.element, 1);
    if (scene->online != 0) CallEntryOf<&RemoveSelectionSceneAppCallbacks>(g);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::OnTransitionEnd);

// Updates the two side control words and swaps the team records if either word changed. Starting
// from a = 0 and b = 1, an exchange gives a = 1 and b = 0 and swaps the teams; a second exchange
// restores both. Without exchange, that same start already matches, so nothing is swapped.
void MenuScene04::ApplySideChoice(Guest& g, uint32_t, uint32_t exchange) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return;
    const uint32_t a_word = SideControlPtr(*manager, 0);
    const uint32_t b_word = SideControlPtr(*manager, 1);
    bool changed = false;
    // Replaces a word only if it holds the expected value, and reports whether it did. Null words
    // and values other than 0 and 1 are left alone and do not count as a change.
    const auto set = [&changed](uint32_t word, uint32_t from, uint32_t to) {
        if (word == 0 || Load32(word) != from) return false;
        Store32(word, to);
        changed = true;
        return true;
    };
    if (exchange != 0) {
        // The second call runs only if the first did nothing; otherwise a word just changed from 0
        // to 1 would be turned straight back to 0.
        if (!set(a_word, 0, 1)) set(a_word, 1, 0);
        if (!set(b_word, 0, 1)) set(b_word, 1, 0);
    } else {
        set(a_word, 1, 0);
        set(b_word, 0, 1);
    }
    if (!changed) return;
    // Side 0's record is saved as a plain value first, because the next line overwrites it.
    const uint32_t a = SideTeamRecord(*manager, 0);
    SideTeamRecord(*manager, 0) = uint32_t(SideTeamRecord(*manager, 1));
    SideTeamRecord(*manager, 1) = a;
    GetSceneSideRecord()->records_swapped = 1;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::ApplySideChoice);

// Turns the first list's index into the stored code: 0 gives 2, 1 gives 5 and 2 gives 8. Any other
// index falls back to 2, and without an options record nothing is stored.
void MenuScene04::StoreOption1Code(Guest& g, uint32_t, int32_t index) {
    GuestPtr<MatchOptionsRecord> options = OptionsRecord(g);
    if (!options) return;
    options->values[0] = index == 1 ? 5 : index == 2 ? 8 : 2;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::StoreOption1Code);

KEL_SCENE_CLASS_BODY(MenuScene04, kOptionsVtable)

}  // namespace title
