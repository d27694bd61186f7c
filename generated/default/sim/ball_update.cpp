// The ball's step: a held ball follows its holder, a free ball is placed for
// a tip-off or flies, meets the rim, the boards and the floor, and is caught.
// The step builds a local image of the ball state and writes it whole.

#include <cmath>
#include <cstring>

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/ball_update_data.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

namespace bud = ball_update_data;

// Entries the step reaches through the function table, so each owner's body
// (or a test's fake) serves it.
namespace ball_step_calls {
inline constexpr uint32_t kIsPlayerStateTimerPositive = 0x82096400;
inline constexpr uint32_t kIsPlayerControllerState3Expired = 0x820962d0;
inline constexpr uint32_t kIsControllerMoving = 0x820972a8;
inline constexpr uint32_t kIsControllerMovingKind123 = 0x82097270;
inline constexpr uint32_t kIsPlayerMoveInLastPart = 0x82097278;
// This address and the one for kPredictBallPosition must equal those registered with
// TITLE_FUNCTION beside the two bodies in ball_throws.cpp, or the step calls something else.
inline constexpr uint32_t kReboundBallToRandomPlayer = 0x8209c580;
inline constexpr uint32_t kScoreBasket = 0x8209c488;
inline constexpr uint32_t kPredictBallPosition = 0x8209c920;
inline constexpr uint32_t kMarkPlayerHasBall = 0x82096010;
inline constexpr uint32_t kSetControllerCatchState = 0x820961c0;
inline constexpr uint32_t kIsControllerFlag301Moving = 0x82097458;
inline constexpr uint32_t kGetPlayerTeam = 0x82096d88;
inline constexpr uint32_t kIsWord12Set = 0x8209a268;
inline constexpr uint32_t kRunSlotPassWithFlag = 0x82095758;
inline constexpr uint32_t kOnCourtSideChanged = 0x820911c0;
inline constexpr uint32_t kStopPlayAndAwardSide = 0x82094278;
inline constexpr uint32_t kStopPlayWithoutAward = 0x82094340;
inline constexpr uint32_t kResumeSnapshotMode = 0x8209ef88;
inline constexpr uint32_t kFireMatchCue02 = 0x820da798;

// Only the low byte of the returned word counts, so a result of 0x100 reads as false.
bool Ask(Guest& g, uint32_t entry, uint32_t player) {
    return uint8_t(CallGuest<uint32_t>(g, entry, player)) != 0;
}
}  // namespace ball_step_calls

namespace bsc = ball_step_calls;

float BallConst(uint32_t address) { return LoadF32(address); }

GuestPtr<be<float>> PlayerCourtPosition(GuestPtr<Player> player) {
    return GuestPtr<be<float>>(uint32_t(player->position));
}

// The PlayState phase, read afresh since calls in between can change it.
int32_t CurrentPhase(uint32_t match) {
    // -1 equals none of the phases the step tests, so without a match or play state the
    // phase-specific branches are skipped.
    if (match == 0) return -1;
    const uint32_t play_state = GuestPtr<Match>(match)->play_state;
    return play_state ? int32_t(GuestPtr<PlayState>(play_state)->phase) : -1;
}

uint32_t MatchPlayState(uint32_t match) { return match ? uint32_t(GuestPtr<Match>(match)->play_state) : 0; }

// Velocity per unit time from a move of `delta` in one step.
void SetRateVelocity(GuestPtr<BallState> l, const float delta[3]) {
    // With a step time of 0.25 the rate is 4, so a move of 0.5 in one step is stored as a velocity
    // of 2.
    const float rate = BallConst(bud::kFloatUnit) / BallConst(bud::kStepTime);
    for (int i = 0; i < 3; ++i) l->velocity[i] = delta[i] * rate;
}

