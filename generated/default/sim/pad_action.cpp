// One step of a game pad turned into what its player does: the stick steers
// him, the buttons hand the pad on, call for and make passes, start and
// release shots, jump, steal and switch the team's play or defence.

#include <cmath>
#include <cstdint>

#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_calls.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;

// Image constants of the stick handling.
inline constexpr uint32_t kPadHolderMargin = 0x820015c0;
inline constexpr uint32_t kPadFreeMargin = 0x82001614;
inline constexpr uint32_t kPadStickLimitY = 0x82001298;
inline constexpr uint32_t kPadSprintStart = 0x820015a8;
inline constexpr uint32_t kPadPassLineX = 0x820012b0;

// Of the constants above, only the upper y limit gets its value from this table.
constexpr TitleDatum kPadActionData[] = {
    DatumF32("pad: court y high", kPadStickLimitY, 7.5f, C),
};
TITLE_DATA_TABLE(kPadActionData);

// Every operation is reached through its entry, as the translated code
// reaches it.
namespace pad_entry {
inline constexpr uint32_t kIsSelectionActive = 0x820927a8;
inline constexpr uint32_t kGetSelectedPlayer = 0x820927b0;
inline constexpr uint32_t kClearSelection = 0x82092818;
inline constexpr uint32_t kSetSelection = 0x82092830;
inline constexpr uint32_t kFindSelectedPadPlayer = 0x82092880;
inline constexpr uint32_t kIsLiveStep = 0x82092f48;
inline constexpr uint32_t kSetMatchPadFlag = 0x82092f88;
inline constexpr uint32_t kGetTeamSlotPlayer = 0x82090518;
inline constexpr uint32_t kSetPlayerAction = 0x82096408;
inline constexpr uint32_t kHandBallToReceiver = 0x82096700;
inline constexpr uint32_t kHandBallToAirborneReceiver = 0x820967a0;
inline constexpr uint32_t kHandBallToTimedReceiver = 0x820967e8;
inline constexpr uint32_t kStartPlayerJump = 0x82096940;
inline constexpr uint32_t kProjectStickOnAngle = 0x820972e8;
inline constexpr uint32_t kClassifyStickProjection = 0x82097348;
inline constexpr uint32_t kUpdatePlayerFollowUp = 0x82097948;
inline constexpr uint32_t kChoosePassReceiver = 0x82098140;
inline constexpr uint32_t kUpdatePlayerMovement = 0x820984b0;
inline constexpr uint32_t kReleaseShot = 0x82098740;
inline constexpr uint32_t kTryStealBall = 0x82098dd0;
inline constexpr uint32_t kCollectPlayersNearSegment = 0x8209ac98;
inline constexpr uint32_t kHandPadToTeamPlayer = 0x8209a1e8;
inline constexpr uint32_t kFindSwitchTeammateNearBall = 0x8209a428;
inline constexpr uint32_t kChooseSwitchTeammate = 0x8209a500;
inline constexpr uint32_t kGetWord120 = 0x8209aa98;
inline constexpr uint32_t kGetTeamCounter248 = 0x8209b688;
inline constexpr uint32_t kSelectTeamPlay = 0x8209b698;
inline constexpr uint32_t kGetTeamCounter260 = 0x8209b6e8;
inline constexpr uint32_t kSetTeamCounter260 = 0x8209b6f0;
inline constexpr uint32_t kGetBallHolder = 0x8209c300;
inline constexpr uint32_t kShowTeamChoiceNotice = 0x820a7b90;
inline constexpr uint32_t kSetControllerTarget = 0x820c10f0;
inline constexpr uint32_t kSetControllerTargetFlagged = 0x820c1128;
inline constexpr uint32_t kSetControllerByte300 = 0x820c11b0;
inline constexpr uint32_t kIsControllerStateTimerPositive = 0x820c1818;
inline constexpr uint32_t kIsControllerStateWord11 = 0x820c1860;
inline constexpr uint32_t kStartControllerCarry = 0x820c2bf0;
inline constexpr uint32_t kIsControllerState3Expired = 0x820c2d58;
inline constexpr uint32_t kIsControllerActionTimed = 0x820c2d88;
inline constexpr uint32_t kStartControllerRandomMove = 0x820c2e60;
inline constexpr uint32_t kEnterControllerState8 = 0x820c3750;
inline constexpr uint32_t kRestartControllerState8 = 0x820c37f8;
inline constexpr uint32_t kSetControllerState8 = 0x820c3890;
inline constexpr uint32_t kSetControllerState3 = 0x820c3a58;
}  // namespace pad_entry

