/*
 * Lays out the running match, its roster slots and their states at fixed byte offsets, and names
 * the global addresses that lead to them. The match refers to its teams and play state by address,
 * and a slot does the same for its state and player. Functions working on the match keep their
 * flags, timers and spots in the Match record, so one call can leave state for a later one. The
 * pad members hold the offsets in place, and the assertions stop the build when a size or a
 * checked offset moves.
 */
#pragma once
// The running match and the globals the match set-up reads and writes.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kCurrentMatch = 0x822c4640;  // pointer to the running Match
// Side words of the two controller pads: 0 or 1 is the side the pad plays for,
// any other value keeps the pad out of the match.
inline constexpr uint32_t kPad0SideWord = 0x822c464c;
inline constexpr uint32_t kPad1SideWord = 0x822c4650;
// Holds 0 while there is no sink; PostMatchEvent and QueryMatchEventSink test for that before
// using it.
inline constexpr uint32_t kMatchEventSinkPointer = 0x822c50b8;
// Can be 0, in which case the team keys of the options text are reported and ignored.
inline constexpr uint32_t kRosterBlockPointer = 0x822c4980;

// Fields of the application object the match set-up reads.
inline constexpr uint32_t kTitleAppAddress = 0x822c4fa0;
// Ten four-byte pointers take 0x28 bytes, so the list ends at 0x5c, short of the session pointer
// at 0x60.
inline constexpr uint32_t kTitleAppSlotPointers = kTitleAppAddress + 0x34;  // ten PlayerSlot pointers
inline constexpr uint32_t kTitleAppMatchSession = kTitleAppAddress + 0x60;
inline constexpr uint32_t kTitleAppMatch = kTitleAppAddress + 0x90;

inline constexpr int kPlayerSlotCount = 10;
// Two teams of ten: records 0 to 9 belong to team 0 and 10 to 19 to team 1.
inline constexpr int kRosterEntryCount = 20;
inline constexpr uint32_t kMatchSize = 420;
inline constexpr uint32_t kTeamSize = 280;
inline constexpr uint32_t kPlayStateSize = 236;
inline constexpr uint32_t kSnapshotStoreSize = 44;

