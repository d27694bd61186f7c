/*
 * Puts a controller into its starting state and arms the target sequence that the movement code
 * then follows step by step. Arming stores the boxes, exit sector and speed; the target itself is
 * rewritten later, during movement.
 */
#include "generated/default/sim/controller_setup.h"

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/player_controller.h"

namespace title {
namespace {

using namespace controller_data;

void CopySequencePoint(be<float>* to, GuestPtr<be<float>> from) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

void InitController(Guest& g, GuestPtr<PlayerController> c, GuestPtr<PlayerSlot> slot) {
    const float z = LoadF32(kFloatOrigin);
    c->slot_index = slot->slot_index;
    c->player = 0;
    for (int i = 0; i < 3; ++i) {
        c->target[i] = z;
        c->velocity[i] = z;
    }
    c->move_speed = z;
    // No routine writes the third facing component; it must not carry allocation bytes into snapshots.
    c->facing[2] = z;
    c->pad = -1;
    // The value -1 matches no real code, so the first animation chosen counts as a change, and
    // movement skips the speed factor until then.
    c->animation = -1;
    c->roster_class = 3;
    c->roster_word = kInitialRosterWord;
    c->holds_ball = 0;
    c->first_landing = 0;
    // Runs last, so whatever it writes replaces the values set above.
    ResetController(g, c);
}
TITLE_FUNCTION(0x820c3518, InitController);

void StartControllerSequence(Guest&, GuestPtr<PlayerController> c, GuestPtr<be<float>> approach_min,
                             GuestPtr<be<float>> approach_max, GuestPtr<be<float>> zone_min,
                             GuestPtr<be<float>> zone_max, int32_t exit_sector, uint32_t speed_flag) {
    c->sequence_active = 1;
    CopySequencePoint(c->approach_min, approach_min);
    CopySequencePoint(c->approach_max, approach_max);
    CopySequencePoint(c->zone_min, zone_min);
    CopySequencePoint(c->zone_max, zone_max);
    // Stored unchecked: outside 0 to 7, movement holds the player in place once inside the zone.
    c->exit_sector = exit_sector;
    c->inside_zone = 0;
    // Just the low byte counts, so 0x100 reads as clear. Kind 1 also silences the turn cue, which
    // needs kind 0.
    if (uint8_t(speed_flag) != 0) {
        c->target_kind = 1;
        c->move_speed = LoadF32(kCarryRateScale);
    } else {
        c->target_kind = 0;
        c->move_speed = LoadF32(kDefaultMoveSpeed);
    }
}
TITLE_FUNCTION(0x820c3420, StartControllerSequence);

uint32_t GetControllerByte366(Guest&, GuestPtr<PlayerController> c) { return c->opponent_ahead; }
TITLE_FUNCTION(0x820c34d0, GetControllerByte366);

}  // namespace title