// Masks for the button halfword at input + 2. The bits 0x0100 to 0x0800 of the same halfword are
// the direction buttons, read by PadDirectionButtons.
inline constexpr uint16_t kPadPass = 0x0001;
inline constexpr uint16_t kPadShoot = 0x0002;
inline constexpr uint16_t kPadTransition = 0x0004;
inline constexpr uint16_t kPadSprint = 0x0020;
inline constexpr uint16_t kPadCarry = 0x0040;
inline constexpr uint16_t kPadCall = 0x0080;

inline constexpr uint32_t kPadSwitchLatch = 56;  // Player byte: the pad was handed on this press

bool PadAsks(Guest& g, uint32_t entry, uint32_t arg) { return CallGuest<uint32_t>(g, entry, arg) != 0; }

// The team choice of a direction button: with possession the play, without
// it the defence; the overlay shows a change only.
void PadDirectionButtons(Guest& g, GuestPtr<Team> team, uint16_t buttons) {
    static constexpr uint16_t kBits[4] = {0x0100, 0x0200, 0x0400, 0x0800};
    static constexpr int32_t kPlay[4] = {1, 0, 3, 2};
    static constexpr int32_t kDefence[4] = {0, 1, 2, 3};
    int pressed = -1;
    // The lowest set bit wins when several buttons are down: 0x0600 gives pressed = 1, which means
    // play 0 with possession or defence 1 without it.
    for (int i = 0; i < 4 && pressed < 0; ++i) {
        if ((buttons & kBits[i]) != 0) pressed = i;
    }
    if (pressed < 0) return;
    const uint32_t side_flag = int32_t(team->side) != 0 ? 1 : 0;
    if (team->has_possession != 0) {
        const int32_t value = kPlay[pressed];
        if (value != CallGuest<int32_t>(g, pad_entry::kGetTeamCounter248, team.address())) {
            const uint32_t ui = sim_calls::GetUiManager(g);
            CallGuest(g, pad_entry::kShowTeamChoiceNotice, ui, side_flag, 1u, value);
        }
        // The choice is passed on even when it equals the current one; only the notice depends on
        // the comparison.
        CallGuest(g, pad_entry::kSelectTeamPlay, team.address(), value);
    } else {
        const int32_t value = kDefence[pressed];
        if (value != CallGuest<int32_t>(g, pad_entry::kGetTeamCounter260, team.address())) {
            CallGuest(g, pad_entry::kShowTeamChoiceNotice, sim_calls::GetUiManager(g), side_flag, 0u, value);
        }
        CallGuest(g, pad_entry::kSetTeamCounter260, team.address(), value);
    }
}

}  // namespace

