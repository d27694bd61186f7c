/*
 * Keeps track of who has the ball and where its state record lies. Slot numbers name the players
 * tied to the ball, with -1 for nobody, and the getters turn them into players through
 * PlayerOfSlot. Giving and releasing the ball change the slots together with the player's own
 * mark, so the two stay in step. Position and motion live in a separate BallState, which
 * CopyLinkFromRecord must link before PlaceBallAt has any effect.
 */
#include "generated/default/sim/ball.h"

#include <cstring>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/player_links.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"

namespace title {

namespace {

float BallOrigin() { return LoadF32(controller_data::kFloatOrigin); }

}  // namespace

// Touches nothing but the ball's own fields: the links to its state record stay as they are, and
// no player's mark is cleared, as ReleaseBall does.
void ResetBall(Guest&, GuestPtr<Ball> ball) {
    const float zero = BallOrigin();
    ball->holder_slot = -1;
    ball->last_slot = -1;
    ball->receiver_slot = -1;
    ball->passer_slot = -1;
    ball->carried_steps = 0;
    ball->value = 0;
    ball->dead_ball_countdown = 0;
    ball->catch_delay = 0;
    ball->catch_follow_up = 0;
    ball->in_flight = 0;
    ball->thrown = 0;
    ball->byte64 = 0;
    ball->launch_parameter = zero;
    ball->since_catch = zero;
    ball->flight_time = zero;
}
TITLE_FUNCTION(0x8209c1d8, ResetBall);

void ReleaseBall(Guest& g, GuestPtr<Ball> ball) {
    if (int32_t(ball->holder_slot) >= 0) {
        // The holder is looked up while holder_slot still names him; storing -1 first would leave
        // his mark set.
        if (const uint32_t holder = GetBallHolder(g, ball)) ClearPlayerBallFlag(g, GuestPtr<Player>(holder));
        const float zero = BallOrigin();
        // Velocity is zeroed only for a held ball, so releasing one that is already free does not
        // stop it.
        for (auto& v : ball->velocity) v = zero;
    }
    // last_slot is left alone: after slot 3 releases the ball, holder_slot is -1 while
    // GetPlayerAt12 still looks up slot 3.
    ball->holder_slot = -1;
    ball->catch_follow_up = 0;
    ball->carried_steps = 0;
    ball->receiver_slot = -1;
}
TITLE_FUNCTION(0x8209c3d0, ReleaseBall);

void GiveBallToPlayer(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> player) {
    const int32_t slot_index = player->slot_index;
    ball->holder_slot = slot_index;
    ball->last_slot = slot_index;
    MarkPlayerHasBall(g, player);
    // Possession ends any flight or throw, so the receiver and launch value of that throw are
    // dropped too.
    ball->in_flight = 0;
    ball->receiver_slot = -1;
    ball->thrown = 0;
    ball->launch_parameter = BallOrigin();
}
TITLE_FUNCTION(0x8209c230, GiveBallToPlayer);

void CopyCurrentBallState(GuestPtr<Ball> ball, uint32_t image) {
    const uint32_t current =
        ball->position_record ? uint32_t(ball->position_record) : uint32_t(ball->motion_record);
    std::memcpy(GuestToHost(image), GuestToHost(current), sizeof(BallState));
}

void PlaceBallAt(Guest& g, GuestPtr<Ball> ball, GuestPtr<be<float>> point) {
    const uint32_t target = ball->motion_record;
    if (target == 0) return;  // a ball without its state record has nothing to show
    StackBuffer image(g, sizeof(BallState));
    CopyCurrentBallState(ball, image.address());
    GuestPtr<BallState> state = image.As<BallState>();
    // The three words are copied as raw bits into the first 12 bytes of the image, where BallState
    // keeps its position.
    for (uint32_t i = 0; i < 3; ++i) Store32(image.address() + 4 * i, Load32(point.address() + 4 * i));
    const float zero = BallOrigin();
    for (auto& v : state->velocity) v = zero;
    state->presentation_mode = kBallPlacedMode;
    state->has_receiver = 0;
    // The image goes back whole, so fields not changed above keep their current values. Only
    // motion_record is written, even when the image was read from position_record.
    std::memcpy(GuestToHost(target), GuestToHost(image.address()), sizeof(BallState));
}
TITLE_FUNCTION(0x8209c368, PlaceBallAt);

void CopyLinkFromRecord(Guest&, GuestPtr<Ball> ball, GuestPtr<MatchSession> session) {
    const uint32_t state = session->ball_state;
    // Both links get the same address, so afterwards PlaceBallAt reads and writes one record.
    ball->position_record = state;
    ball->motion_record = state;
}
TITLE_FUNCTION(0x8209c1c0, CopyLinkFromRecord);

void RegisterBallFields(Guest& g, GuestPtr<Ball> ball, GuestPtr<MatchSnapshotStore> store) {
    namespace rd = record_data;
    sim_calls::RegisterRecordFields(g, store.address(), ball.address(), rd::kBallLabel, rd::kBallFieldTable,
                                    rd::kBallFieldCount, sizeof(Ball));
}
TITLE_FUNCTION(0x8209c2d0, RegisterBallFields);

// Zero stands for no player, and ReleaseBall relies on that to skip clearing a mark.
uint32_t GetBallHolder(Guest&, GuestPtr<Ball> ball) { return PlayerOfSlot(ball->holder_slot); }
TITLE_FUNCTION(0x8209c300, GetBallHolder);

uint32_t GetPlayerAt12(Guest&, GuestPtr<Ball> ball) { return PlayerOfSlot(ball->last_slot); }
TITLE_FUNCTION(0x8209c330, GetPlayerAt12);

uint32_t GetPlayerAt32(Guest&, GuestPtr<Ball> ball) { return PlayerOfSlot(ball->receiver_slot); }
TITLE_FUNCTION(0x8209c2a0, GetPlayerAt32);

uint32_t Deref(Guest&, GuestPtr<be<uint32_t>> address) { return *address; }
TITLE_FUNCTION(0x8209c228, Deref);

int32_t GetWord40(Guest&, GuestPtr<Ball> ball) { return ball->value; }
TITLE_FUNCTION(0x8209c360, GetWord40);

uint32_t GetByte37(Guest&, GuestPtr<Ball> ball) { return ball->in_flight; }
TITLE_FUNCTION(0x8209c450, GetByte37);

uint32_t GetByte52(Guest&, GuestPtr<Ball> ball) { return ball->thrown; }
TITLE_FUNCTION(0x8209c6a8, GetByte52);

}  // namespace title
