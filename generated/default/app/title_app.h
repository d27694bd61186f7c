#pragma once
// The title's one application object: a static object that holds the match's
// objects, the match mode, the request bytes and queue the frame serves, four
// handler lists for menu callbacks and the frame-timing fields.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/request_list.h"
#include "generated/default/title_function.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

constexpr uint32_t kTitleApp = 0x822c4fa0;
constexpr uint32_t kTitleAppVtable = 0x8200ddd4;
constexpr uint32_t kTitleAppBaseVtable = 0x8200d66c;
constexpr uint32_t kTitleAppPlayerSlots = kTitleApp + 0x34;  // ten words
// Per side (0, 1): the changed byte, then five starter words (the roster slot
// playing at each court position).
constexpr uint32_t TitleAppChangedByte(uint32_t side) { return kTitleApp + (side == 0 ? 0x04 : 0x1c); }
constexpr uint32_t TitleAppStarterWord(uint32_t side, uint32_t k) {
    return TitleAppChangedByte(side) + 4 + 4 * k;
}

constexpr uint32_t kAppSlotCount = 10;
constexpr uint32_t kAppSideSlots = 5;
constexpr uint32_t kAppHandlerListCount = 4;
constexpr uint32_t kAppRequestByteCount = 5;
constexpr int32_t kNoInputMode = 99;

// The match mode word.
enum AppMode : int32_t { kAppFrontEnd = 0, kAppMatchRunning = 1, kAppMatchGated = 2 };

struct TitleApp {
    be<uint32_t> vtable;
    uint8_t busy0;  // +0x04
    uint8_t pad05[3];
    be<int32_t> slot_index0[kAppSideSlots];  // +0x08: entry i = i
    uint8_t busy1;                           // +0x1c
    uint8_t pad1d[3];
    be<int32_t> slot_index1[kAppSideSlots];    // +0x20
    be<uint32_t> player_slots[kAppSlotCount];  // +0x34: sides 0 (0..4) and 1 (5..9)
    be<uint32_t> overlay_element;              // +0x5c (+92)
    be<uint32_t> match_session;                // +0x60: MatchSession
    be<uint32_t> render_only_element;          // +0x64
    be<uint32_t> state_element;                // +0x68
    be<uint32_t> figure_group_element;         // +0x6c
    be<uint32_t> side_figure_element[2];       // +0x70, +0x74
    be<uint32_t> app_object;                   // +0x78: made at start, kept to the end
    be<uint32_t> front_end;                    // +0x7c: 0 in a direct match
    be<uint32_t> score_element;                // +0x80
    be<uint32_t> side_model_element[2];        // +0x84, +0x88: 0 for a side without a selection
    be<uint32_t> clip_figure_element;          // +0x8c (16 bytes)
    be<uint32_t> match;                        // +0x90
    be<uint32_t> word94;
    be<uint32_t> input_log;                                // +0x98: MatchInputLog
    be<int32_t> mode;                                      // +0x9c: AppMode
    EventHandlerList handler_lists[kAppHandlerListCount];  // +0xa0
    uint8_t request_bytes[kAppRequestByteCount];           // +0xd0: requests 208 to 212
    uint8_t padd5[3];
    be<int32_t> input_mode;     // +0xd8
    RequestList requests;       // +0xdc: AppRequest addresses
    be<uint32_t> request_lock;  // +0xe4
    be<uint32_t> pads;          // +0xe8
    be<int32_t> hold_counter;   // +0xec
    be<uint32_t> wordf0;
    be<float> last_frame_start;  // +0xf4
    uint8_t step_freeze;         // +0xf8
    uint8_t padf9[3];
    be<float> frame_time_sum;  // +0xfc
    be<float> last_measured;   // +0x100
    be<float> last_timed;      // +0x104
    be<uint32_t> pad_set;      // +0x108
    be<uint32_t> render_word;  // +0x10c
    uint8_t match_from_file;   // +0x110
    uint8_t byte111;
    uint8_t pad112[2];
    be<uint32_t> word114;
    be<uint32_t> event_sink;           // +0x118
    uint8_t others11c[0x180 - 0x11c];  // globals of other parts of the title
    be<uint32_t> presentation_level;   // +0x180
    uint8_t others184[0x19c - 0x184];
    be<uint32_t> word19c;  // +0x19c
};
static_assert(offsetof(TitleApp, slot_index0) == 0x08 && offsetof(TitleApp, busy1) == 0x1c);
static_assert(offsetof(TitleApp, slot_index1) == 0x20 && offsetof(TitleApp, player_slots) == 0x34);
static_assert(offsetof(TitleApp, overlay_element) == 92 && offsetof(TitleApp, match_session) == 96);
static_assert(offsetof(TitleApp, render_only_element) == 100 && offsetof(TitleApp, state_element) == 104);
static_assert(offsetof(TitleApp, figure_group_element) == 108 &&
              offsetof(TitleApp, side_figure_element) == 112);
