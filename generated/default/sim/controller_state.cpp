/*
 * Writes and reads the fields that say what a player controller is doing. The setters store a
 * state word, in several cases together with the action flag and a countdown that
 * UpdatePlayerController later runs down; the tests read the same fields and answer 1 or 0. A
 * countdown counts as running only while it is strictly above the value at kFloatOrigin. The move
 * tests check the move countdown before they use the move index. The remaining functions derive a
 * player's rating, a facing sector, a sector's angle and a height.
 */
#include "generated/default/sim/controller_state.h"

#include "generated/default/core/assert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/table_read.h"

namespace title {
namespace {

using namespace controller_data;

float StateOrigin() { return LoadF32(kFloatOrigin); }

void ChangeState(GuestPtr<PlayerController> c, int32_t state) {
    if (c->state_word != state) c->state_word = state;
}

bool MoveCountdownRuns(GuestPtr<PlayerController> c) { return float(c->move_countdown) > StateOrigin(); }

// Move +192 is read only while a flight runs, when it is valid; a failed move
// choice can still leave it -1 then, so the read is bounded.
int32_t SelectedMoveKind(Guest& g, GuestPtr<PlayerController> c) {
    return int32_t(BoundedTableWord(g, kMoveTable, kMoveEntrySize, c->move_index, kMoveTableCount,
                                    kMoveTableName, kMoveEntryKind));
}

}  // namespace

// Ends the hold as well: a hold countdown left above the origin would keep
// RunControllerTimedAction standing the player still in state 1.
void SetControllerState1(Guest&, GuestPtr<PlayerController> c) {
    c->hold_countdown = StateOrigin();
    ChangeState(c, 1);
    c->action_flag = 0;
}
TITLE_FUNCTION(0x820c3b00, SetControllerState1);

// Starts no hold countdown. If none is running and the ball is not held, the next
// UpdatePlayerController puts the state back to 1.
void SetControllerState3(Guest&, GuestPtr<PlayerController> c) {
    c->action_flag = 1;
    ChangeState(c, 3);
}
TITLE_FUNCTION(0x820c3a58, SetControllerState3);

void EnterControllerState4(Guest&, GuestPtr<PlayerController> c) {
    if (c->state_word == 10) return;
    // Each call restarts the countdown, even when the state is already 4. When it runs out, the
    // step clears the action flag and returns to state 1.
    c->state4_countdown = LoadF32(kState4Time);
    ChangeState(c, 4);
    c->action_flag = 0;
}
TITLE_FUNCTION(0x820c3b30, EnterControllerState4);

void SetControllerState8(Guest&, GuestPtr<PlayerController> c) {
    c->action_flag = 1;
    ChangeState(c, 8);
}
TITLE_FUNCTION(0x820c3890, SetControllerState8);

// The state lasts only while the ball is held: UpdatePlayerController drops it to 1 and ends the
// target countdown as soon as holds_ball is 0.
void EnterControllerState13(Guest&, GuestPtr<PlayerController> c) {
    c->target_countdown = LoadF32(kConstB528);
    ChangeState(c, 13);
    c->action_flag = 1;
}
TITLE_FUNCTION(0x820c3b68, EnterControllerState13);

void SetControllerState15(Guest&, GuestPtr<PlayerController> c) { ChangeState(c, 15); }
TITLE_FUNCTION(0x820c3500, SetControllerState15);

uint32_t IsControllerStateWord5(Guest&, GuestPtr<PlayerController> c) { return c->state_word == 5 ? 1 : 0; }
TITLE_FUNCTION(0x820c2a50, IsControllerStateWord5);

uint32_t IsControllerState3WithBall(Guest&, GuestPtr<PlayerController> c) {
    return c->state_word == 3 && c->holds_ball != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x820c34d8, IsControllerState3WithBall);

uint32_t IsControllerState3Expired(Guest&, GuestPtr<PlayerController> c) {
    // The negated test makes a countdown exactly at the origin count as expired.
    return c->state_word == 3 && !(float(c->hold_countdown) > StateOrigin()) ? 1 : 0;
}
TITLE_FUNCTION(0x820c2d58, IsControllerState3Expired);

// The flight clears random_move when its second phase ends, so this turns 0 while the move
// countdown may still run.
uint32_t IsControllerActionTimed(Guest&, GuestPtr<PlayerController> c) {
    return c->random_move != 0 && MoveCountdownRuns(c) ? 1 : 0;
}
TITLE_FUNCTION(0x820c2d88, IsControllerActionTimed);

uint32_t IsControllerFloat180Positive(Guest&, GuestPtr<PlayerController> c) {
    return MoveCountdownRuns(c) ? 1 : 0;
}
TITLE_FUNCTION(0x820c2d38, IsControllerFloat180Positive);

uint32_t IsControllerFloat272Positive(Guest&, GuestPtr<PlayerController> c) {
    return float(c->after_carry_countdown) > StateOrigin() ? 1 : 0;
}
TITLE_FUNCTION(0x820c31d8, IsControllerFloat272Positive);

uint32_t IsControllerMoveInLastPart(Guest&, GuestPtr<PlayerController> c) {
    if (!MoveCountdownRuns(c)) return 0;
    // The late part is a share of the starting time. With a ratio of 0.25 and a start of 2.0, for
    // example, the answer is 1 from 0.5 down to just above the origin.
    const double late = LoadF64(kMoveLatePartRatio) * double(float(c->move_countdown_start));
    return !(double(float(c->move_countdown)) > late) ? 1 : 0;
}
TITLE_FUNCTION(0x820c43c0, IsControllerMoveInLastPart);

uint32_t IsControllerMoveKind0(Guest& g, GuestPtr<PlayerController> c) {
    if (!MoveCountdownRuns(c)) return 0;
    // An index outside the table also reads as kind 0, so the kind alone does not prove a real
    // move; the entry's float must be above the origin too.
    if (SelectedMoveKind(g, c) != 0) return 0;
    const float value = BoundedTableFloat(g, kMoveTable, kMoveEntrySize, c->move_index, kMoveTableCount,
                                          kMoveTableName, kMoveEntryFloat);
    return value > StateOrigin() ? 1 : 0;
}
TITLE_FUNCTION(0x820c2db8, IsControllerMoveKind0);

uint32_t IsControllerMoveKind1To3(Guest& g, GuestPtr<PlayerController> c) {
    if (!MoveCountdownRuns(c)) return 0;
    const int32_t kind = SelectedMoveKind(g, c);
    return kind >= 1 && kind <= 3 ? 1 : 0;
}
TITLE_FUNCTION(0x820c2e08, IsControllerMoveKind1To3);

uint32_t GetControllerByte302(Guest&, GuestPtr<PlayerController> c) { return c->opponent_marked; }
TITLE_FUNCTION(0x820c31f8, GetControllerByte302);

uint32_t GetControllerSlotPlayer(Guest& g, GuestPtr<PlayerController> c) {
    const int32_t slot_index = c->marked_slot;
    // Only a negative index is reported. An index past the last slot is turned away by the next
    // line without a message.
    AssertMsg(g, slot_index >= 0 ? 1 : 0, kMarkedSlotMessage);
    if (slot_index < 0 || slot_index >= kPlayerSlotCount) return 0;
    GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot_index)));
    return slot ? uint32_t(slot->player) : 0;
}
TITLE_FUNCTION(0x820c3200, GetControllerSlotPlayer);

