#pragma once
// The referee's record of the match: phase, clock, period, points, team
// stoppages and the transition timers, with the summary block the
// presentation copies every frame.

#include <cstddef>
#include <cstdint>

#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

struct PlayStateSummary {
    be<float> clock;        // +0
    be<int32_t> step_lead;  // +4: live-only, the driver's state
    be<int32_t> points[2];  // +8
    uint8_t play_stopped;   // +16
    uint8_t pad17[3];
    be<uint32_t> stop_event;    // +20: text of the last stop event
    be<int32_t> allowance[2];   // +24
    be<int32_t> team_words[2];  // +32
    uint8_t team_bytes[2];      // +40
    uint8_t pad42[2];
    be<int32_t> phase;              // +44
    be<float> side_change_value;    // +48
    be<float> scoring_zone_value;   // +52
    be<float> side_levels[2];       // +56
    be<int32_t> step_lead_bound;    // +64: live-only, the driver's state
    be<int32_t> side0_lists[2][5];  // +68
    be<int32_t> side1_list_count;   // +108
    be<int32_t> side1_lists[2][5];  // +112
    be<float> lead_in_timer;        // +152
};
static_assert(sizeof(PlayStateSummary) == 156);
static_assert(offsetof(PlayStateSummary, stop_event) == 20);
static_assert(offsetof(PlayStateSummary, phase) == 44);
static_assert(offsetof(PlayStateSummary, step_lead_bound) == 64);
static_assert(offsetof(PlayStateSummary, side1_list_count) == 108);
static_assert(offsetof(PlayStateSummary, lead_in_timer) == 152);

struct PlayState {
    be<int32_t> phase;      // +0
    uint8_t clock_running;  // +4
    uint8_t pad5[3];
    be<float> clock;                    // +8: seconds left in the period
    be<float> lead_in_timer;            // +12
    be<int32_t> period;                 // +16: -1 before the first period
    be<int32_t> points[2];              // +20
    be<int32_t> stoppage_allowance[2];  // +28
    uint8_t stoppage_active;            // +36
    uint8_t pad37[3];
    be<int32_t> stoppage_queue[3];  // +40: -1 marks a free slot
    be<int32_t> last_code;          // +52
    be<int32_t> pending_stoppage;   // +56
    be<int32_t> next_phase;         // +60
    be<float> transition_timer;     // +64
    uint8_t resume_flag;            // +68
    uint8_t hold_flag;              // +69
    uint8_t pad70[2];
    PlayStateSummary summary;     // +72
    uint8_t refresh_pending;      // +228
    uint8_t lead_in_cue_pending;  // +229
    uint8_t pad230[2];
    be<float> sequence_timer;  // +232
};
static_assert(sizeof(PlayState) == 236);
static_assert(offsetof(PlayState, clock) == 8);
static_assert(offsetof(PlayState, period) == 16);
static_assert(offsetof(PlayState, points) == 20);
static_assert(offsetof(PlayState, stoppage_queue) == 40);
static_assert(offsetof(PlayState, transition_timer) == 64);
static_assert(offsetof(PlayState, resume_flag) == 68);
static_assert(offsetof(PlayState, hold_flag) == 69);
static_assert(offsetof(PlayState, summary) == 72);
static_assert(offsetof(PlayState, sequence_timer) == 232);

inline constexpr int32_t kRestartSequencePhase = 7;

void ResetPlayState(Guest& g, GuestPtr<PlayState> play_state);
void RegisterPlayStateFields(Guest& g, GuestPtr<PlayState> play_state, GuestPtr<MatchSnapshotStore> store);
// The side's points; a side other than 0 or 1 is reported and reads side 0.
int32_t GetSideRecord(Guest& g, GuestPtr<PlayState> play_state, int32_t side);
uint32_t GetPlayStateResumeFlag(Guest& g, GuestPtr<PlayState> play_state);
uint32_t GetPlayStateHoldFlag(Guest& g, GuestPtr<PlayState> play_state);
uint32_t GetPlayStateSummary(Guest& g, GuestPtr<PlayState> play_state);
// 1 from the last regular period on at exactly zero clock with the points apart.
uint32_t IsMatchOver(Guest& g, GuestPtr<PlayState> play_state);
// 1 in phase 0 while the lead-in timer is above its threshold.
uint32_t IsLeadInTimerAbove(Guest& g, GuestPtr<PlayState> play_state);

}  // namespace title
