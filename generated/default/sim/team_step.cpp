/*
 * Runs one team's reactions for a simulation step. UpdateTeamStep tries a forced advance, handles
 * a stop and a line-up change, then compares the play state's phase with the team's handled_phase:
 * a new phase hands out player actions once, while an unchanged live phase keeps driving the
 * advance or the set play. Point difference and clock, both read through the match's play state,
 * gate the forced advance and the draw of a new play. UpdateTeamControllers is a separate pass
 * that places the controllers and settles who has the ball.
 */
#include "generated/default/sim/team_step.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_links.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_calls.h"
#include "generated/default/sim/team_choice.h"
#include "generated/default/sim/team_lineup.h"
#include "generated/default/sim/team_set_play.h"
#include "generated/default/sim/team_step_data.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

namespace td = team_step_data;
namespace tc = team_calls;

constexpr int32_t kLivePhase = 3;
constexpr int32_t kForcedAdvancePeriod = 3;
constexpr int32_t kDefendAction = 2;
constexpr int32_t kRestartSpreadAction = 4;
constexpr int32_t kRestartAction = 5;
constexpr int32_t kLooseBallAction = 10;
// Width in clock seconds of the stretches in which a trailing team may draw a new play.
constexpr int32_t kClockBucket = 30;
constexpr int32_t kPlays = 4;
constexpr int32_t kDefences = 3;
constexpr int32_t kCloseMargin = 3;
constexpr int32_t kMidMargin = 5;
constexpr int32_t kWideMargin = 10;

// Follows team to match to play state with no null test, so team->match must be set before a
// caller gets here.
GuestPtr<PlayState> PlayStateOf(GuestPtr<Team> team) {
    return GuestPtr<PlayState>(GuestPtr<Match>(team->match)->play_state);
}

float Clock(Guest& g, GuestPtr<Team> team) {
    return sim_calls::GetTimedValue(g, PlayStateOf(team).address());
}

// Own points minus the opponent's.
int32_t PointDifference(Guest& g, GuestPtr<Team> team) {
    const uint32_t ps = PlayStateOf(team).address();
    const int32_t own = int32_t(team->side);
    // Side 0 is paired with 1 and a nonzero side with 0; a negative result means the team trails.
    return tc::GetSideRecord(g, ps, own) - tc::GetSideRecord(g, ps, own != 0 ? 0 : 1);
}

// The member the controller pass hands the ball to; a stored value outside
// the five members (from title data or a restored record) counts as none.
int32_t ChosenMember(GuestPtr<Team> team) {
    const int32_t m = team->chosen_member;
    return m >= 0 && m < kTeamPlayers ? m : -1;
}

void RunLivePhase(Guest& g, GuestPtr<Team> team) {
    const GuestPtr<Ball> ball(SessionBall());
    if (team->has_possession) {
        const GuestPtr<be<float>> at(ball ? uint32_t(ball->position_record) : 0u);
        // The factor from the match turns the ball's x into distance along this team's attack. A
        // missing ball or position record counts as 0, which is not short of an advance line of 0,
        // so the set play runs.
        const float along = (at ? float(at[0]) : 0.0f) * sim_calls::GetFloat52(g, team->match);
        if (along < LoadF32(td::kAdvanceLine)) {
            RunTeamAdvanceStep(g, team);
        } else {
            RunTeamSetPlayStep(g, team);
        }
    }
    if (ball && GetByte52(g, ball) != 0) {
        // The chaser's action must be set last: StartTeamPossessionPhase gives a team without the
        // ball the defend action in every filled slot and would overwrite it.
        const GuestPtr<Player> nearest(FindTeamPlayerNearestBall(g, team));
        StartTeamPossessionPhase(g, team);
        if (nearest) SetPlayerAction(g, nearest, kLooseBallAction, 1);
    }
}

void ForcedAdvance(Guest& g, GuestPtr<Team> team) {
    const uint32_t ps = PlayStateOf(team).address();
    // Each gate runs only when the one before it passed.
    if (tc::EvaluateSlotTransition(g, ps, team.address()) == 0) return;
    if (tc::UpdateTeamPhase(g, team->match, team.address()) == 0) return;
    if (TestTeamTrailingMargin(g, team) == 0) return;
    // Written as a negated less-than, so a clock exactly on the bound stops the advance too.
    if (!(Clock(g, team) < LoadF32(td::kTrailClockHigh))) return;
    if (int32_t(PlayStateOf(team)->period) < kForcedAdvancePeriod) return;
    if (int32_t(team->pad_count) > 0) return;
    tc::AdvancePlayState(g, ps, kLivePhase);
    tc::RebuildSlotAssignments(g, team->match, team.address());
    tc::QueueTeamEvent(g, ps, team.address());
}