// Puts the ball at its holder's x and y and picks the height by the holder's state. l is the image
// being built and s the previous state, needed to derive the velocity from the distance moved. The
// ball's own velocity field is left alone.
void HeldStep(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> holder, GuestPtr<BallState> l,
              GuestPtr<BallState> s) {
    ball->since_catch = float(ball->since_catch) + BallConst(bud::kStepTime);
    l->has_receiver = 0;
    l->presentation_mode = 0;
    const GuestPtr<be<float>> at = PlayerCourtPosition(holder);
    l->position[0] = float(at[0]);
    l->position[1] = float(at[1]);
    ball->launch_parameter = BallConst(bud::kFloatOrigin);

    // Reads all three coordinates of the image, so a branch must set the height before calling it;
    // otherwise the vertical velocity would come from the copied old height.
    const auto follow = [&] {
        const float delta[3] = {float(l->position[0]) - float(s->position[0]),
                                float(l->position[1]) - float(s->position[1]),
                                float(l->position[2]) - float(s->position[2])};
        SetRateVelocity(l, delta);
    };
    const uint32_t p = holder.address();
    if (bsc::Ask(g, bsc::kIsPlayerStateTimerPositive, p)) {
        l->position[2] = float(at[2]) + BallConst(bud::kHoldHeightOffset);
        follow();
    } else if (bsc::Ask(g, bsc::kIsPlayerControllerState3Expired, p)) {
        // Here the velocity is forced to zero even if the position changed since the last step.
        const float zero = BallConst(bud::kFloatOrigin);
        for (auto& v : l->velocity) v = zero;
        l->position[2] = BallConst(bud::kCarriedBallHeight);
    } else {
        // A holder that is not moving keeps mode 0 from above. The first matching question wins,
        // so mode 4 is reached only when the kind test has failed.
        if (bsc::Ask(g, bsc::kIsControllerMoving, p)) {
            if (bsc::Ask(g, bsc::kIsControllerMovingKind123, p))
                l->presentation_mode = 2;
            else if (bsc::Ask(g, bsc::kIsPlayerMoveInLastPart, p))
                l->presentation_mode = 4;
            else
                l->presentation_mode = 3;
        }
        ball->carried_steps = int32_t(ball->carried_steps) + 1;
        l->position[2] = BallConst(bud::kCarriedBallHeight);
        follow();
    }
    l->free_in_play = 0;
}

