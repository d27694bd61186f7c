/*
 * Picks a court point for the ball handler and hands it to the controller. The routines share the
 * same pieces: a cadence test, two draws, an attack-frame x turned into court x by the match's
 * attack direction, and SetTarget choosing the flagged or the plain setter. RepositionToShotSpot
 * differs in building two candidates and rating both. Draws advance the match generator, so their
 * number and order are part of the result.
 */
#include "generated/default/snapshots/reposition_routines.h"

#include <climits>
#include <cmath>

#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/ball_handler_calls.h"
#include "generated/default/snapshots/ball_handler_data.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/shot_evaluation.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace ball_handler_data;
using data_origin::C;
namespace hc = handler_calls;

// kBack is read for three jobs: the step between the shot spots, the first spot's weight and the
// base of the cadence interval. Changing its 2 moves all three.
constexpr TitleDatum kRepositionData[] = {
    DatumF32("reposition: uniform scale", kUniformScale, 0.001f, C),
    DatumF32("reposition: shot spot span", kShotSpotSpan, 3.0f, C),
    DatumF32("reposition: shot spot y scale", kShotSpotYScale, 10.0f, C),
    DatumF32("reposition: shot spot y offset", kShotSpotYOffset, 5.0f, C),
    DatumF32("reposition: back distance", kBack, 2.0f, C),
    DatumF32("reposition: second spot weight", kSecondWeight, 1.5f, C),
    DatumF32("reposition: not-behind factor", kNotBehind, 0.85f, C),
    DatumF32("reposition: deep line", kDeep, 10.5f, C),
    DatumF32("reposition: band span", kBandSpan, 3.0f, C),
    DatumF32("reposition: band edge", kBandEdge, 6.0f, C),
    DatumF32("reposition: middle band factor", kMiddleBand, 2.0f, C),
    DatumF32("reposition: cadence option factor", kCadenceFactor, 3.0f, C),
    DatumF32("reposition: inner line", kInnerLine, 4.0f, C),
};
TITLE_DATA_TABLE(kRepositionData);

GuestPtr<Match> RoutineMatch() { return GuestPtr<Match>(Load32(kTitleAppMatch)); }

GuestPtr<Player> StatePlayer(GuestPtr<PlayerActionState> state) { return GuestPtr<Player>(state->player); }

// Gives steps of 0.001 from 0 up to 0.999, so 1 is not reached; a draw of 4041 yields 0.041.
float UniformDraw(Guest& g) { return float(hc::NextMatchRandom(g) % 1000) * LoadF32(kUniformScale); }

// Attack-frame x into court x.
float CourtX(float attack_x) { return float(RoutineMatch()->attack_direction) * attack_x; }

void SetTarget(Guest& g, GuestPtr<Player> player, uint32_t flagged, float x, float y) {
    StackBuffer target(g, 12);
    const GuestPtr<be<float>> t = target.As<be<float>>();
    t[0] = x;
    t[1] = y;
    t[2] = 0.0f;
    if (flagged == 1) {
        hc::SetControllerTargetFlagged(g, player->controller, target.address());
    } else {
        hc::SetControllerTarget(g, player->controller, target.address());
    }
}

// The inner line plus a draw's share of the way to the deep line.
float BandX(float u1) {
    const float inner = LoadF32(kInnerLine);
    // With the table's values u1 = 0.5 gives 4 + 6.5 * 0.5 = 7.25.
    return std::fma(LoadF32(kDeep) - inner, u1, inner);
}

// Rates the point with bonus flag 0 and keeps only the chance from a temporary record.
float SpotChance(Guest& g, GuestPtr<Player> player, uint32_t point) {
    StackBuffer record(g, sizeof(ShotRecord));
    const uint32_t rating = hc::GetRatingRecord(g, player.address());
    const uint32_t boost = hc::GetShotBoostFlag(g, player.address());
    hc::EvaluatePlayerRecord(g, record.address(), point, rating, boost, 0);
    return record.As<ShotRecord>()->chance;
}

}  // namespace