void ApplyLineupChange(Guest& g, GuestPtr<Team> team) {
    if (!team->roster_changed) return;
    const int32_t side = team->side;
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        // Roster numbers run in tens per side and scene slots in fives: side 1 with line-up entry
        // 3 in slot 2 gives n = 13 and scene slot 7.
        const int32_t n = 10 * side + int32_t(team->lineup[i]);
        if (const GuestPtr<Player> p{team->players[i]})
            AttachRosterRecords(g, p, tc::GetSharedRecord28(g, n), tc::GetSharedRecord64(g, n), n);
        // Reloaded even when the slot has no Player, since the scene slot depends only on side and
        // index.
        tc::ReloadSceneAssetsUnderDevice(g, Load32(kTitleAppSlotPointers + 4 * uint32_t(5 * side + i)), n);
    }
    // Cleared after the whole walk, so one change is applied once and later steps return at the
    // top.
    team->roster_changed = 0;
}

}  // namespace

void UpdateTeamStep(Guest& g, GuestPtr<Team> team) {
    ForcedAdvance(g, team);
    HandleTeamStop(g, team);
    ApplyLineupChange(g, team);
    // Read after the three calls above, so a phase they change is already handled in this step.
    const int32_t phase = PlayStateOf(team)->phase;
    const int32_t prev = team->handled_phase;
    if (phase != prev) {
        switch (phase) {
            case 0:
                SetTeamActions12And13(g, team);
                break;
            case 3:
                StartTeamPossessionPhase(g, team);
                RunLivePhase(g, team);
                break;
            case 4:
                if (team->has_possession) {
                    AssignTeamRestartActions(g, team);
                } else {
                    // The side not taking the restart gets its defend actions through the
                    // no-possession branch.
                    StartTeamPossessionPhase(g, team);
                }
                break;
            case 5:
                if (team->has_possession) AssignTeamPhase5Actions(g, team);
                break;
            case 6:
                SetTeamPlayersAction7(g, team);
                break;
            case 7:
                DebugPrintf(g, td::kPhase7Format);
                SetTeamSlotPlayerActions(g, team);
                break;
            default:
                break;
        }
    } else if (phase == kLivePhase) {
        RunLivePhase(g, team);
    }
    // Stored last and for unlisted phases too, so each change is reacted to once. It also replaces
    // the 0 that SetTeamActions12And13 writes.
    team->handled_phase = phase;
}
TITLE_FUNCTION(0x8209be70, UpdateTeamStep);

void UpdateTeamControllers(Guest& g, GuestPtr<Team> team) {
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (!p) continue;
        // The formation points sit inside the team record from byte 28, 12 bytes per slot, so slot
        // 4 reads at byte 76.
        SetPlayerControllerPosition(g, p, GuestPtr<be<float>>(team.address() + 28 + 12 * uint32_t(i)));
        tc::ControllerResetFromPlayer(g, p.address());
    }
    const int32_t m = ChosenMember(team);
    if (m < 0) return;
    // Both teams' ball flags are cleared before one player is marked, so the previous holder does
    // not keep his. With no chosen member the function has already returned and the flags stay as
    // they were.
    ResetTeamPlayers(g, team);
    if (const GuestPtr<Team> other{team->opponent}) ResetTeamPlayers(g, other);
    const GuestPtr<Player> p(team->players[m]);
    if (!p) return;
    tc::UpdatePlayerTarget(g, team->match, p.address(), 0);
    MarkPlayerHasBall(g, p);
}
TITLE_FUNCTION(0x8209b990, UpdateTeamControllers);

// The required deficit shrinks as the clock runs down: 10 points, then 5 below kTrailClockHigh,
// then 3 below kConst16C4. With the first bound at 60 and the second lower, a team 6 behind fails
// at 70 seconds but passes at 59. ForcedAdvance also demands a clock below kTrailClockHigh, so the
// 10-point margin does not decide there.
uint32_t TestTeamTrailingMargin(Guest& g, GuestPtr<Team> team) {
    const int32_t d = PointDifference(g, team);
    if (d >= 0) return 0;
    const float clock = Clock(g, team);
    const int32_t margin = clock < LoadF32(td::kConst16C4)        ? kCloseMargin
                           : clock < LoadF32(td::kTrailClockHigh) ? kMidMargin
                                                                  : kWideMargin;
    return -d >= margin ? 1 : 0;
}
TITLE_FUNCTION(0x8209b790, TestTeamTrailingMargin);