// Runs a ball without a holder through one step: placement or gravity, receiver fields, board and
// rim, movement, presentation mode, catch, floor, prediction. Board and rim come before the
// movement because they change the velocity that is then added to the position.
void FreeStep(Guest& g, GuestPtr<Ball> ball, GuestPtr<BallState> l) {
    const uint32_t match = RunningMatch();
    const float zero = BallConst(bud::kFloatOrigin);
    const float step_time = BallConst(bud::kStepTime);
    float x, y, z;
    const int32_t phase = CurrentPhase(match);
    if (phase == 0 || phase == 1) {
        // Cleared on every step of these phases, so the later addition of velocity leaves the ball
        // hanging at the placed point.
        for (auto& v : ball->velocity) v = zero;
        x = y = zero;
        z = BallConst(bud::kTipOffHeight) * BallConst(bud::kArcFactor);
        l->presentation_mode = kBallPlacedMode;
        l->free_in_play = 0;
    } else {
        x = l->position[0];
        y = l->position[1];
        z = l->position[2];
        l->free_in_play = 1;
        // Gravity takes step_time off the vertical velocity per step; below kAirborneHeight there
        // is no pull.
        if (!(z < BallConst(bud::kAirborneHeight))) ball->velocity[2] = float(ball->velocity[2]) - step_time;
    }

    // The receiver as the step starts.
    const GuestPtr<Player> receiver(PlayerOfSlot(ball->receiver_slot));
    // Written in both cases because the image starts as a copy of the previous state. Without a
    // receiver, the receiver position and side keep their old values.
    l->has_receiver = receiver ? 1 : 0;
    if (receiver) {
        const GuestPtr<be<float>> at = PlayerCourtPosition(receiver);
        for (int i = 0; i < 3; ++i) l->receiver_position[i] = float(at[i]);
        const uint32_t team = CallGuest<uint32_t>(g, bsc::kGetPlayerTeam, receiver.address());
        l->receiver_on_side0 = uint8_t(CallGuest<uint32_t>(g, bsc::kIsWord12Set, team)) ? 0 : 1;
    }

    // The factor read from the match places the rim along x; without a match it is 0, which puts
    // the rim at x = 0.
    const float rim_x = BallConst(bud::kRimX) * (match ? sim_calls::GetFloat52(g, match) : 0.0f);
    const float dx = x - rim_x, dz = z - BallConst(bud::kRimHeight);
    const float d2 = y * y + dx * dx + dz * dz;
    // kRimReachSq is compared with a squared distance, so a changed reach has to be squared before
    // it is stored there.
    const bool near_rim = d2 < BallConst(bud::kRimReachSq);

    const int32_t shot_phase = CurrentPhase(match);
    // Only these two phases can score or test the board; in the others a shot near the rim always
    // rebounds.
    if (shot_phase == 3 || shot_phase == 7) {
        if (ball->in_flight) {
            ball->flight_time = float(ball->flight_time) + step_time;
            ball->since_catch = float(ball->since_catch) + step_time;
            // The board turns back only a ball that crosses its plane in this step.
            const float vx = ball->velocity[0];
            const float board = BallConst(bud::kBoardX);
            const bool in_band = BallConst(bud::kBoardYMin) < y && y < BallConst(bud::kBoardYMax);
            // If kBoardX were -10, a ball at x = -9.8 with vx = -0.5 would reach -10.3 and be
            // turned back, while vx = -0.1 would leave it alone. The second test mirrors this for
            // the other end.
            if (in_band && ((x > board && x + vx <= board) || (x < -board && x + vx >= -board))) {
                ball->velocity[0] = vx * BallConst(bud::kReverseFactor);
                CallGuest(g, bsc::kRunSlotPassWithFlag, match);
            }
            if (near_rim) {
                // The outcome was rolled beforehand; reaching the rim only triggers it, however
                // centred the ball is.
                if (ball->roll_success) {
                    CallGuest(g, bsc::kScoreBasket, ball.address(), 0u);
                } else {
                    CallGuest(g, bsc::kReboundBallToRandomPlayer, ball.address());
                    CallGuest(g, bsc::kOnCourtSideChanged, match);
                    sim_calls::ApplyPlayStateChange(g, MatchPlayState(match));
                    ball->in_flight = 0;
                }
            }
        }
    } else if (ball->in_flight && near_rim) {
        CallGuest(g, bsc::kReboundBallToRandomPlayer, ball.address());
    }

    // Tested after the rim, so it sees the rebound's new vertical velocity. Phase 7 implies a
    // match, since CurrentPhase gives -1 without one, which is why match can be dereferenced here.
    if (float(ball->velocity[2]) < zero && CurrentPhase(match) == 7 &&
        int32_t(GuestPtr<Match>(match)->attempts_left) > 0) {
        CallGuest(g, ball->roll_success ? bsc::kStopPlayAndAwardSide : bsc::kStopPlayWithoutAward, match);
    }

    // The velocity is already per step, so it is added without a time factor; the image gets the
    // per-time rate below.
    x += float(ball->velocity[0]);
    y += float(ball->velocity[1]);
    z += float(ball->velocity[2]);
    l->position[0] = x;
    l->position[1] = y;
    l->position[2] = z;
    const float moved[3] = {ball->velocity[0], ball->velocity[1], ball->velocity[2]};
    SetRateVelocity(l, moved);

    // The assignments from here to the in_flight test run from weakest to strongest: a shot's mode
    // 2 beats the long launch's 1, which beats the countdown's 5. Mode 6 survives from the copied
    // previous state, so a placed ball keeps it until one of these replaces it.
    if (int32_t(ball->dead_ball_countdown) > 0) {
        ball->dead_ball_countdown = int32_t(ball->dead_ball_countdown) - 1;
        l->presentation_mode = 5;
    } else if (int32_t(l->presentation_mode) != kBallPlacedMode) {
        l->presentation_mode = -1;
    }
    if (float(ball->launch_parameter) > BallConst(bud::kLongBallLevel)) l->presentation_mode = 1;
    if (ball->in_flight) l->presentation_mode = 2;

    // The catch: the receiver takes over from the next step.
    const GuestPtr<Player> catcher(PlayerOfSlot(ball->receiver_slot));
    // The slot is looked up again because the calls above may have changed the receiver since the
    // step began.
    if (catcher && int32_t(ball->catch_delay) <= 0) {
        const GuestPtr<be<float>> at = PlayerCourtPosition(catcher);
        const float cx = float(at[0]) - x, cy = float(at[1]) - y;
        // Height is left out, so a ball passing overhead is also within reach. An offset of (0.3,
        // 0.4) gives 0.25, which a reach of 0.6 catches because 0.36 is greater.
        const float dd = cx * cx + cy * cy;
        const float reach = bsc::Ask(g, bsc::kIsControllerFlag301Moving, catcher.address())
                                ? BallConst(bud::kFloatUnit)
                                : BallConst(bud::kCatchReach);
        if (reach * reach > dd) {
            CallGuest(g, bsc::kMarkPlayerHasBall, catcher.address());
            CallGuest(g, bsc::kSetControllerCatchState, catcher.address());
            sim_calls::FirePlayerMatchCue(g, 0, catcher->presentation_id);
            ball->since_catch = zero;
            // Must come before last_slot is overwritten below, or the catcher would be recorded as
            // its own passer.
            ball->passer_slot = int32_t(ball->last_slot);
            ball->receiver_slot = -1;
            ball->holder_slot = int32_t(catcher->slot_index);
            ball->last_slot = int32_t(catcher->slot_index);
            // The follow-up is used once: it is cleared here so that a later catch does not resume
            // the mode again.
            if (ball->catch_follow_up) {
                CallGuest(g, bsc::kResumeSnapshotMode, MatchPlayState(match));
                ball->catch_follow_up = 0;
            }
        }
    }

    if (z <= BallConst(bud::kFloorHeight)) {
        // A slow landing ends at rest on the floor height, which stops the ball from bouncing on
        // in ever smaller hops.
        if (std::fabs(float(ball->velocity[2])) < BallConst(bud::kMinBounceSpeed)) {
            ball->velocity[2] = zero;
            l->position[2] = BallConst(bud::kFloorHeight);
        } else {
            // Mirrors the overshoot, so z = -0.2 becomes 0.2. The image's velocity was set before
            // the bounce; the turned velocity first moves the ball in the next step.
            l->position[2] = -z;
            ball->velocity[2] = float(ball->velocity[2]) * BallConst(bud::kBounceFactor);
            CallGuest(g, bsc::kFireMatchCue02);
        }
        // Any floor contact ends the shot, whether the ball bounces or rests.
        ball->in_flight = 0;
    }

    StackBuffer predicted(g, 16);
    // The prediction reads the ball's position record, which this step has not yet written,
    // together with the updated velocity. After a catch above, holder_slot is already set, so
    // PredictBallPosition returns that recorded position unchanged.
    const uint32_t triple = CallGuest<uint32_t>(g, bsc::kPredictBallPosition, predicted.address(),
                                                ball.address(), BallConst(bud::kArcFactor));
    if (triple)
        for (int i = 0; i < 3; ++i) l->predicted[i] = LoadF32(triple + 4 * uint32_t(i));
}

}  // namespace

