// Least forms of the per-step player and ball updates the match driver
// runs, until the simulation's own bodies land. They make a small
// deterministic game: each player moves by its pad's stick bytes when its
// input for the step is present, and every player draws once from the match
// random generator, so a step re-run from a snapshot proves it repeats.

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/sim_calls.h"

namespace title {
namespace {

// Court units per stick unit, and per unit of the random nudge.
constexpr float kStickStep = 1.0f / 1024.0f;
constexpr float kNudgeStep = 1.0f / 4096.0f;

}  // namespace

void UpdatePlayerStep(Guest& g, GuestPtr<Player> player, uint32_t frame) {
    const uint32_t state = player->position;
    if (state == 0) return;
    GuestPtr<PlayerSlotState> s(state);
    float dx = 0.0f;
    float dy = 0.0f;
    const int32_t pad = player->pad;
    if ((pad == 0 || pad == 1) && Load8(frame + 4 + uint32_t(pad)) != 0) {
        const uint32_t input = frame + 6 + 4 * uint32_t(pad);
        dx = float(int8_t(Load8(input))) * kStickStep;
        dy = float(int8_t(Load8(input + 1))) * kStickStep;
    }
    const int32_t nudge = int32_t(sim_calls::NextMatchRandom(g) % 5) - 2;
    s->position[0] = s->position[0] + (dx + float(nudge) * kNudgeStep);
    s->position[1] = s->position[1] + dy;
}
TITLE_FUNCTION(0x82099308, UpdatePlayerStep);

// The ball drifts by its velocity.
void UpdateBall(Guest&, GuestPtr<Ball> ball) {
    const uint32_t position = ball->position_record;
    if (position == 0) return;
    for (uint32_t i = 0; i < 3; ++i)
        StoreF32(position + 4 * i, LoadF32(position + 4 * i) + float(ball->velocity[i]) * kStickStep);
}
TITLE_FUNCTION(0x8209cbe0, UpdateBall);

}  // namespace title