static_assert(offsetof(TitleApp, app_object) == 120 && offsetof(TitleApp, front_end) == 124);
static_assert(offsetof(TitleApp, score_element) == 128 && offsetof(TitleApp, side_model_element) == 132);
static_assert(offsetof(TitleApp, clip_figure_element) == 140 && offsetof(TitleApp, match) == 144);
static_assert(offsetof(TitleApp, input_log) == 152 && offsetof(TitleApp, mode) == 156);
static_assert(offsetof(TitleApp, handler_lists) == 0xa0 && offsetof(TitleApp, request_bytes) == 0xd0);
static_assert(offsetof(TitleApp, input_mode) == 0xd8 && offsetof(TitleApp, requests) == 0xdc);
static_assert(offsetof(TitleApp, request_lock) == 0xe4 && offsetof(TitleApp, pads) == 0xe8);
static_assert(offsetof(TitleApp, last_frame_start) == 0xf4 && offsetof(TitleApp, step_freeze) == 0xf8);
static_assert(offsetof(TitleApp, pad_set) == 0x108 && offsetof(TitleApp, match_from_file) == 0x110);
static_assert(offsetof(TitleApp, event_sink) == 0x118 && offsetof(TitleApp, presentation_level) == 0x180);
static_assert(offsetof(TitleApp, word19c) == 0x19c && sizeof(TitleApp) == 0x1a0);

using TitleAppPtr = GuestPtr<TitleApp>;
inline TitleAppPtr TheTitleApp() { return TitleAppPtr(kTitleApp); }
// Words other subsystems store through by address.
inline constexpr uint32_t kTitleAppModeWord = kTitleApp + offsetof(TitleApp, mode);
inline constexpr uint32_t kTitleAppUiModeRequest = kTitleApp + offsetof(TitleApp, request_bytes) + 3;  // request 211

// The application object's handler lists (0 to 3).
inline GuestPtr<EventHandlerList> AppHandlerList(TitleAppPtr app, uint32_t list) {
    return GuestPtr<EventHandlerList>(app.address() + uint32_t(offsetof(TitleApp, handler_lists)) +
                                      uint32_t(sizeof(EventHandlerList)) * list);
}

void ConstructTitleApp(Guest& g, uint32_t app);
// Also frees the queued requests, which nothing else would free at exit.
void DestroyTitleApp(Guest& g, uint32_t app);
uint32_t DeleteTitleApp(Guest& g, uint32_t app, uint32_t flags);
// The base class's deleting destructor (slot 0 of its table): back to the base
// table, freed when bit 0 of `flags` is set. Gives the object.
uint32_t DeleteTitleAppBase(Guest& g, uint32_t object, uint32_t flags);

// Start-up: the online worker, the presentation lists, and either the front end
// or (with the direct-match flag) a match straight away in the input mode the
// command line names.
void InitAppObject(Guest& g, TitleAppPtr app, GuestPtr<char> command_line);

// Purges the handlers removed since the last call. Holds the request lock, so
// the render thread never walks a record that is being freed.
void CompactAppHandlerLists(Guest& g, TitleAppPtr app);

void AddAppHandler0(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context);
void RemoveAppHandler0(Guest& g, TitleAppPtr app, uint32_t callback);
void AddAppHandler1(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context);
void RemoveAppHandler1(Guest& g, TitleAppPtr app, uint32_t callback);
void AddAppHandler2(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context);
void RemoveAppHandler2(Guest& g, TitleAppPtr app, uint32_t callback);
void AddAppHandler3(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context);
void RemoveAppHandler3(Guest& g, TitleAppPtr app, uint32_t callback);

// Unless a quit is requested: the presentation, the match and its input log
// start again. Parts that do not exist (a direct match without options) are
// skipped.
void RestartAppMatch(Guest& g);

}  // namespace title
