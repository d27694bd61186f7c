/*
 * Picks computer-driven players by squared distance to the ball or its target, and hands out the
 * team's phase 5 actions. Both searches walk the five slots, pass over empty ones, `skip` and
 * pad-driven players, and return a guest address or 0. Positions are read afresh from the session
 * ball and the player records, so nothing is kept between calls. The phase 5 routine returns no
 * choice and acts on the players through SetPlayerAction.
 */
#include "generated/default/sim/team_choice.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_step_data.h"

namespace title {
namespace {

namespace td = team_step_data;

constexpr int32_t kPhase5DesignatedAction = 3;
constexpr int32_t kPhase5SpreadAction = 4;
constexpr int32_t kPhase5CallBackAction = 15;

struct CourtPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A null record reads as (0, 0), so without a ball the distances are measured from that point.
CourtPoint PointAt(uint32_t record) {
    if (record == 0) return {};
    const GuestPtr<be<float>> p(record);
    return {p[0], p[1]};
}

CourtPoint BallPoint() {
    const GuestPtr<Ball> ball(SessionBall());
    return ball ? PointAt(ball->position_record) : CourtPoint{};
}

float SquaredDistance(GuestPtr<Player> p, CourtPoint to) {
    const CourtPoint at = PointAt(p->position);
    const float dx = at.x - to.x;
    const float dy = at.y - to.y;
    return MulAdd(dx, dx, dy * dy);
}

// Pad 0 counts as a pad; only a negative value marks a computer-driven player.
bool IsPadDriven(GuestPtr<Player> p) { return int32_t(p->pad) >= 0; }

}  // namespace

uint32_t FindSwitchTeammateNearBall(Guest& g, GuestPtr<Team> team, GuestPtr<Player> skip) {
    const CourtPoint ref = BallPoint();
    // The starting bound is also a cut-off: a player farther away than this is not picked, even
    // when nobody else qualifies.
    float best = LoadF32(td::kFarDistanceSquared);
    uint32_t found = 0;
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (!p || p == skip || IsPadDriven(p) || GetByte28(g, p.address()) != 0) continue;
        const float d = SquaredDistance(p, ref);
        if (d <= best) {
            found = p.address();
            best = d;
        }
    }
    return found;
}
TITLE_FUNCTION(0x8209a428, FindSwitchTeammateNearBall);

uint32_t ChooseSwitchTeammate(Guest& g, GuestPtr<Team> team, GuestPtr<Player> skip) {
    CourtPoint ref = BallPoint();
    const GuestPtr<Ball> ball(SessionBall());
    if (ball) {
        if (const GuestPtr<Player> target{GetPlayerAt32(g, ball)}) ref = PointAt(target->position);
    }
    const float direction = sim_calls::GetFloat52(g, team->match);
    const bool attacks_down = direction < LoadF32(td::kFloatOrigin);
    // The near-side pass first; the second pass takes anyone.
    for (int pass = 0; pass < 2; ++pass) {
        float best = LoadF32(td::kFarDistanceSquared);
        uint32_t found = 0;
        for (int32_t i = 0; i < kTeamPlayers; ++i) {
            const GuestPtr<Player> p(team->players[i]);
            if (!p || p == skip || IsPadDriven(p)) continue;
            const float d = SquaredDistance(p, ref);
            if (d > best) continue;
            if (pass == 0) {
                const float x = PointAt(p->position).x;
                // With a negative direction and ref.x at 10, a player at x 12 stays and one at x 8
                // must wait for the second pass; otherwise the sides swap.
                if (attacks_down ? !(x >= ref.x) : !(x <= ref.x)) continue;
            }
            found = p.address();
            best = d;
        }
        if (found != 0) return found;
    }
    return 0;
}
TITLE_FUNCTION(0x8209a500, ChooseSwitchTeammate);

void AssignTeamPhase5Actions(Guest& g, GuestPtr<Team> team) {
    const uint32_t designated = team->designated;
    const bool first_designated = uint32_t(team->players[0]) == designated;
    const float along = BallPoint().x * sim_calls::GetFloat52(g, team->match);
    const bool beyond_line = along > LoadF32(td::kPhase5BallLine);
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> q(team->players[i]);
        if (!q) continue;
        // Short of the line, with slot 0 designated, the five slots get 3, 15, 4, 4, 4; with slot
        // 2 designated they get 15, 4, 3, 4, 4. Past the line nobody gets 15.
        int32_t code = kPhase5SpreadAction;
        if (q.address() == designated) {
            code = kPhase5DesignatedAction;
        } else if (!beyond_line && (i == 0 || (i == 1 && first_designated))) {
            code = kPhase5CallBackAction;
        }
        SetPlayerAction(g, q, code, 1);
    }
}
TITLE_FUNCTION(0x8209a300, AssignTeamPhase5Actions);

}  // namespace title