void StartTeamPossessionPhase(Guest& g, GuestPtr<Team> team) {
    if (!team->has_possession) {
        for (int32_t i = 0; i < kTeamPlayers; ++i) {
            if (const GuestPtr<Player> p{team->players[i]}) SetPlayerAction(g, p, kDefendAction, 1);
        }
        return;
    }
    // A new play is drawn only for a team without pads that trails, at most once per clock bucket:
    // 95 seconds falls in bucket 3, 89 in bucket 2.
    if (int32_t(team->pad_count) == 0) {
        const int32_t bucket = SaturateToInt32(double(Clock(g, team))) / kClockBucket;
        if (bucket != int32_t(team->play_bucket) && PointDifference(g, team) < 0) {
            // Stored only when a draw happens, so a team that falls behind later in the same
            // bucket still gets one.
            team->play_bucket = bucket;
            // The play is drawn before the defence; swapping them would give each the other's
            // number from the match's random sequence.
            SelectTeamPlay(g, team, int32_t(sim_calls::NextMatchRandom(g) % kPlays));
            team->defence = int32_t(sim_calls::NextMatchRandom(g) % kDefences);
        }
    }
    BeginTeamSetup(g, team);
    RunTeamSetPlayStep(g, team);
}
TITLE_FUNCTION(0x8209bd58, StartTeamPossessionPhase);

void AssignTeamRestartActions(Guest& g, GuestPtr<Team> team) {
    const uint32_t nearest = FindTeamPlayerNearestBall(g, team);
    // The choice is kept in the record as well as turned into actions. If the search returns 0, no
    // player matches and the whole team gets the spread action.
    team->designated = nearest;
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (p) SetPlayerAction(g, p, p.address() == nearest ? kRestartAction : kRestartSpreadAction, 1);
    }
}
TITLE_FUNCTION(0x8209b930, AssignTeamRestartActions);

// The play is stored in any phase, but the set-up restarts only in live play; otherwise it waits
// for the next BeginTeamSetup.
void SelectTeamPlay(Guest& g, GuestPtr<Team> team, int32_t play) {
    team->team_play = play;
    if (int32_t(PlayStateOf(team)->phase) == kLivePhase) BeginTeamSetup(g, team);
}
TITLE_FUNCTION(0x8209b698, SelectTeamPlay);

uint32_t IsTeamAhead(Guest& g, GuestPtr<Team> team) {
    // A nonzero side comparison answers no before the score is looked at; a level score also gives
    // 0.
    if (sim_calls::CompareSideFloats(g, team->match, team.address()) != 0) return 0;
    return PointDifference(g, team) > 0 ? 1 : 0;
}
TITLE_FUNCTION(0x8209b448, IsTeamAhead);

uint32_t CanTeamCatchUp(Guest& g, GuestPtr<Team> team, int32_t points) {
    const int32_t d = PointDifference(g, team);
    // With 3 points, a deficit of 0 to 3 passes while 4 behind or any lead fails. Drawing level is
    // enough.
    return d <= 0 && d + points >= 0 ? 1 : 0;
}
TITLE_FUNCTION(0x8209b5f0, CanTeamCatchUp);

uint32_t IsCatchUpChance(Guest& g, GuestPtr<Ball>, uint32_t, int32_t points, float time) {
    const GuestPtr<Match> match(RunningMatch());
    if (!match) return 0;
    const float clock = sim_calls::GetTimedValue(g, match->play_state);
    // Both bounds are exclusive, so a clock equal to `time` is no chance.
    if (!(clock > LoadF32(td::kFloatOrigin)) || !(clock < time)) return 0;
    const int32_t side = tc::GetPossessionSide(g, match.address());
    // Possession can belong to neither side; without this test such a value would be taken for
    // team1.
    if (side != 0 && side != 1) return 0;
    const GuestPtr<Team> team(side == 0 ? uint32_t(match->team0) : uint32_t(match->team1));
    return team && CanTeamCatchUp(g, team, points) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x8209cb50, IsCatchUpChance);

// Goes in slot order and skips empty slots, so the number of calls follows the players present.
void DrawTeamPlayerRandoms(Guest& g, GuestPtr<Team> team) {
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        if (const GuestPtr<Player> p{team->players[i]}) DrawUnusedPlayerRandom(g, p);
    }
}
TITLE_FUNCTION(0x8209b3b0, DrawTeamPlayerRandoms);

}  // namespace title