// input is a guest record with the signed stick x at +0, the signed stick y at +1 and the button
// halfword at +2; the stick bytes, and at times the buttons, are written back to it. The stages
// run in a fixed order: transition, taking a called pass, the holder's buttons, handing the pad
// on, then team choice, steering, passing and the moves without the ball. A buttons-only step or a
// pending wait stops before the team choice.
void UpdatePlayerAction(Guest& g, GuestPtr<Player> p, uint32_t input, uint32_t buttons_only) {
    namespace pe = pad_entry;
    namespace pd = play_data;
    const GuestPtr<Match> match(RunningMatch());
    const GuestPtr<PlayState> play_state(match->play_state);
    const GuestPtr<Team> team(p->team);
    const GuestPtr<Ball> ball(SessionBall());
    const uint32_t controller = p->controller;
    const uint32_t m = match.address();
    const int32_t pad = p->pad;
    const float origin = LoadF32(pd::kFloatOrigin);
    const GuestPtr<be<float>> position(p->position);
    uint16_t b = Load16(input + 2);
    // These helpers ask again on every use, so a later test sees what the calls in between have
    // changed.
    const auto timer_runs = [&] { return PadAsks(g, pe::kIsControllerStateTimerPositive, controller); };
    const auto in_state11 = [&] { return PadAsks(g, pe::kIsControllerStateWord11, controller); };
    const auto selection_active = [&] { return PadAsks(g, pe::kIsSelectionActive, m); };
    const auto state3_expired = [&] { return PadAsks(g, pe::kIsControllerState3Expired, controller); };
    const auto ball_holder = [&] { return CallGuest<uint32_t>(g, pe::kGetBallHolder, ball.address()); };

    // The flag follows the call button in both directions: a released button writes 0. A player
    // with a negative pad number is left out.
    if (PadAsks(g, pe::kIsLiveStep, m) && pad >= 0) {
        CallGuest(g, pe::kSetMatchPadFlag, m, pad, (b & kPadCall) != 0 ? 1u : 0u);
    }
    // Only the last line of the function sets this to 1, so every early return leaves it 0.
    p->byte0 = 0;

    if ((b & kPadTransition) != 0 &&
        team_calls::EvaluateSlotTransition(g, play_state.address(), team.address()) != 0) {
        // An accepted transition uses up the whole step: the stick and the other buttons are not
        // acted on.
        team_calls::AdvancePlayState(g, play_state.address(), 3);
        team_calls::RebuildSlotAssignments(g, m, team.address());
        team_calls::QueueTeamEvent(g, play_state.address(), team.address());
        return;
    }
    if (int32_t(play_state->phase) == 6) {
        // The target is the player's own position, so the stick has no say in this phase.
        CallGuest(g, pe::kSetControllerTarget, controller, position.address());
        return;
    }

    // Taking the pass this pad called for.
    if ((b & kPadCall) != 0 && selection_active() &&
        CallGuest<uint32_t>(g, pe::kFindSelectedPadPlayer, m) == p.address()) {
        const GuestPtr<Player> caller(CallGuest<uint32_t>(g, pe::kGetSelectedPlayer, m));
        // The caller's own flag and the ball's holder must both agree before the ball changes
        // hands; otherwise the selection is left as it is.
        if (caller && caller->holds_ball != 0 && ball_holder() == caller.address()) {
            // The timed action is tested first, so it decides the kind of hand-over even for a
            // receiver who is off the ground.
            if (PadAsks(g, pe::kIsControllerActionTimed, controller)) {
                CallGuest(g, pe::kHandBallToTimedReceiver, caller.address(), p.address());
            } else if (float(position[2]) > origin) {
                CallGuest(g, pe::kHandBallToAirborneReceiver, caller.address(), p.address());
            } else {
                CallGuest(g, pe::kHandBallToReceiver, caller.address(), p.address());
            }
            CallGuest(g, pe::kSetPlayerAction, caller.address(), 1, 1u);
            CallGuest(g, pe::kClearSelection, m);
        }
    }

    // A stopped period whose slot player holds the ball takes the stick and
    // the call for the ball away for the rest of this step.
    int32_t phase = play_state->phase;
    if (phase == 7 || (phase == 6 && CallGuest<int32_t>(g, pe::kGetWord120, m) > 0)) {
        const GuestPtr<Player> slot_player(CallGuest<uint32_t>(g, pe::kGetTeamSlotPlayer, m));
        if (slot_player && slot_player->holds_ball != 0) {
            // The cleared values go back into input as well as into b, because the stick bytes are
            // loaded from input again further down.
            Store8(input, 0);
            Store8(input + 1, 0);
            b = uint16_t(b & ~kPadCall);
            Store16(input + 2, b);
        }
    }

    // The order of these branches matters: a valid call for the ball comes before everything else,
    // then action 8, then an action already running, and only then may the shoot button start
    // something new.
    if (p->holds_ball != 0 && p->byte30 == 0 && phase != 4 && phase != 5) {
        if ((b & kPadCall) != 0 && float(position[2]) == origin && team->has_possession != 0 &&
            !timer_runs() && !in_state11() && p->holds_ball != 0 && !selection_active()) {
            // Calling for the ball hands the pad to the teammate who will pass it.
            CallGuest(g, pe::kSetSelection, m, p.address(), pad);
            // The selection just made keeps this holder and his pad number, and the block above
            // that takes a called pass starts from it. If no mate is found, the pad stays with
            // this player.
            CallGuest(g, pe::kSetPlayerAction, p.address(), 11, 1u);
            const uint32_t mate =
                CallGuest<uint32_t>(g, pe::kFindSwitchTeammateNearBall, team.address(), p.address());
            if (mate != 0) CallGuest(g, pe::kHandPadToTeamPlayer, team.address(), mate, pad);
        } else {
            const GuestPtr<PlayerController> c(controller);
            // In action 8 the shoot button is read as a level on every step. While it is down,
            // state 8 is set or restarted depending on action_flag; once it is up, the shot is
            // released if the state timer runs, and state 8 is entered if it does not.
            if (int32_t(p->action_code) == 8) {
                if ((b & kPadShoot) != 0) {
                    if (c->action_flag != 0) {
                        if (!timer_runs()) CallGuest(g, pe::kSetControllerState8, controller);
                    } else {
                        CallGuest(g, pe::kRestartControllerState8, controller);
                    }
                } else if (timer_runs()) {
                    CallGuest(g, pe::kReleaseShot, p.address());
                } else {
                    CallGuest(g, pe::kEnterControllerState8, controller);
                }
            } else if (c->action_flag != 0 && !state3_expired()) {
                // byte120 is the release request left by the shoot press in the branch below. It
                // is used up on the first step that finds the button up while the ball has a
                // holder, so one press leads to at most one release.
                if (p->byte120 != 0 && ball_holder() != 0 && (b & kPadShoot) == 0) {
                    p->byte120 = 0;
                    if (timer_runs()) {
                        CallGuest(g, pe::kReleaseShot, p.address());
                    } else {
                        CallGuest(g, pe::kSetControllerByte300, controller);
                    }
                }
            } else if ((b & kPadShoot) != 0) {
                // foul_record is used as a guest address; the float at its start is the meter that
                // the sprint test further down reads too.
                const float meter = LoadF32(p->foul_record);
                if (meter > origin && buttons_only == 0 && !state3_expired()) {
                    // The follow-up gets the first try, and an answer of 0 falls back to the
                    // movement update. That update is also the direct route when the meter is not
                    // above the origin, in a buttons-only step or after state 3 has expired.
                    if (CallGuest<uint32_t>(g, pe::kUpdatePlayerFollowUp, p.address()) == 0) {
                        CallGuest(g, pe::kUpdatePlayerMovement, p.address());
                    }
                } else {
                    CallGuest(g, pe::kUpdatePlayerMovement, p.address());
                }
                // The press that takes the holder up asks for the release the
                // branch above makes once the button is let go in the air;
                // without the request a person's shot would never leave.
                p->byte120 = 1;
            }
        }
    }

    // Handing the pad on, once a press.
    if (p->holds_ball == 0) {
        // Losing the ball drops a pending release request, so a press from an earlier possession
        // cannot release a later shot.
        p->byte120 = 0;
        if ((b & kPadPass) != 0) {
            if (Load8(p.address() + kPadSwitchLatch) == 0) {
                const uint32_t mate = CallGuest<uint32_t>(
                    g, selection_active() ? pe::kFindSwitchTeammateNearBall : pe::kChooseSwitchTeammate,
                    team.address(), p.address());
                if (mate != 0) {
                    CallGuest(g, pe::kHandPadToTeamPlayer, team.address(), mate, pad);
                    // The latch goes on the mate because he is the one who meets the still-held
                    // button once he has the pad. His steps then do nothing here until the button
                    // is up, which clears the latch, and the next press hands the pad on again.
                    // Without it, one long press would pass the pad from player to player.
                    Store8(mate + kPadSwitchLatch, 1);
                }
            }
        } else {
            Store8(p.address() + kPadSwitchLatch, 0);
        }
    }

    // Only the low byte is tested. A buttons-only step ends here, before wait_steps is counted
    // down or a new target is set.
    if ((buttons_only & 0xff) != 0) return;
    if (int32_t(p->wait_steps) > 0) {
        // Each waiting step uses up one count and skips the steering: with wait_steps at 3, three
        // steps return here and the fourth goes on.
        p->wait_steps = int32_t(p->wait_steps) - 1;
        return;
    }

    StackBuffer buffer(g, 24);
    const GuestPtr<be<float>> target = buffer.As<be<float>>();
    const GuestPtr<be<float>> hold(buffer.address() + 12);
    // Both points start at the player's position. The stick moves only target, so a centred stick
    // aims at where he stands, and hold stays free for the held pass below.
    for (int i = 0; i < 3; ++i) {
        target[i] = float(position[i]);
        hold[i] = float(position[i]);
    }

    PadDirectionButtons(g, team, b);

    // The stick gives up its push toward a court bound the player has passed.
    int8_t stick_x = int8_t(Load8(input));
    int8_t stick_y = int8_t(Load8(input + 1));
    const float margin = LoadF32(p->holds_ball != 0 ? kPadHolderMargin : kPadFreeMargin);
    const float x = position[0];
    const float y = position[1];
    const float x_bound = LoadF32(pd::kCourtXMax) - margin;
    if (x > x_bound && stick_x > 0) stick_x = 0;
    if (x < -x_bound && stick_x < 0) stick_x = 0;
    // With a margin of 0.5 the upper limit would be 7.5 - 0.5 = 7, so at y = 7.2 a push toward
    // higher y is dropped while a push back still works. The lower limit is used without a margin.
    if (y > LoadF32(kPadStickLimitY) - margin && stick_y > 0) stick_y = 0;
    if (y < LoadF32(pd::kStickLimitYMin) && stick_y < 0) stick_y = 0;
    Store8(input, uint8_t(stick_x));
    Store8(input + 1, uint8_t(stick_y));

    if (stick_x != 0 || stick_y != 0) {
        const float heading = sim_calls::QuantizeHeadingAngle(g, float(stick_x), float(stick_y));
        const float reach = LoadF32(pd::kConst15CC);
        // The heading is measured from the y axis: at 0 the sine is 0 and the cosine 1, so the
        // target lies reach further along y. The reach does not grow with the push of the stick,
        // and the height stays the player's own.
        target[0] = std::fmaf(std::sin(heading), reach, x);
        target[1] = std::fmaf(std::cos(heading), reach, y);
    }

    if ((b & kPadSprint) != 0 && !state3_expired()) {
        // byte129 remembers a running sprint and lowers the level it needs. If the start level
        // were 0.3, a meter of 0.1 would keep a sprint going but could not start one.
        const float threshold = p->byte129 != 0 ? origin : LoadF32(kPadSprintStart);
        if (LoadF32(p->foul_record) > threshold) {
            CallGuest(g, pe::kSetControllerTargetFlagged, controller, target.address());
            p->byte84 = 1;
            p->byte129 = 1;
        } else {
            // Once the meter is used up, the sprint must climb back above the start level before
            // it resumes. byte84 is still set, since the button is down.
            p->byte129 = 0;
            CallGuest(g, pe::kSetControllerTarget, controller, target.address());
            p->byte84 = 1;
        }
    } else {
        CallGuest(g, pe::kSetControllerTarget, controller, target.address());
        p->byte84 = 0;
        p->byte129 = 0;
    }
    // byte188 is set when a press has made its pass and is cleared only here, with the button up,
    // so holding the button does not pass again.
    if ((b & kPadPass) == 0) p->byte188 = 0;

    const float direction = sim_calls::GetFloat52(g, m);
    const GuestPtr<PlayerController> c(controller);
    if (p->holds_ball != 0 && ball_holder() == p.address()) {
        if ((b & kPadPass) != 0 && !timer_runs() && !in_state11() && !selection_active() && p->byte188 == 0) {
            uint32_t receiver = 0;
            // Multiplying by direction lets one limit serve both ends of the court: with direction
            // at -1, x = 5 compares as -5. On the far side of the line no receiver is looked for,
            // and the press becomes a held pass.
            if (LoadF32(kPadPassLineX) > x * direction) {
                p->byte29 = 0;
                receiver = CallGuest<uint32_t>(g, pe::kChoosePassReceiver, p.address(), float(stick_x),
                                               float(stick_y));
                if (receiver != 0) {
                    CallGuest(g, pe::kHandBallToReceiver, p.address(), receiver);
                    p->byte188 = 1;
                }
            }
            if (receiver == 0) {
                // Held until the button is released.
                p->byte29 = 1;
                // This replaces the target the stick set earlier in the step, so the player is
                // aimed at his own spot while the pass is pending.
                CallGuest(g, pe::kSetControllerTarget, controller, hold.address());
                CallGuest(g, pe::kSetControllerState3, controller);
            }
        }
        // Letting go of a held pass picks the receiver from the stick as it is now, not as it was
        // at the press, and without the line test. byte29 is cleared first, so if no receiver is
        // found the pass is dropped.
        if ((b & kPadPass) == 0 && p->byte29 != 0 && !timer_runs() && !in_state11()) {
            p->byte29 = 0;
            const uint32_t receiver =
                CallGuest<uint32_t>(g, pe::kChoosePassReceiver, p.address(), float(stick_x), float(stick_y));
            if (receiver != 0) CallGuest(g, pe::kHandBallToReceiver, p.address(), receiver);
        }
        if (c->action_flag == 0 && (b & kPadCarry) != 0) {
            const float basket_x = LoadF32(pd::kBasketX) * direction;
            // The angle runs from the player to the basket at (basket_x, 0): with the basket at 12
            // and the player at (10, 3), the offset is (2, -3). Projecting the stick on it yields
            // the side that the carry starts toward.
            const float angle = sim_calls::QuantizeHeadingAngle(g, basket_x - x, -y);
            const float projection = CallGuest<float>(g, pe::kProjectStickOnAngle, p.address(),
                                                      float(stick_x), float(stick_y), angle);
            const uint32_t side =
                CallGuest<uint32_t>(g, pe::kClassifyStickProjection, p.address(), projection);
            CallGuest(g, pe::kStartControllerCarry, controller, side);
        }
    } else if (phase == 3 && c->action_flag == 0) {
        if ((b & kPadShoot) != 0) {
            bool jump = true;
            if (selection_active()) {
                StackBuffer aim_buffer(g, 12);
                const GuestPtr<be<float>> aim = aim_buffer.As<be<float>>();
                aim[0] = LoadF32(pd::kBasketX) * direction;
                aim[1] = origin;
                aim[2] = origin;
                // Passes only when the player is no further from the basket across the court than
                // along it. With the basket at 12 and x at 8 the distance along is 4, so y = 3
                // qualifies and y = 5 does not.
                if (!(std::fabs(y) > std::fabs(float(aim[0]) - x)) && team->has_possession != 0) {
                    const int32_t near =
                        CallGuest<int32_t>(g, pe::kCollectPlayersNearSegment, uint32_t(team->opponent), 0u,
                                           position.address(), aim.address(), LoadF32(pd::kFloatUnit));
                    // The jump is given up only when no opponent is counted near the line to the
                    // basket and the random move really starts; in every other case the press
                    // still jumps.
                    if (near == 0 && PadAsks(g, pe::kStartControllerRandomMove, controller)) jump = false;
                }
            }
            if (jump) CallGuest(g, pe::kStartPlayerJump, p.address(), 0u);
        }
        // Tested apart from the shoot button, so one step can both jump and try a steal.
        if ((b & kPadCarry) != 0) CallGuest(g, pe::kTryStealBall, p.address());
    }

    if (pad >= 0 && (b & kPadSprint) != 0) p->byte0 = 1;
}
TITLE_FUNCTION(0x82099460, UpdatePlayerAction);

}  // namespace title
