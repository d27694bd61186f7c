// The jump of a player on the floor without the ball: toward the last holder's
// way to the basket, in place, toward where a loose ball will come down, or
// toward the basket itself, never farther than one step's reach.

#include <cmath>
#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/controller_output_data.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;

inline constexpr uint32_t kJumpStepLength = 0x820012ec;

constexpr TitleDatum kPlayerJumpData[] = {
    DatumF32("jump: step toward a far target", kJumpStepLength, 2.0f, C),
};
TITLE_DATA_TABLE(kPlayerJumpData);

// Reached through their entries as the translated code reaches them.
inline constexpr uint32_t kJumpTowardEntry = 0x820c38b0;
inline constexpr uint32_t kJumpResetToPositionEntry = 0x820c3978;
inline constexpr uint32_t kJumpPredictBallEntry = 0x8209c920;

// Says where the jump aims when `mode` does not force the basket: the player's own position, a
// point from the last holder toward the basket, or the predicted ball. It also picks the
// controller entry called at the end.
enum class JumpCase { kInPlace, kGoalSide, kRebound };

// Scales three floats to unit length; a vector no longer than the origin
// value stays as it is.
void JumpUnitLength(GuestPtr<be<float>> v) {
    const float x = v[0], y = v[1], z = v[2];
    // For example, (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The test on the next line
    // keeps a zero vector from being divided by its length.
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > LoadF32(play_data::kFloatOrigin))) return;
    v[0] = x / length;
    v[1] = y / length;
    v[2] = z / length;
}

}  // namespace

// Filters out players who can't jump, picks a case from the ball and the distances to the basket,
// builds a target, shortens it if it is too far and hands it to the controller. A nonzero low byte
// of `mode` replaces the target with the basket, but the case still chooses the final call.
void StartPlayerJump(Guest& g, GuestPtr<Player> player, uint32_t mode) {
    namespace pd = play_data;
    const GuestPtr<Match> match(RunningMatch());
    const GuestPtr<PlayerController> controller(player->controller);
    const GuestPtr<be<float>> p(player->position);
    const float origin = LoadF32(pd::kFloatOrigin);
    // The match and its play state are read without a test, so a match must be running. Phase 3 is
    // the live play that TryPlayerReaction also requires.
    if (int32_t(GuestPtr<PlayState>(match->play_state)->phase) != 3) return;
    if (int32_t(player->action_code) == 12 || float(p[2]) > origin) return;
    if (player->holds_ball != 0 || controller->action_flag != 0) return;

    const GuestPtr<Ball> ball(SessionBall());
    const GuestPtr<Player> last(GetPlayerAt12(g, ball));
    // A ball without a last holder ends the jump here, even for the cases that never use that
    // player's position.
    if (!last) return;

    const float basket_x = LoadF32(pd::kBasketX) * float(match->attack_direction);
    const GuestPtr<be<float>> b(GuestPtr<BallState>(ball->position_record).address());
    JumpCase jump = JumpCase::kInPlace;
    const GuestPtr<Player> holder(GetBallHolder(g, ball));
    // The distances count only if nobody holds the ball, or its holder is in state 6 or 8 with
    // time left. Otherwise the jump stays in place.
    if (!holder || IsControllerStateTimerPositive(g, GuestPtr<PlayerController>(holder->controller)) != 0) {
        const float px = basket_x - float(p[0]);
        const float bx = basket_x - float(b[0]);
        // Squared distances are enough for the comparison. With basket_x 40, a player at (36, 3)
        // gives 25 and a ball at (34, 0) gives 36, so the case is kGoalSide; a tie also goes
        // there.
        const float player_distance = px * px + float(p[1]) * float(p[1]);
        const float ball_distance = bx * bx + float(b[1]) * float(b[1]);
        if (player_distance <= ball_distance) {
            jump = JumpCase::kGoalSide;
        } else if (GetByte52(g, ball) != 0) {
            jump = JumpCase::kRebound;
        }
    }

    if (jump == JumpCase::kInPlace && (mode & 0xff) == 0) {
        CallGuest(g, kJumpTowardEntry, controller.address(), p.address());
        return;
    }

    // One guest buffer holds two vectors of three floats: the target in the first 12 bytes and the
    // working vector in the last 12.
    StackBuffer buffer(g, 24);
    const GuestPtr<be<float>> target = buffer.As<be<float>>();
    const GuestPtr<be<float>> w(buffer.address() + 12);
    if ((mode & 0xff) != 0) {
        target[0] = basket_x;
        target[1] = origin;
        target[2] = origin;
    } else if (jump == JumpCase::kGoalSide) {
        const GuestPtr<be<float>> l(last->position);
        w[0] = basket_x - float(l[0]);
        w[1] = -float(l[1]);
        w[2] = -float(l[2]);
        // With basket_x 40 and the last holder at (30, 0, 0), w becomes (1, 0, 0) and the target
        // (31, 0, 0).
        if (!(float(w[0]) == origin && float(w[1]) == origin)) JumpUnitLength(w);
        for (int i = 0; i < 3; ++i) target[i] = float(l[i]) + float(w[i]);
    } else {
        CallGuest(g, kJumpPredictBallEntry, target.address(), ball.address(),
                  LoadF32(controller_output_data::kConst10C4));
    }

    for (int i = 0; i < 3; ++i) w[i] = float(target[i]) - float(p[i]);
    // Reach is judged on the floor plane only, while the shortened step runs along the full
    // three-dimensional direction. If an offset of (6, 8, 0) is too far, the table's step of 2.0
    // leaves (1.2, 1.6, 0) from the player.
    if (float(w[0]) * float(w[0]) + float(w[1]) * float(w[1]) > LoadF32(pd::kJumpReachSq)) {
        JumpUnitLength(w);
        const float step = LoadF32(kJumpStepLength);
        for (int i = 0; i < 3; ++i) target[i] = float(p[i]) + step * float(w[i]);
    }

    if (jump == JumpCase::kRebound) {
        CallGuest(g, kJumpResetToPositionEntry, controller.address(), target.address(), 1u);
    } else {
        CallGuest(g, kJumpTowardEntry, controller.address(), target.address());
    }
}
TITLE_FUNCTION(0x82096940, StartPlayerJump);

}  // namespace title