// Advances the ball by one step: it copies the current state into a local image, lets the held or
// the free path edit it, and writes it back once at the end. Calls made during the step therefore
// still find the previous state in the records.
void UpdateBall(Guest& g, GuestPtr<Ball> ball) {
    // Counted down before the catch test, so a delay of 1 already allows a catch in this same
    // step.
    if (int32_t(ball->catch_delay) > 0) ball->catch_delay = int32_t(ball->catch_delay) - 1;
    const GuestPtr<BallState> s(uint32_t(ball->position_record));
    const uint32_t target = ball->motion_record;
    if (!s || target == 0) return;  // a ball without its state record has nothing to move

    // Both paths start the image as the previous state, so fields a path does
    // not fill keep defined values.
    StackBuffer image(g, sizeof(BallState));
    // The copy also keeps s intact for HeldStep's position difference when both record fields name
    // the same record.
    std::memcpy(GuestToHost(image.address()), GuestToHost(s.address()), sizeof(BallState));
    const GuestPtr<BallState> l = image.As<BallState>();

    GuestPtr<Player> holder;
    if (int32_t(ball->holder_slot) >= 0) {
        // Depends on the slot number alone: if the slot yields no player, the flag is still
        // cleared and the ball takes the free path.
        ball->thrown = 0;
        holder = GuestPtr<Player>(PlayerOfSlot(ball->holder_slot));
    }
    if (holder)
        HeldStep(g, ball, holder, l, s);
    else
        FreeStep(g, ball, l);
    std::memcpy(GuestToHost(target), GuestToHost(image.address()), sizeof(BallState));
}
TITLE_FUNCTION(0x8209cbe0, UpdateBall);

}  // namespace title
