/*
 * Keeps a player's ball flag, pad and roster links in step with its controller. Taking the ball
 * sets the flag on both records, may move a pad to the player and then places the ball at its
 * position. Releasing the pad re-aims the controller at the player's own position. The other
 * functions store step counts, targets or roster values, passing them on to the controller where
 * one exists.
 */
#include "generated/default/sim/player_links.h"

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"

namespace title {

namespace {

// Moves a pad to the new holder: first a pad that drives someone other than the
// ball's last holder, else any pad in use.
void HandPadToNewHolder(Guest& g, GuestPtr<Team> team, GuestPtr<Player> player, uint32_t ball) {
    // Stays 0 without a ball; the first pad in use that drives an existing player is then chosen.
    const uint32_t last_holder = ball != 0 ? GetPlayerAt12(g, GuestPtr<Ball>(ball)) : 0;
    for (int32_t pad = 0; pad < 2; ++pad) {
        const int32_t slot_index = GetTeamPadRosterWord(g, team, pad);
        if (slot_index < 0) continue;
        // The remainder turns a slot index into a place within the team: slot 7 gives 2.
        if (GetTeamPlayer(g, team, slot_index % 5) != last_holder) {
            HandPadToTeamPlayer(g, team, player, pad);
            return;
        }
    }
    // Reached when the pads in use all drive the last holder, or when none is in use; in the
    // latter case nothing changes hands.
    for (int32_t pad = 0; pad < 2; ++pad) {
        if (GetTeamPadRosterWord(g, team, pad) >= 0) {
            HandPadToTeamPlayer(g, team, player, pad);
            return;
        }
    }
}

}  // namespace

void MarkPlayerHasBall(Guest& g, GuestPtr<Player> player) {
    if (player->holds_ball != 1) player->holds_ball = 1;
    const GuestPtr<PlayerController> controller(player->controller);
    if (controller) SetControllerBallFlag(g, controller, 1);
    const GuestPtr<Team> team(player->team);
    const uint32_t ball = SessionBall();
    // A player who already has a pad keeps it; a negative pad, as ReleasePlayerPad leaves it,
    // means none.
    if (team && IsCountPositive(g, team) != 0 && int32_t(player->pad) < 0) {
        HandPadToNewHolder(g, team, player, ball);
    }
    player->wait_steps = 0;
    if (ball != 0) PlaceBallAt(g, GuestPtr<Ball>(ball), GuestPtr<be<float>>(player->position));
}
TITLE_FUNCTION(0x82096010, MarkPlayerHasBall);

void ReleasePlayerPad(Guest& g, GuestPtr<Player> player) {
    player->pad = -1;
    const uint32_t controller = player->controller;
    if (controller == 0) return;
    // The setter takes a guest address, so the position is first copied word by word into guest
    // stack memory.
    StackBuffer here(g, 12);
    for (uint32_t i = 0; i < 3; ++i) Store32(here.address() + 4 * i, Load32(player->position + 4 * i));
    SetControllerTarget(g, GuestPtr<PlayerController>(controller), here.As<be<float>>());
    sim_calls::SetWord76(g, controller, -1);
}
TITLE_FUNCTION(0x82096158, ReleasePlayerPad);

void SetPassReceiverTarget(Guest& g, GuestPtr<Player> player, GuestPtr<be<float>> point, int32_t steps,
                           uint32_t flag) {
    if (const uint32_t controller = player->controller) {
        SetControllerTarget(g, GuestPtr<PlayerController>(controller), point);
    }
    player->wait_steps = steps;
    // Only the low byte of `flag` counts. With it set, 20 steps give 15 here; otherwise the word
    // is 0.
    player->word116 = uint8_t(flag) != 0 ? steps - 5 : 0;
}
TITLE_FUNCTION(0x820961c8, SetPassReceiverTarget);

void AttachRosterRecords(Guest& g, GuestPtr<Player> player, uint32_t record28, uint32_t record64,
                         int32_t roster_index) {
    // The player's own three fields are stored before the test, so they change even when record64
    // is 0 or there is no controller.
    player->word88 = int32_t(record64);
    player->foul_record = record28;
    player->presentation_id = roster_index;
    const GuestPtr<PlayerController> controller(player->controller);
    if (record64 == 0 || !controller) return;
    SetControllerRosterClass(g, controller, int32_t(Load32(record64 + 4)));
    SetControllerRosterWord(g, controller, Load32(record64));
}
TITLE_FUNCTION(0x82096f00, AttachRosterRecords);

void SetPlayerStepCounts(Guest&, GuestPtr<Player> player, int32_t steps, int32_t countdown) {
    player->wait_steps = steps;
    player->word100 = countdown;
}
TITLE_FUNCTION(0x82096208, SetPlayerStepCounts);

}  // namespace title