// The interval is option * 3 + 2: option 1 makes 5, so 35 seconds returns 1 and 37, with remainder
// 2, returns 0. Zero seconds counts as on the cadence.
uint32_t IsClockOnCadence(Guest& g, GuestPtr<PlayerActionState>) {
    const float option = hc::GetOptionFloat(g);
    const int32_t n = SaturateToInt32(std::fma(option, LoadF32(kCadenceFactor), LoadF32(kBack)));
    const uint32_t play_state = RoutineMatch()->play_state;
    const int32_t t = SaturateToInt32(hc::GetTimedValue(g, play_state));
    int32_t quotient;
    // C++ leaves both divisions undefined, so they are caught first. With quotient 0 the remainder
    // is t itself, and the result is 1 only for t = 0.
    if (n == 0 || (n == -1 && t == INT32_MIN)) {
        // The processor's divide leaves an undefined quotient; the title traps
        // and goes on, and a quotient of 0 keeps the result defined.
        ppc_trap(g.ctx, g.base, 0);
        quotient = 0;
    } else {
        quotient = t / n;
    }
    const int32_t remainder = int32_t(uint32_t(t) - uint32_t(quotient) * uint32_t(n));
    return remainder == 0 ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(IsClockOnCadence);

void RepositionToSpotA(Guest& g, GuestPtr<PlayerActionState> state) {
    const uint32_t flagged = IsClockOnCadence(g, state);
    // Separate statements fix which draw feeds x and which feeds y.
    const float u1 = UniformDraw(g);
    const float u2 = UniformDraw(g);
    const float x = CourtX(BandX(u1));
    // Runs from -6 to just under -3.
    const float y = std::fma(u2, LoadF32(kBandSpan), -LoadF32(kBandEdge));
    SetTarget(g, StatePlayer(state), flagged, x, y);
}
TITLE_FUNCTION_SYNTHETIC(RepositionToSpotA);

void RepositionToSpotB(Guest& g, GuestPtr<PlayerActionState> state) {
    const uint32_t flagged = IsClockOnCadence(g, state);
    const float u1 = UniformDraw(g);
    const float u2 = UniformDraw(g);
    const float x = CourtX(BandX(u1));
    // The minus mirrors spot A's band, giving 6 down to just above 3.
    const float y = -std::fma(u2, LoadF32(kBandSpan), -LoadF32(kBandEdge));
    SetTarget(g, StatePlayer(state), flagged, x, y);
}
TITLE_FUNCTION_SYNTHETIC(RepositionToSpotB);

void RepositionToSpotC(Guest& g, GuestPtr<PlayerActionState> state) {
    const uint32_t flagged = IsClockOnCadence(g, state);
    const float u1 = UniformDraw(g);
    const float u2 = UniformDraw(g);
    const float x = CourtX(BandX(u1) - u1);
    // With the factor at 2 this is u2 itself, 0 to 0.999, while x spans 4 + 5.5 * u1.
    const float y = std::fma(u2, LoadF32(kMiddleBand), -u2);
    SetTarget(g, StatePlayer(state), flagged, x, y);
}
TITLE_FUNCTION_SYNTHETIC(RepositionToSpotC);

void RepositionToShotSpot(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> player = StatePlayer(state);
    const float u1 = UniformDraw(g);
    const float u2 = UniformDraw(g);
    // For u1 = u2 = 0.5 the spots are x 5.5 and 3.5 at y 0; the second lies 2 farther from the
    // basket line.
    const float x1 = LoadF32(kInnerLine) + LoadF32(kShotSpotSpan) * u1;
    const float x2 = x1 - LoadF32(kBack);
    const float y = u2 * LoadF32(kShotSpotYScale) - LoadF32(kShotSpotYOffset);

    StackBuffer spots(g, 24);
    const GuestPtr<be<float>> p1 = spots.As<be<float>>();
    const GuestPtr<be<float>> p2(spots.address() + 12);
    p1[0] = CourtX(x1);
    p1[1] = y;
    p1[2] = 0.0f;
    p2[0] = CourtX(x2);
    p2[1] = y;
    p2[2] = 0.0f;

    const float c1 = SpotChance(g, player, p1.address());
    const float c2 = SpotChance(g, player, p2.address());
    const float s1 = c1 * LoadF32(kBack);
    float s2 = c2 * LoadF32(kSecondWeight);
    const GuestPtr<Team> team(hc::GetPlayerTeam(g, player.address()));
    const GuestPtr<Team> opponent(team->opponent);
    const GuestPtr<PlayState> play_state(RoutineMatch()->play_state);
    // Level or ahead, the second spot loses another 15 percent. Chances 0.4 and 0.55 weigh 0.8 and
    // 0.825, so the second wins when behind, but 0.85 cuts it to about 0.70 and the first wins.
    if (GetSideRecord(g, play_state, team->side) >= GetSideRecord(g, play_state, opponent->side)) {
        s2 = s2 * LoadF32(kNotBehind);
    }
    const uint32_t flagged = IsClockOnCadence(g, state);
    // A tie goes to the first spot.
    const GuestPtr<be<float>> target = s2 <= s1 ? p1 : p2;
    SetTarget(g, player, flagged, target[0], target[1]);
}
TITLE_FUNCTION_SYNTHETIC(RepositionToShotSpot);

}  // namespace title