int32_t PlayerRating(Guest& g, GuestPtr<Player> player) {
    const uint32_t roster = uint32_t(int32_t(player->word88));
    // A player without a roster record gets class -1, which lies outside the rating table and so
    // rates 0.
    const int32_t roster_class = roster != 0 ? int32_t(Load32(roster + 4)) : -1;
    return int32_t(
        BoundedTableWord(g, kPlayerRatingTable, 4, roster_class, kPlayerRatingCount, kRatingTableName, 0));
}

// Strict comparison: two players with equal ratings give 0 whichever way round they are passed.
uint32_t IsPlayerRatedAbove(Guest& g, GuestPtr<Player> a, GuestPtr<Player> b) {
    return PlayerRating(g, a) > PlayerRating(g, b) ? 1 : 0;
}
TITLE_FUNCTION(0x820c29e0, IsPlayerRatedAbove);

int32_t GetControllerFacingSector(Guest& g, GuestPtr<PlayerController> c) {
    StackBuffer copy(g, 12);
    GuestPtr<be<float>> v = copy.As<be<float>>();
    for (int i = 0; i < 3; ++i) v[i] = c->facing[i];
    return GetDirectionSector(g, v);
}
TITLE_FUNCTION(0x820c2a68, GetControllerFacingSector);

float GetSectorAngle(Guest& g, GuestPtr<be<int32_t>> sector) {
    StackBuffer entry(g, 12);
    GuestPtr<be<float>> v = entry.As<be<float>>();
    // A sector outside the table is reported and yields three origins, so the angle is then
    // computed from that vector.
    SelectControllerEntry(g, v, sector[0]);
    return sim_calls::QuantizeHeadingAngle(g, v[0], v[1]);
}
TITLE_FUNCTION(0x820c4370, GetSectorAngle);

float ComputeControllerHeight(Guest&, GuestPtr<PlayerController> c, GuestPtr<be<float>> position) {
    const float z = StateOrigin();
    for (float countdown : {float(c->facing_hold_countdown), float(c->move_countdown),
                            float(c->carry_countdown), float(c->turn_countdown)}) {
        // Any one of these four countdowns keeps the player at the origin height, whatever the air
        // countdown says.
        if (countdown > z) return z;
    }
    if (!(float(c->air_countdown) > z) || c->state_word == 2) return z;
    // The vertical speed is added whole, not scaled by the step time. With an origin of 0, a
    // height of 0.3 and a speed of -0.5 give -0.2, which is raised to 0.
    const float h = float(position[2]) + float(c->vertical_speed);
    return h < z ? z : h;
}
TITLE_FUNCTION(0x820c2968, ComputeControllerHeight);

}  // namespace title
