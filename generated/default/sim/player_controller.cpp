/*
 * Resets and places a player's controller record, sets its move target and answers small queries
 * about it. The setters write the controller itself, while placement also builds a whole pose from
 * state_record and stores it in next_record. The queries read state_word, target_kind, the
 * countdowns and the current pose, so their answers follow what the last reset, setter or pose
 * change left there. Registration hands the player's and the controller's fields to a snapshot
 * store under printed labels.
 */
#include "generated/default/sim/player_controller.h"

#include <cstring>

#include "generated/default/core/float_ops.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/sim_data.h"

namespace title {
namespace {

using namespace controller_data;

float ControllerOrigin() { return LoadF32(kFloatOrigin); }

void CopyPoint(be<float>* to, GuestPtr<be<float>> from) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

// `speed` is the address of a float datum, not the speed itself. Clearing sequence_active matters
// to HasControllerReachedTarget, which answers 0 while a sequence runs.
void SetTargetWithSpeed(GuestPtr<PlayerController> c, GuestPtr<be<float>> point, uint32_t speed,
                        int32_t kind) {
    CopyPoint(c->target, point);
    c->move_speed = LoadF32(speed);
    c->target_kind = kind;
    c->sequence_active = 0;
}

}  // namespace

void ResetController(Guest&, GuestPtr<PlayerController> c) {
    // The origin value is loaded once, so all the float fields below get the same value.
    const float z = ControllerOrigin();
    c->action_flag = 0;
    c->landing_flag = 0;
    for (be<float>* f : {&c->air_countdown,
                         &c->state8_countdown,
                         &c->hold_countdown,
                         &c->state4_countdown,
                         &c->target_countdown,
                         &c->turn_countdown,
                         &c->countdown56,
                         &c->turn_cue_pause,
                         &c->stand_countdown,
                         &c->facing_angle,
                         &c->move_countdown,
                         &c->move_countdown_start,
                         &c->match_call_countdown,
                         &c->facing_hold_countdown,
                         &c->carry_countdown,
                         &c->carry_heading,
                         &c->carry_side,
                         &c->after_carry_countdown,
                         &c->jump_wait_countdown,
                         &c->landing_recovery,
                         &c->flagged_animation_time,
                         &c->move_first_phase_time}) {
        *f = z;
    }
    for (int i = 0; i < 3; ++i) {
        c->flight_velocity[i] = z;
        c->carry_velocity[i] = z;
        c->carry_start[i] = z;
        c->approach_min[i] = z;
        c->approach_max[i] = z;
        c->zone_min[i] = z;
        c->zone_max[i] = z;
    }

    c->facing_sector_change = 0;
    c->arrival_count = 0;
    c->target_kind = 0;
    for (be<int32_t>* w :
         {&c->turn_variant, &c->stand_animation, &c->animation, &c->move_phase, &c->move_index,
          &c->facing_sector, &c->opponent_sector, &c->marked_slot, &c->exit_sector}) {
        *w = -1;
    }
    // State 1 is none of the states tested below (2, 6, 8 and 11), so after a reset those queries
    // answer 0 whatever the countdowns hold.
    c->state_word = 1;
    for (uint8_t* b : {&c->match_call_pending, &c->opponent_holds_ball, &c->moves_freely, &c->turned_away,
                       &c->air_facing_chosen, &c->random_move, &c->opponent_marked, &c->sequence_active,
                       &c->exit_move, &c->opponent_ahead, &c->flagged_animation_chosen}) {
        *b = 0;
    }
}
TITLE_FUNCTION(0x820c0f08, ResetController);

void SetControllerPosition(Guest&, GuestPtr<PlayerController> c, GuestPtr<be<float>> position) {
    CopyPoint(c->target, position);

    // The pose starts as a copy of the current record, so fields not set below carry over. Only
    // next_record is written: IsControllerOffFloor and HasControllerReachedTarget read
    // state_record and don't see the new place through this call alone.
    PlayerSlotState pose;
    std::memcpy(&pose, GuestToHost(c->state_record), sizeof(pose));
    for (int i = 0; i < 3; ++i) pose.position[i] = position[i];
    for (be<float>& v : pose.velocity) v = ControllerOrigin();
    // These three come from the controller, not from the old pose, so the roster and ball setters
    // must run before placement for their values to reach this pose.
    pose.word48 = c->roster_class;
    pose.roster_word = c->roster_word;
    pose.holds_ball = c->holds_ball;
    pose.byte57 = 0;
    pose.byte58 = 0;
    std::memcpy(GuestToHost(c->next_record), &pose, sizeof(pose));

    // The target now equals the placed point, with kind 0 and no sequence. move_speed keeps its
    // earlier value, unlike in the target setters.
    c->target_kind = 0;
    c->sequence_active = 0;
}
TITLE_FUNCTION(0x820c1040, SetControllerPosition);

void SetControllerTarget(Guest&, GuestPtr<PlayerController> c, GuestPtr<be<float>> point) {
    SetTargetWithSpeed(c, point, kDefaultMoveSpeed, 0);
}
TITLE_FUNCTION(0x820c10f0, SetControllerTarget);

// Kind 1 is what IsControllerSprinting tests. It lasts until a reset, a placement or
// SetControllerTarget puts the kind back to 0.
void SetControllerTargetFlagged(Guest&, GuestPtr<PlayerController> c, GuestPtr<be<float>> point) {
    SetTargetWithSpeed(c, point, kCarryRateScale, 1);
}
TITLE_FUNCTION(0x820c1128, SetControllerTargetFlagged);

void RegisterPlayerRecord(Guest& g, GuestPtr<Player> player, GuestPtr<MatchSnapshotStore> store) {
    // The label is cut to its buffer, whatever the format makes of the number.
    StackBuffer label(g, kPlayerLabelSize);
    crt::Snprintf(g, label.address(), kPlayerLabelSize, kPlayerLabelFormat, int32_t(player->slot_index));
    sim_calls::RegisterRecordFields(g, store.address(), player.address(), label.address(),
                                    record_data::kPlayerFieldTable, record_data::kPlayerFieldCount,
                                    sizeof(Player));
    // The controller must already be attached, as its address is passed on as it is. Both labels
    // carry the same slot number.
    RegisterControllerRecord(g, GuestPtr<PlayerController>(player->controller), store, player->slot_index);
}
TITLE_FUNCTION(0x82095f88, RegisterPlayerRecord);

void RegisterControllerRecord(Guest& g, GuestPtr<PlayerController> c, GuestPtr<MatchSnapshotStore> store,
                              int32_t label_word) {
    // The label is cut to its buffer, whatever the format makes of the number.
    StackBuffer label(g, kControllerLabelSize);
    crt::Snprintf(g, label.address(), kControllerLabelSize, kControllerLabelFormat, label_word);
    sim_calls::RegisterRecordFields(g, store.address(), c.address(), label.address(), kControllerFieldTable,
                                    kControllerFieldCount, sizeof(PlayerController));
}
TITLE_FUNCTION(0x820c17b0, RegisterControllerRecord);

void SetControllerRosterClass(Guest&, GuestPtr<PlayerController> c, int32_t roster_class) {
    c->roster_class = roster_class;
}
TITLE_FUNCTION(0x820c1038, SetControllerRosterClass);

void SetControllerRosterWord(Guest&, GuestPtr<PlayerController> c, uint32_t word) { c->roster_word = word; }
TITLE_FUNCTION(0x820c20c0, SetControllerRosterWord);

// Only the low byte is kept, so 0x100 stores 0. This is the controller's own copy of the flag:
// MarkPlayerHasBall sets the player's separately, and placement copies this one into the pose.
void SetControllerBallFlag(Guest&, GuestPtr<PlayerController> c, uint32_t flag) {
    c->holds_ball = uint8_t(flag);
}
TITLE_FUNCTION(0x820c20c8, SetControllerBallFlag);

// ResetController does not touch this byte, so a 1 set here survives a reset.
void SetControllerByte300(Guest&, GuestPtr<PlayerController> c) { c->wait_enters_hold = 1; }
TITLE_FUNCTION(0x820c11b0, SetControllerByte300);

uint32_t GetControllerByte53(Guest&, GuestPtr<PlayerController> c) { return c->landing_flag; }
TITLE_FUNCTION(0x820c1878, GetControllerByte53);

void GetControllerDirection(Guest&, GuestPtr<be<float>> out, GuestPtr<PlayerController> c) {
    for (int i = 0; i < 3; ++i) out[i] = c->facing[i];
}
TITLE_FUNCTION(0x820c1898, GetControllerDirection);

uint32_t IsControllerStateWord2(Guest&, GuestPtr<PlayerController> c) { return c->state_word == 2 ? 1 : 0; }
TITLE_FUNCTION(0x820c1880, IsControllerStateWord2);

uint32_t IsControllerStateWord11(Guest&, GuestPtr<PlayerController> c) { return c->state_word == 11 ? 1 : 0; }
TITLE_FUNCTION(0x820c1860, IsControllerStateWord11);

uint32_t IsControllerSprinting(Guest&, GuestPtr<PlayerController> c) { return c->target_kind == 1 ? 1 : 0; }
TITLE_FUNCTION(0x820c2060, IsControllerSprinting);

// The state picks the countdown: 6 reads air_countdown and 8 reads state8_countdown. In any other
// state the answer is 0, even if one of them is still running.
uint32_t IsControllerStateTimerPositive(Guest&, GuestPtr<PlayerController> c) {
    const float z = ControllerOrigin();
    const int32_t state = c->state_word;
    if (state == 6) return float(c->air_countdown) > z ? 1 : 0;
    if (state == 8) return float(c->state8_countdown) > z ? 1 : 0;
    return 0;
}
TITLE_FUNCTION(0x820c1818, IsControllerStateTimerPositive);

// Every state but 8 falls back to air_countdown. In state 1, say, this can return a positive time
// while IsControllerStateTimerPositive answers 0.
float GetControllerStateTimer(Guest&, GuestPtr<PlayerController> c) {
    return c->state_word == 8 ? float(c->state8_countdown) : float(c->air_countdown);
}
TITLE_FUNCTION(0x820c1790, GetControllerStateTimer);

// Splits on state 8 just as GetControllerStateTimer does, so the factor and the timer match when
// read in the same state.
float GetControllerStateFactor(Guest&, GuestPtr<PlayerController> c) {
    return LoadF32(c->state_word == 8 ? kFloatUnit : kConstB528);
}
TITLE_FUNCTION(0x820c1768, GetControllerStateFactor);

// Height alone is enough. At floor height the player still counts as off the floor in state 2
// while air_countdown is above the origin value.
uint32_t IsControllerOffFloor(Guest&, GuestPtr<PlayerController> c) {
    const float z = ControllerOrigin();
    if (float(GuestPtr<PlayerSlotState>(c->state_record)->position[2]) > z) return 1;
    return c->state_word == 2 && float(c->air_countdown) > z ? 1 : 0;
}
TITLE_FUNCTION(0x820c2078, IsControllerOffFloor);

// Compares squared floor distance with a squared radius, which saves a square root: offsets of 3
// and 4 give 25 to compare. Height is ignored, and a distance exactly at the radius is not yet
// reached.
uint32_t HasControllerReachedTarget(Guest&, GuestPtr<PlayerController> c) {
    if (c->sequence_active != 0) return 0;
    GuestPtr<PlayerSlotState> pose(c->state_record);
    const float dx = float(pose->position[0]) - float(c->target[0]);
    const float dy = float(pose->position[1]) - float(c->target[1]);
    return SumOfProducts(dx, dx, dy, dy) < LoadF32(kTargetReachRadiusSq) ? 1 : 0;
}
TITLE_FUNCTION(0x820c1160, HasControllerReachedTarget);

// Answers 0 when there is no match, which a caller can't tell from a stored count of 0.
int32_t GetMatchWord120(Guest&) {
    GuestPtr<Match> match(Load32(kTitleAppMatch));
    return match ? int32_t(match->attempts_left) : 0;
}
TITLE_FUNCTION(0x820c1228, GetMatchWord120);

}  // namespace title
