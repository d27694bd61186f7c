// Openings toward the attacked basket and the follow-up move they start.

#include "generated/default/sim/attack_tests.h"

#include <cmath>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"

namespace title {

namespace pd = play_data;

namespace {

// The basket point of the player's attack, (kBasketX x direction, 0, 0).
void StoreAttackBasket(GuestPtr<be<float>> out) {
    const GuestPtr<Match> match(RunningMatch());
    const float origin = LoadF32(pd::kFloatOrigin);
    // Multiplying by attack_direction mirrors the point: a negative direction puts it at the
    // opposite end of the court.
    out[0] = LoadF32(pd::kBasketX) * float(match->attack_direction);
    out[1] = origin;
    out[2] = origin;
}

// (T.x - p.x)^2 + p.y^2 on the court plane.
float SquaredToBasket(GuestPtr<be<float>> basket, GuestPtr<be<float>> p) {
    const float dx = float(basket[0]) - float(p[0]);
    const float y = p[1];
    // The result stays squared, so callers compare it with a squared range: offsets of 3 and 4
    // give 25, which is just within a range of 5.
    return SumOfProducts(dx, dx, y, y);
}

int32_t OpponentsNearLane(Guest& g, GuestPtr<Player> player, GuestPtr<be<float>> p,
                          GuestPtr<be<float>> basket, float radius) {
    // The team's opponent link is followed, so the player's own teammates never count as blocking
    // the lane.
    const GuestPtr<Team> team(player->team);
    return CollectPlayersNearSegment(g, GuestPtr<Team>(team->opponent), 0, p, basket, radius);
}

// A pad-driven player far from (+kBasketX, 0) must be heading toward it on an axis.
bool MovesTowardPositiveBasket(const PlayerSlotState& s) {
    const float dx = LoadF32(pd::kBasketX) - float(s.position[0]);
    const float dy = -float(s.position[1]);
    // Within this reach the heading does not matter and the test passes at once; the limit is
    // already a square.
    if (!(SumOfProducts(dx, dx, dy, dy) > LoadF32(pd::kJumpReachSq))) return true;
    const float vx = s.velocity[0];
    const float vy = s.velocity[1];
    // One axis is enough: with dx = 10, dy = -3 and velocity (-1, -2) the y axis passes although x
    // moves away. An axis with zero offset or zero velocity never passes.
    return (dx > 0.0f && vx > 0.0f) || (dx < 0.0f && vx < 0.0f) || (dy > 0.0f && vy > 0.0f) ||
           (dy < 0.0f && vy < 0.0f);
}

}  // namespace

uint32_t UpdatePlayerFollowUp(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<PlayerController> controller(player->controller);
    if (IsControllerFloat180Positive(g, controller) != 0) return 0;
    // Both tests run before anything is decided, because the move's argument depends on which of
    // them hold.
    const bool drive = IsOpenDriveToBasket(g, player) != 0;
    const bool clear = IsClearPathToBasket(g, player) != 0;
    if (!drive && !clear) return 0;
    // Both openings give 75, a drive alone 100 and a clear path alone 0, so 0 here still starts a
    // move.
    StartControllerMove(g, controller, drive && clear ? 75 : drive ? 100 : 0);
    return 1;
}
TITLE_FUNCTION(0x82097948, UpdatePlayerFollowUp);

// Runs the cheap position and heading checks first, then the range, and counts opponents in the
// lane last.
uint32_t IsOpenDriveToBasket(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<PlayerSlotState> s(player->position);
    // The same address serves as the slot state and, through p, as plain floats, which relies on
    // the position lying at the start of PlayerSlotState.
    const GuestPtr<be<float>> p(s.address());
    const float basket_x = LoadF32(pd::kBasketX);
    const float x = s->position[0];
    // Both bounds are strict, so a player level with or behind either basket has no drive.
    if (!(-basket_x < x && x < basket_x)) return 0;
    const bool pad_driven = int32_t(player->pad) >= 0;
    if (pad_driven && !MovesTowardPositiveBasket(*s)) return 0;
    const GuestPtr<Match> match(RunningMatch());
    // A computer player standing still or moving away is judged by range and opponents alone.
    if (pad_driven && !(float(s->velocity[0]) * float(match->attack_direction) > LoadF32(pd::kFloatOrigin)))
        return 0;

    const float range =
        LoadF32(IsPlayerBoosted(g, player) != 0 ? pd::kDriveRangeBoosted : pd::kStealCueValue);
    StackBuffer basket_buffer(g, 12);
    const GuestPtr<be<float>> basket = basket_buffer.As<be<float>>();
    StoreAttackBasket(basket);
    // The range is a plain distance, so it is squared here to match SquaredToBasket.
    if (SquaredToBasket(basket, p) > range * range) return 0;

    if (IsCountPositive(g, GuestPtr<Team>(player->team)) != 0) {
        const float option = sim_calls::GetOptionFloat(g);
        const float radius_a = option * LoadF32(pd::kPredictLeadDistance) + LoadF32(pd::kDriveLaneBaseA);
        const float radius_b = option * LoadF32(pd::kDriveLaneScaleB) + LoadF32(pd::kDriveLaneBaseB);
        // Two radii are tested: nobody may be within the first, and at most one opponent within
        // the second. Counts of 0 and 1 pass, 0 and 2 fail.
        if (OpponentsNearLane(g, player, p, basket, radius_a) > 0) return 0;
        return OpponentsNearLane(g, player, p, basket, radius_b) > 1 ? 0 : 1;
    }
    return OpponentsNearLane(g, player, p, basket, LoadF32(pd::kConst1590)) <= 0 ? 1 : 0;
}
TITLE_FUNCTION(0x820975d8, IsOpenDriveToBasket);

uint32_t IsClearPathToBasket(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<be<float>> p(player->position);
    // Unlike the drive test, this one lets a player exactly level with the basket through.
    if (std::fabs(float(p[0])) > LoadF32(pd::kBasketX)) return 0;
    // A boosted player fails here, so UpdatePlayerFollowUp can start a move for him only through
    // the drive test, with 100.
    if (IsPlayerBoosted(g, player) != 0) return 0;
    const uint32_t attributes = uint32_t(int32_t(player->word88));
    // The zero check must come first, since the word at offset 4 is read through this address.
    if (attributes != 0 && int32_t(Load32(attributes + 4)) == 1) return 0;
    StackBuffer basket_buffer(g, 12);
    const GuestPtr<be<float>> basket = basket_buffer.As<be<float>>();
    StoreAttackBasket(basket);
    if (SquaredToBasket(basket, p) > LoadF32(pd::kLanePointReachSq)) return 0;
    return OpponentsNearLane(g, player, p, basket, LoadF32(pd::kFloatUnit)) == 0 ? 1 : 0;
}
TITLE_FUNCTION(0x82097850, IsClearPathToBasket);

uint32_t IsPlayerBoosted(Guest& g, GuestPtr<Player> player) {
    const uint32_t match = RunningMatch();
    const uint32_t team = player->team;
    uint32_t boosted = 0;
    // The shared record is read only when the team trails late in the game.
    if (sim_calls::IsTeamTrailingLate(g, match, team) != 0) {
        const SharedRecord64Ptr record(GetSharedRecord64(g, player->presentation_id));
        if (GetMatchSettingByte60(g, record) != 0) boosted = 1;
    }
    // This comparison runs whatever the record said, and a nonzero answer is enough by itself.
    if (sim_calls::CompareSideFloats(g, match, team) != 0) return 1;
    return boosted;
}
TITLE_FUNCTION(0x820974f8, IsPlayerBoosted);

// The draw still advances the sequence, so removing it would shift the numbers that later draws
// receive.
void DrawUnusedPlayerRandom(Guest& g, GuestPtr<Player>) { sim_calls::NextMatchRandom(g); }
TITLE_FUNCTION(0x82097568, DrawUnusedPlayerRandom);

}  // namespace title