// A new member has to take the place of pad bytes, or each offset after it shifts. Members are
// addressed by these offsets from outside C++ member access too, as with the spots handed on by
// address.
struct Match {
    uint8_t ready;  // +0
    uint8_t pad1[3];
    be<float> step_balance;       // +4
    be<float> step_phase;         // +8
    uint8_t clock_reset_pending;  // +12
    // Nonzero while a step is run again: LogMatchMoment then stays silent, and PostMatchEvent
    // passes the flag to the sink.
    uint8_t resimulating;         // +13
    uint8_t predicting;           // +14
    uint8_t pad15;
    be<int32_t> step_index;              // +16
    be<int32_t> first_unconfirmed_step;  // +20
    uint8_t byte24;
    uint8_t pad25[3];
    be<uint32_t> snapshot_store;  // +28
    uint8_t first_checkpoint;     // +32
    uint8_t pad33[3];
    be<uint32_t> older_checkpoint;     // +36
    be<uint32_t> newer_checkpoint;     // +40
    be<int32_t> next_self_check_step;  // +44
    be<float> elapsed_time;            // +48
    be<float> attack_direction;        // +52
    be<float> defend_direction;        // +56
    be<uint32_t> team0;                // +60
    be<uint32_t> team1;                // +64
    be<uint32_t> play_state;           // +68
    // Set by each posted event. IsPlayStopped reports it as 0 while stop_reason is 2.
    uint8_t play_stopped;              // +72
    uint8_t pad73[3];
    be<int32_t> opening_side;             // +76
    be<int32_t> restart_kind;             // +80
    be<float> restart_spot[3];            // +84
    be<int32_t> restart_side;             // +96
    be<float> restart_spot_candidate[3];  // +100
    be<int32_t> attempt_kind;             // +112
    be<int32_t> attempt_slot;             // +116
    be<int32_t> attempts_left;            // +120
    uint8_t lineup_change_pending;        // +124
    uint8_t front_court_reached;          // +125
    // Written when the late shot is posted and read when it is resolved, to choose between the
    // scored and missed events.
    uint8_t score_pending;                // +126
    // Works as a pair with the next flag: 1 and 0 once the shot is posted, 0 and 1 once it is
    // resolved.
    uint8_t late_shot_pending;            // +127
    uint8_t late_shot_resolved;           // +128
    uint8_t pad129[3];
    // Where the ball is predicted to be after the flight time given to PostHolderMatchEvents.
    be<float> ball_spot_after_score[3];  // +132
    be<float> score_delay_timer;         // +144
    // Rests at the image's timer rest value. FinishViolationStop runs the restart if it finds the
    // timer above that.
    be<float> reaction_timer;            // +148
    uint8_t reaction_pending;            // +152
    uint8_t pad153[3];
    // Filled by PostViolation and handed on by address in RunViolationRestart, so its three floats
    // must stay together in x, y, height order.
    be<float> reaction_spot[3];        // +156
    be<float> possession_clock;        // +168
    uint8_t possession_clock_running;  // +172
    uint8_t possession_clock_shown;    // +173
    uint8_t pad174[2];
    be<uint32_t> rollback_snapshot;  // +176
    be<uint32_t> random_seed;        // +180: the match random generator's mirror word
    be<float> momentum;              // +184
    be<float> momentum_hold_timer;   // +188
    be<int32_t> selected_slot;       // +192
    be<int32_t> selected_pad;        // +196
    uint8_t selection_active;        // +200
    uint8_t pad201[3];
    be<int32_t> lineup0[5];            // +204
    be<int32_t> lineup1[5];            // +224
    be<int32_t> incoming0[5];          // +244
    be<int32_t> incoming1[5];          // +264
    be<int32_t> outgoing0[5];          // +284
    be<int32_t> outgoing1[5];          // +304
    be<int32_t> lineup_change_count0;  // +324
    be<int32_t> lineup_change_count1;  // +328
    // RequestSideStop writes 1; a value of 2 makes IsPlayStopped answer 0.
    be<int32_t> stop_reason;           // +332
    be<int32_t> stop_side;             // +336
    // For a side's stop, the asking player's slot counted within the side, so slot 5 on side 1 is
    // 0.
    be<int32_t> stop_value;            // +340
    uint8_t possession_change_cued;    // +344
    uint8_t pad345[3];
    be<float> since_possession_change;  // +348
    uint8_t last_event_code;            // +352
    uint8_t step_gate;                  // +353
    uint8_t overlay_timer_armed;        // +354
    uint8_t pad355;
    be<float> overlay_timer;  // +356
    uint8_t hud_timer_armed;  // +360
    uint8_t pad361[3];
    be<float> hud_timer;             // +364
    // Nonzero makes ExpireStopTimer score the basket; zero makes it fire cue 0 and apply the play
    // state's change.
    uint8_t stop_timer_resets_pass;  // +368
    uint8_t pad369[3];
    be<float> stop_timer;             // +372
    be<float> last_attack_direction;  // +376
    uint8_t live_step;                // +380
    uint8_t waiting_for_peer;         // +381
    uint8_t pad382[2];
    be<int32_t> words384[3];
    uint8_t peer_release_enabled;  // +396
    uint8_t pad397[3];
    be<float> allowance_raise_timer;   // +400
    be<int32_t> prediction_allowance;  // +404
    be<float> allowance_lower_timer;   // +408
    uint8_t pad_button_flags[2];       // +412
    uint8_t pad414[2];
    be<float> back_half_timer;  // +416
};
// The last member starts at 416 and takes four bytes, which gives the 420 of kMatchSize.
static_assert(sizeof(Match) == kMatchSize);
static_assert(offsetof(Match, step_index) == 16);
static_assert(offsetof(Match, snapshot_store) == 28);
static_assert(offsetof(Match, team0) == 60);
static_assert(offsetof(Match, play_stopped) == 72);
static_assert(offsetof(Match, restart_spot_candidate) == 100);
static_assert(offsetof(Match, ball_spot_after_score) == 132);
static_assert(offsetof(Match, reaction_spot) == 156);
static_assert(offsetof(Match, rollback_snapshot) == 176);
static_assert(offsetof(Match, random_seed) == 180);
static_assert(offsetof(Match, lineup0) == 204);
static_assert(offsetof(Match, outgoing1) == 304);
static_assert(offsetof(Match, stop_reason) == 332);
static_assert(offsetof(Match, last_event_code) == 352);
static_assert(offsetof(Match, stop_timer) == 372);
static_assert(offsetof(Match, live_step) == 380);
static_assert(offsetof(Match, peer_release_enabled) == 396);
static_assert(offsetof(Match, pad_button_flags) == 412);
static_assert(offsetof(Match, back_half_timer) == 416);

// One of the ten roster slots of the application object.
struct PlayerSlot {
    be<uint32_t> vtable;             // +0
    be<uint32_t> render_object;      // +4 (draw layer 4)
    be<uint32_t> controller_object;  // +8: the slot's presentation controller
    be<int32_t> slot_index;          // +12
    be<uint32_t> state;              // +16: PlayerSlotState, 0 when its allocation failed
    uint8_t unset20[4];
    be<float> float24;
    be<float> float28;
    be<uint32_t> player;          // +32: Player, 0 when its allocation failed
    be<uint32_t> render_object2;  // +36 (draw layer 6)
};
static_assert(sizeof(PlayerSlot) == 40);
static_assert(offsetof(PlayerSlot, state) == 16);
static_assert(offsetof(PlayerSlot, player) == 32);

// The slot's registered state; its first 12 bytes are the player's court
// position, so a restore moves the players with the rest of the match.
struct PlayerSlotState {
    be<float> position[3];  // x, y on the court plane, then height
    be<float> velocity[3];  // +12
    uint8_t fields24[4];
    be<int32_t> word28;
    uint8_t fields32[4];
    be<int32_t> word36;
    uint8_t fields40[8];
    be<int32_t> word48;        // the controller's roster class
    be<uint32_t> roster_word;  // +52: the controller's roster word
    uint8_t holds_ball;        // +56
    uint8_t byte57;
    uint8_t byte58;
    uint8_t byte59;
};
// Ends at byte59 with no padding after it, so another byte member would grow the state to 64.
static_assert(sizeof(PlayerSlotState) == 60);
static_assert(offsetof(PlayerSlotState, velocity) == 12);
static_assert(offsetof(PlayerSlotState, word28) == 28);
static_assert(offsetof(PlayerSlotState, word36) == 36);
static_assert(offsetof(PlayerSlotState, word48) == 48);
static_assert(offsetof(PlayerSlotState, holds_ball) == 56);

}  // namespace title
