/*
 * Builds the guest memory that the team selection scene reads, then opens that scene and drives it
 * with keys, focus moves and datagrams. The constructor must finish filling the team table,
 * progress records, online objects, scene files and strings before OpenSelection runs.
 * OpenSelection stores the scene handle and its object address, and the item, code and focus
 * helpers work on that latest pair. Results come back through guest records, the peers' send
 * slots, the callback lists, the timeline log and a process-wide list filled by a small probe
 * scene class.
 */
#include "tests/menus/selection_scene_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/system_services.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/title_lock.h"
#include "runtime/cpu/function_table.h"
#include "runtime/input/input_system.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "runtime/ui/sdl_windowed_app_context.h"

namespace test {

namespace {

using namespace title;

// The progress load reads the save-game store; the fixture's records stay.
void KeepProgressRecords(Guest&, uint32_t, uint8_t) {}

// The position in this table is the team id: the constructor gives id 7 the letters of entry 7,
// "HAW", which is what kHaw refers to. Reordering entries would break the id constants in the
// header and the codes in GridCodes.
const char* const kNameIds[32] = {"ARC", "BAY", "CAP", "DUN", "ELK", "FOX", "GUL", "HAW", "IRO", "JAY", "KIT",
                                  "LYN", "MAV", "NOR", "OWL", "PIK", "QUA", "RAM", "SUN", "TID", "UNI", "VIP",
                                  "WOL", "XEN", "YAK", "ZEP", "ACE", "BOL", "COB", "DRA", "EAG", "FAL"};

// The probe object is two guest words, a zero and the element handle, and its address goes back
// through `out`. ValueProbeDestroy receives the same address and frees it, so creation and
// destruction must stay on the same heap.
uint32_t ValueProbeCreate(Guest&, uint32_t handle, uint32_t out) {
    const uint32_t object = title::crt::Malloc(8);
    Store32(object, 0);
    Store32(object + 4, handle);
    Store32(out, object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ValueProbeCreate);

uint32_t ValueProbeDestroy(Guest&, uint32_t object) {
    title::crt::Free(object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ValueProbeDestroy);

// Records the word that the init message's data points at, so a test can see what value a scene
// was opened with. Without creation data it records 0, so each init message still adds one entry.
uint32_t ValueProbeProcedure(Guest&, uint32_t, uint32_t message, uint32_t) {
    GuestPtr<xui::UiMessage> m(message);
    if (m->id == xui::kMsgInit) SelectionSceneFixture::ProbeValues().push_back(m->data ? Load32(m->data) : 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ValueProbeProcedure);

// Uses one guest block for everything: the class record at its start, the class name at 64, the
// base name at 96 and the returned handle at 128. The record holds addresses into the block, so
// the block has to outlive the registration.
void RegisterValueProbe(uint32_t block) {
    GuestPtr<xui::UiClassRecord> record(block);
    const uint32_t class_name = block + 64, base_name = block + 96, handle_out = block + 128;
    // Sixteen two-byte units are 32 bytes, exactly the gap between the offsets 64 and 96. A larger
    // limit would let the class name run into the base name.
    tern::memory::WriteGuestWide(class_name, u"ValueProbe", 16);
    tern::memory::WriteGuestWide(base_name, u"Scene", 16);
    record->class_name = class_name;
    record->base_name = base_name;
    record->procedure = GuestAddressOf<&ValueProbeProcedure>();
    record->create = GuestAddressOf<&ValueProbeCreate>();
    record->destroy = GuestAddressOf<&ValueProbeDestroy>();
    EXPECT_EQ(xui::UiRegisterClass(block, handle_out), 0u);
}

}  // namespace

// The list is static because the probe's procedure is a plain function with no fixture to write
// to. It therefore survives from test to test, and the constructor clears it.
std::vector<uint32_t>& SelectionSceneFixture::ProbeValues() {
    static std::vector<uint32_t> values;
    return values;
}

// Turns each active registration into a line such as "2 change 1", in list order and then node
// order. Duplicates are kept, so a callback registered twice shows up twice.
std::vector<std::string> SelectionSceneFixture::ActiveCallbacks(uint32_t scene_object) {
    struct Named {
        uint32_t address;
        const char* name;
    };
    const Named names[] = {{GuestAddressOf<&MenuScene06::OnMemberState>(), "state"},
                           {GuestAddressOf<&MenuScene06::OnMemberChange>(), "change"},
                           {GuestAddressOf<&MenuScene06::OnMemberLeave>(), "leave"},
                           {GuestAddressOf<&MenuScene06::OnConfirmState>(), "confirm"},
                           {GuestAddressOf<&MenuScene06::OnStartKey>(), "start"}};
    std::vector<std::string> out;
    // A node's value is the address of its handler record, and an inactive record can still be
    // linked, so both are checked. A callback outside the table is reported as "?" instead of
    // being dropped, which makes an unexpected registration visible.
    const auto walk = [&](GuestPtr<EventHandlerList> list, const std::string& list_name) {
        for (uint32_t node = list->handlers.head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
            GuestPtr<EventHandlerRecord> record(uint32_t(GuestPtr<RequestListNode>(node)->value));
            if (!record || record->active == 0) continue;
            std::string name = "?";
            for (const Named& n : names)
                if (n.address == uint32_t(record->callback)) name = n.name;
            out.push_back(list_name + " " + name + " " +
                          (uint32_t(record->context) == scene_object ? "1" : "0"));
        }
    };
    // The application's lists are indexed 0 to 3 but printed as 1 to 4; the front end's own list
    // follows under the name "key".
    for (uint32_t list = 0; list < 4; ++list)
        walk(AppHandlerList(TheTitleApp(), list), std::to_string(list + 1));
    walk(FrontEndCallbackList(), "key");
    return out;
}

// Makes the same walk as ActiveCallbacks but ignores which callback is registered, so it also
// counts ones that function would print as "?". A count of 0 for a scene object means no active
// record in these lists still points at it.
size_t SelectionSceneFixture::ActiveWithContext(uint32_t context) {
    size_t count = 0;
    const auto walk = [&](GuestPtr<EventHandlerList> list) {
        for (uint32_t node = list->handlers.head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
            GuestPtr<EventHandlerRecord> record(uint32_t(GuestPtr<RequestListNode>(node)->value));
            if (record && record->active != 0 && uint32_t(record->context) == context) ++count;
        }
    };
    for (uint32_t list = 0; list < 4; ++list) walk(AppHandlerList(TheTitleApp(), list));
    walk(FrontEndCallbackList());
    return count;
}

// This order fixes who is next to whom on screen, and it differs from id order: HAW at index 3
// lies at x = 180 and DUN at index 4 at x = 240. The grid move tests depend on DUN being to the
// right of HAW.
const std::vector<std::string>& SelectionSceneFixture::GridCodes() {
    static const std::vector<std::string> codes = {"ARC", "BAY", "CAP", "HAW", "DUN", "EAG", "FAL"};
    return codes;
}

std::string SelectionSceneFixture::SelectionText(title::SelectionText text) {
    return tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(SelectionTextAddress(text), 19));
}

// Takes child ids from the selection's own text table, so the scene finds its children under the
// names it looks for. Indentation sets the nesting: each grid item holds its visual, and the
// visual holds the Owner label.
std::string SelectionSceneFixture::SceneFile() {
    const auto id = [](uint32_t child) { return SelectionText(SelectionChildId(child)); };
    std::string file = "MenuScene06 selection rect=0,0,640,480\n";
    for (uint32_t i = 0; i < kSelectionChildCount; ++i) {
        // Both ids belong to grid items that the loop over GridCodes writes further down, so
        // writing them here as well would put the same id in the scene twice.
        if (i == kCurrentA || i == kCurrentB) continue;  // the items of the default codes
        // The focus group must be focusable, because a user whose move clashes with the other
        // cursor is parked on it. Its place at y = 400 keeps it out of the grid row at y = 100.
        if (i == kFocusGroup) {
            file += "  MenuScene05 " + id(i) + " rect=0,400,20,20 focusable=1\n";
        } else if (i == kFixedItemA || i == kFixedItemB) {
            file += "  MenuScene05 " + id(i) + " rect=" + std::to_string(i == kFixedItemA ? 300 : 360) +
                    ",300,20,20 focusable=1\n";
        } else if (i == kAltListA || i == kAltListB) {
            file += "  List " + id(i) + " rect=0,0,1,1 focusable=0\n";
        } else if (i == kConfirmMarkA || i == kConfirmMarkB) {
            file += "  Visual " + id(i) +
                    " rect=0,0,1,1 timeline=10 frames=idle:0,idle_end:1,mark_on:2,mark_on_end:3,mark_off:4,"
                    "mark_off_end:5\n";
        } else {
            file += "  Text " + id(i) + " rect=0,0,1,1\n";
        }
    }
    file += "  Text " + SelectionText(title::SelectionText::kLocalConfirmHintId) + " rect=0,0,1,1\n";
    for (size_t i = 0; i < GridCodes().size(); ++i) {
        const std::string& code = GridCodes()[i];
        file += "  MenuScene05 Item" + code + " rect=" + std::to_string(60 * i) + ",100,40,40 focusable=1\n";
        // Each state has a start and an end frame. The cursor state covers frames 2 to 3, which
        // are the numbers the tests look for in a logged line such as "play VisBAY 2 2 3".
        file += "    Visual Vis" + code +
                " rect=0,0,40,40 timeline=20 frames=idle:0,idle_end:1,cursor:2,cursor_end:3,confirm:4,"
                "confirm_end:5,hold:6,hold_end:7\n";
        file += "      Text Owner rect=0,0,40,10\n";
    }
    // Button ids count from 1, and x = 100 * b puts the sixth at 600 to 620, still inside the 640
    // wide scene.
    for (uint32_t b = 1; b <= 6; ++b) {
        file += "  Button " + SelectionText(SelectionButtonId(b)) + " rect=" + std::to_string(100 * b) +
                ",460,20,10\n";
    }
    file += "  Button " + SelectionText(title::SelectionText::kButton4TargetId) + " rect=600,300,10,10\n";
    return file;
}

SelectionSceneFixture::SelectionSceneFixture() {
    // The previous entry is kept because the replacement is made in the function table, not in
    // this object; the destructor has to put it back for whatever runs next.
    replaced_load_ = tern::runtime::OverrideFunction(GuestAddressOf<&LoadProgressRecords>(),
                                                     &TranslatedEntry<&KeepProgressRecords>);
    for (int32_t id = 0; id < 32; ++id) {
        // Slots in the group table are 4-byte guest addresses, so id 7 is stored at offset 28. The
        // same address goes into teams_ at the same index, which lets Team compare side records by
        // address. The fourth name unit is the terminating zero.
        const uint32_t team = Alloc(sizeof(RosterTeam));
        GuestPtr<RosterTeam> t(team);
        t->id = id;
        for (uint32_t c = 0; c < 3; ++c) t->short_name[c] = uint16_t(kNameIds[id][c]);
        t->short_name[3] = 0;
        Store32(kGroupRecordTable + 4 * uint32_t(id), team);
        teams_.push_back(team);
    }
    GuestPtr<UiManager> manager = GetUiManager(guest());
    for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
        const uint32_t record = Alloc(sizeof(ProgressRecord));
        // Marked completed by default because an item whose schedule is not completed cannot be
        // taken; SetCompleted changes this for a single team.
        GuestPtr<ProgressRecord>(record)->flags[kScheduleCompleted] = 1;
        ScheduleRecords(*manager)[i] = record;
    }
    // User 0 is the first player. The tests use no controller 99, so there is no second player
    // until a test calls SetPlayers again.
    SetPlayers(0, 99);
    // One word for each side, side B's 4 bytes after side A's. The starting value 0xEE makes a
    // write through either pointer recognisable, even a write of 0.
    control_words_ = Alloc(8);
    Store32(control_words_, 0xEE);
    Store32(control_words_ + 4, 0xEE);
    SideControlPtr(*manager, 0) = control_words_;
    SideControlPtr(*manager, 1) = control_words_ + 4;
    ProbeValues().clear();
    // The 160 bytes cover the layout used by RegisterValueProbe, whose last part starts at offset
    // 128.
    RegisterValueProbe(Alloc(160));

    // The online manager registers for system notifications when it is made.
    Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
    Store32(system_services_data::kSystemServices, Alloc(64));
    GetOnlineManager(guest());

    transport_ = GetCachedNetTransport(guest());
    NetLayerPtr layer(transport_);
    layer->send_lock = CreateLock(guest());
    layer->receive_lock = CreateLock(guest());
    // These two peers get the indices 0 and 1, which Peer, TakeSent and Receive expect and for
    // which receive_sequence_ has its two counters.
    CreateNetPeer(guest(), layer, 0x0A000001, 0);
    CreateNetPeer(guest(), layer, 0x0A000002, 0);

    WriteScene("selection.scn", SceneFile());
    // Every follow-on scene named here is replaced by a probe scene, so opening one records its
    // creation value in ProbeValues instead of running a real scene.
    for (auto file : {title::SelectionText::kMatchOptionsSceneFile, title::SelectionText::kAuxSceneFile,
                      title::SelectionText::kLayoutSceneFile, title::SelectionText::kNextSceneFile})
        WriteScene(SelectionText(file), "ValueProbe next\n  Button go rect=0,0,10,10\n");
    WriteStringTable({{"SEL_STATUS", "Choose"},
                      {"SEL_WAIT", "Waiting"},
                      {"SEL_READY", "Ready"},
                      {"SEL_CHOOSE", "Pick side B"},
                      {"SEL_RELEASE", "Released"},
                      {"SEL_JOIN", "Joined"},
                      {"SEL_BUSY", "Busy"},
                      {"SEL_IDLE", "Idle"},
                      {"SEL_PEER_LEFT", "Peer left"},
                      {"SEL_LAYOUT", "Layout"},
                      {"SEL_VERSUS", "Versus"}});
    ClearReports();
}

// Runs before the SceneKit destructor. The two service words point at blocks allocated by this
// fixture, so they are zeroed here and do not carry over into a later test.
SelectionSceneFixture::~SelectionSceneFixture() {
    Store32(system_services_data::kSystemServices, 0);
    Store32(system_services_data::kSystemEventDispatcher, 0);
    tern::runtime::OverrideFunction(GuestAddressOf<&LoadProgressRecords>(), replaced_load_);
}

// The init bytes are read by position: online, side flag, user, layout. A second call replaces
// scene_ and object_ but leaves the earlier scene alive, so a test that needs the older one must
// keep its handle.
uint32_t SelectionSceneFixture::OpenSelection(uint8_t online, uint8_t side_flag, uint8_t user,
                                              uint8_t alt_layout, bool show) {
    const uint32_t init = Alloc(4);
    Store8(init, online);
    Store8(init + 1, side_flag);
    Store8(init + 2, user);
    Store8(init + 3, alt_layout);
    scene_ = Open("selection.scn", init);
    EXPECT_NE(scene_, 0u);
    object_ = ObjectOf(scene_);
    if (show) Show(scene_);
    return scene_;
}

uint32_t SelectionSceneFixture::Item(const std::string& code) const {
    return xui::FindElement(scene_, "Item" + code);
}

// Side 0 reads code_a and any other value reads code_b. The length of 3 matches the three-letter
// team codes.
std::string SelectionSceneFixture::Code(uint32_t side) const {
    return tern::text::Utf16ToUtf8(
        tern::memory::ReadGuestWide(side == 0 ? Obj().At(&MenuScene06Object::code_a).address()
                                              : Obj().At(&MenuScene06Object::code_b).address(),
                                    3));
}

// The search starts at the item's visual because the label in each visual has the same id,
// "Owner"; a search from the scene could not tell them apart.
std::string SelectionSceneFixture::OwnerText(const std::string& code) const {
    const uint32_t visual = xui::FindElement(scene_, "Vis" + code);
    return State(xui::FindElement(visual, "Owner")).text;
}

uint32_t SelectionSceneFixture::Team(int32_t name_id) const { return teams_[size_t(name_id)]; }

uint32_t SelectionSceneFixture::SideRecord(uint32_t side) {
    return SideTeamRecord(*GetUiManager(guest()), side);
}

void SelectionSceneFixture::SetPlayers(int32_t first, int32_t second) {
    GuestPtr<UiManager> manager = GetUiManager(guest());
    ActiveUserIndex(*manager) = first;
    SecondUserIndex(*manager) = second;
}

void SelectionSceneFixture::SetCompleted(int32_t name_id, uint8_t completed) {
    GuestPtr<ProgressRecord>(ScheduleRecords(*GetUiManager(guest()))[uint32_t(name_id)])
        ->flags[kScheduleCompleted] = completed;
}

// Returns a reference into guest memory, so a test can assign through it, as in Locked(0) = 1.
uint8_t& SelectionSceneFixture::Locked(uint32_t side) { return SideLockedByte(*GetUiManager(guest()), side); }

// The user travels in the top byte of the fourth word, so user 1 becomes 0x01000000. The return
// value is the handled word, where 0 means the receiver left the key alone; the send status is
// available only through `result`.
uint32_t SelectionSceneFixture::Key(uint32_t element, uint16_t key, uint8_t user, uint32_t* result) {
    uint32_t handled = 0;
    const uint32_t status = Send(element, xui::kMsgKeyDown, {key, 0, 0, uint32_t(user) << 24}, &handled);
    if (result) *result = status;
    return handled;
}

// Moves the real focus before telling the scene, so a handler that queries the focus finds it
// already on `element`. The user sits in the top byte of the record, as it does for a key.
void SelectionSceneFixture::FocusMoved(uint32_t element, uint8_t user) {
    xui::UiSetFocus(guest(), element, user);
    const uint32_t record = Alloc(4);
    Store32(record, uint32_t(user) << 24);
    Send(scene_, xui::kMsgNotify, {2, element, 0, record});
}

GuestPtr<NetPeer> SelectionSceneFixture::Peer(uint32_t index) {
    return GuestPtr<NetPeer>(GetNetPeerAt(guest(), NetLayerPtr(transport_), index));
}

// Slot position says nothing about age, so payloads are paired with their sequence numbers and
// sorted by them. Freeing each slot after copying it means the next call returns only what was
// queued since.
std::vector<std::vector<uint8_t>> SelectionSceneFixture::TakeSent(uint32_t peer) {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> found;
    for (NetSlot& slot : Peer(peer)->ordered.send) {
        if (slot.type == kFreeNetSlot) continue;
        found.emplace_back(slot.sequence,
                           std::vector<uint8_t>(slot.payload, slot.payload + uint16_t(slot.length)));
        slot.type = kFreeNetSlot;
    }
    std::sort(found.begin(), found.end());
    std::vector<std::vector<uint8_t>> sent;
    for (auto& f : found) sent.push_back(f.second);
    return sent;
}

// Fills the first free receive slot and numbers it from a counter kept for each peer, starting at
// 0. The counter advances only when a slot is found, so a failed call leaves no gap in the
// sequence.
void SelectionSceneFixture::Receive(uint32_t peer, const std::vector<uint8_t>& payload) {
    NetPeerChannel& channel = Peer(peer)->ordered;
    for (NetSlot& slot : channel.receive) {
        if (slot.type != kFreeNetSlot) continue;
        slot.type = kOrderedDatagram;
        slot.sequence = receive_sequence_[peer]++;
        slot.length = uint16_t(payload.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!payload.empty()) std::memcpy(slot.payload, payload.data(), payload.size());
        return;
    }
    ADD_FAILURE() << "no free receive slot";
}

std::vector<std::string> SelectionSceneFixture::Timelines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : xui::TimelineLog()) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test: "play VisBAY" keeps "play VisBAY 2 2 3".
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

std::unique_ptr<tern::ui::Window> SelectionSceneFixture::OpenWindow(tern::ui::SDLWindowedAppContext& context,
                                                                    const char* title) {
    auto window = tern::ui::Window::Create(context, title);
    if (!window) return nullptr;
    window->SetDesiredLogicalSize(160, 120);
    return window->Open() ? std::move(window) : nullptr;
}

// Checks the condition before pumping, so one that already holds costs no events. The check after
// the loop counts a condition that became true during the last pump, even if the time ran out.
bool SelectionSceneFixture::PumpUntil(tern::ui::SDLWindowedAppContext& context,
                                      const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) context.PumpOnce(5);
    return done();
}

uint16_t SelectionSceneFixture::ControllerButtons() {
    tern::input::X_INPUT_STATE state{};
    // 0xFFFF keeps a missing controller apart from a connected one with nothing pressed, so
    // waiting for 0 cannot succeed on a disconnected controller.
    return Input().GetStateForUI(1, &state) == tern::input::kInputSuccess ? uint16_t(state.gamepad.buttons)
                                                                          : uint16_t(0xFFFF);
}

// Compares the whole buttons word with `bit`, so another held button makes the wait fail. The
// frames run between press and release let the UI see the button down; without them both changes
// could fall between two reads.
void SelectionSceneFixture::PressController(tern::ui::SDLWindowedAppContext& context, SDL_Joystick* joystick,
                                            SDL_GameControllerButton button, uint16_t bit) {
    SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
    EXPECT_TRUE(PumpUntil(context, [&] { return ControllerButtons() == bit; }));
    PumpFrames();
    SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
    EXPECT_TRUE(PumpUntil(context, [&] { return ControllerButtons() == 0; }));
    PumpFrames();
}

}  // namespace test
