// One steal attempt of a player without the ball on the opposing player who
// last held it: a score from the two facings, the stealer's rating, the teams
// and the court zone, against one roll of the match generator. A clearly
// failed attempt can turn into a foul on the stealer instead.

#include <cmath>
#include <cstdint>

#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/controller_facing.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_calls.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/sim/team_step.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;

// These three are addresses, not values: each use loads the float there with LoadF32. The reach is
// kept squared so that the distance test needs no root; 2.25 stands for 1.5 court units.
inline constexpr uint32_t kStealReachSq = 0x820012c4;
inline constexpr uint32_t kStealOptionScale = 0x82001610;
inline constexpr uint32_t kStealFoulClockMin = 0x82001590;

// Reached through their entries as the translated code reaches them.
inline constexpr uint32_t kStealFaceTowardBall = 0x820c2aa8;
inline constexpr uint32_t kStealFacingSector = 0x820c2a68;
inline constexpr uint32_t kStealIsRatedAbove = 0x820c29e0;
inline constexpr uint32_t kStealGetMatchSettingWord52 = 0x820c6ed8;
inline constexpr uint32_t kStealGetOptionByte = 0x82092e08;
inline constexpr uint32_t kStealUpdateSideFloats = 0x820925d0;
inline constexpr uint32_t kStealRecordFoul = 0x82095520;
inline constexpr uint32_t kStealUpdatePresentation = 0x820d9e08;
inline constexpr uint32_t kStealFireLevelChangeCue = 0x820dbdc0;
inline constexpr uint32_t kStealFireCueByChance = 0x820dabf0;

constexpr TitleDatum kStealAttemptData[] = {
    DatumF32("steal: squared reach to the carrier", kStealReachSq, 2.25f, C),
};
TITLE_DATA_TABLE(kStealAttemptData);

// By (carrier sector - stealer sector) mod 8: a stealer facing the same way
// as the carrier scores highest, one facing him lowest.
constexpr int32_t kStealSectorScore[8] = {50, 40, 30, 20, 0, 20, 30, 40};

// The draw is made signed before the remainder, so a non-negative draw gives 0 to 99. Every call
// advances the match generator, so adding, dropping or reordering a roll changes the draws that
// follow.
int32_t StealRoll(Guest& g) { return int32_t(sim_calls::NextMatchRandom(g)) % 100; }

// The carrier is in a timed shot state or in state 11.
bool CarrierIsShooting(Guest& g, GuestPtr<PlayerController> controller) {
    return IsControllerStateTimerPositive(g, controller) == 1 || IsControllerStateWord11(g, controller) == 1;
}

// A result of 4 adds nothing to the handicap in TryStealBall and each point below it adds 5, so a
// rating of 2 adds 10. A boosted stealer gets 4 without the settings lookup.
int32_t StealRating(Guest& g, GuestPtr<Player> stealer) {
    if (IsPlayerBoosted(g, stealer) != 0) return 4;
    return CallGuest<int32_t>(g, kStealGetMatchSettingWord52, uint32_t(int32_t(stealer->word88)), 0u);
}

}  // namespace

// Runs in three stages: tests that end the attempt, a handicap that is taken from a roll to give a
// margin, and the outcome. A margin above 50 can win the ball, a negative one can become a foul,
// and 0 to 50 ends the attempt.
void TryStealBall(Guest& g, GuestPtr<Player> stealer) {
    const GuestPtr<PlayerController> cs(stealer->controller);
    if (cs->action_flag != 0 || stealer->holds_ball != 0 || IsControllerOffFloor(g, cs) != 0) return;
    // This call comes before the phase, carrier and reach tests, so it is made even when they end
    // the attempt, and the stealer's sector is read after it.
    CallGuest(g, kStealFaceTowardBall, cs.address());

    const GuestPtr<Match> match(RunningMatch());
    const GuestPtr<PlayState> play_state(match->play_state);
    if (int32_t(play_state->phase) != 3 || play_state->clock_running == 0) return;

    const GuestPtr<Ball> ball(SessionBall());
    const GuestPtr<Player> carrier(GetPlayerAt12(g, ball));
    const GuestPtr<Team> team(stealer->team);
    if (!carrier || uint32_t(carrier->team) == team.address()) return;
    const GuestPtr<PlayerController> cv(carrier->controller);
    if (IsControllerFloat180Positive(g, cv) != 0) return;
    // A carrier for whom none of the three tests returns 1 is spared by a roll below 50. The roll
    // stands last, so it is drawn only for such a carrier.
    if (IsControllerSprinting(g, cv) != 1 && IsControllerStateTimerPositive(g, cv) != 1 &&
        IsControllerStateWord11(g, cv) != 1 && StealRoll(g) < 50) {
        return;
    }
    const GuestPtr<be<float>> s(stealer->position);
    const GuestPtr<be<float>> v(carrier->position);
    const float dx = float(v[0]) - float(s[0]);
    const float dy = float(v[1]) - float(s[1]);
    // Height is left out. Offsets of 1 and 1 give 2 and pass; 1.5 and 0.5 give 2.5 and end the
    // attempt.
    if (std::fmaf(dx, dx, dy * dy) > LoadF32(kStealReachSq)) return;

    // A non-negative index: a plain signed remainder would read before the table.
    const int32_t sector_step = CallGuest<int32_t>(g, kStealFacingSector, cv.address()) -
                                CallGuest<int32_t>(g, kStealFacingSector, cs.address());
    // A step of -3 becomes 5 and scores 20, the same as a step of 3.
    const int32_t index = ((sector_step % 8) + 8) % 8;
    int32_t score = kStealSectorScore[index] + 5 * (4 - StealRating(g, stealer));

    const GuestPtr<Team> opponents(team->opponent);
    const bool pads = IsCountPositive(g, team) != 0;
    if (pads && IsCountPositive(g, opponents) != 0) {
        score -= 10;
    } else if (CallGuest<uint32_t>(g, kStealIsRatedAbove, carrier.address(), stealer.address()) != 0) {
        score += 15;
    }
    // The cap keeps a steal within reach of the roll: a handicap of 40 still wins with 91 (91 - 40
    // = 51), while 50 would leave 49 at best. After the next line score is the margin, and higher
    // favours the stealer.
    if (score >= 40) score = 40;
    score = StealRoll(g) - score;

    if (IsControllerFloat272Positive(g, cv) != 0) score += 25;
    const uint32_t ball_position = uint32_t(ball->position_record);
    if (pads) {
        if (sim_calls::ClassifyCourtPoint(g, ball_position) == 1) score += 5;
    } else if (sim_calls::ClassifyCourtPoint(g, ball_position) == 1) {
        // The saturated product can be the most negative integer: wrap instead of overflowing.
        const int32_t penalty =
            SaturateToInt32(double(LoadF32(kStealOptionScale) * sim_calls::GetOptionFloat(g)));
        score = int32_t(uint32_t(score) - uint32_t(penalty));
    }
    if (IsTeamFlag276Set(g, team) != 0) score = int32_t(uint32_t(score) + 1000u);
    if (IsPlayStatePhase3(g, carrier) != 0) score = int32_t(uint32_t(score) + 50u);
    // Pushes an ordinary margin far below zero, towards the foul tests. With the team flag also
    // set the two 1000s cancel, so a margin of 30 stays 30.
    if (CarrierIsShooting(g, cv)) score = int32_t(uint32_t(score) - 1000u);

    if (score > 50) {
        // The carrier found above need not be the present holder. Returning here leaves the team
        // flag set, while the return for a shooting carrier below comes after it is cleared.
        if (GetBallHolder(g, ball) != carrier.address()) return;
        ClearTeamFlag276(g, team);
        if (CarrierIsShooting(g, cv)) return;
        ReleaseBall(g, ball);
        team_calls::UpdatePlayerTarget(g, match.address(), stealer.address(), 1);
        if (stealer->holds_ball != 1) stealer->holds_ball = 1;
        SetControllerBallFlag(g, cs, stealer->holds_ball);
        CallGuest(g, kStealUpdateSideFloats, match.address(), team.address(), 3);
        HoldControllerFacing(g, cv);
        CallGuest(g, kStealUpdatePresentation, LoadF32(play_data::kStealCueValue));
        if (CallGuest<uint32_t>(g, kStealFireLevelChangeCue, 1, 25, 1) == 0) {
            CallGuest(g, kStealFireCueByChance, 25);
        }
        return;
    }
    if (score >= 0 || CallGuest<uint32_t>(g, kStealGetOptionByte) == 0) return;
    if (IsPlayStatePhase3(g, carrier) == 1 && IsControllerStateTimerPositive(g, cv) == 0) return;
    // This roll is drawn even for a shooting carrier, whose foul it cannot prevent. For him only
    // the roll against 66 below counts; otherwise both must pass, about 33 times in 100.
    if (StealRoll(g) >= 50 && !CarrierIsShooting(g, cv)) return;
    if (IsTeamWord236Below5(g, team) != 1) return;
    if (StealRoll(g) >= 66) return;
    // The negated comparison also ends the attempt when the clock equals the minimum or is not a
    // number.
    if (!(float(play_state->clock) > LoadF32(kStealFoulClockMin))) return;
    CallGuest(g, kStealRecordFoul, match.address(), stealer.address(), carrier.address(), 0);
}
TITLE_FUNCTION(0x82098dd0, TryStealBall);

}  // namespace title
