// Choosing the pass receiver and passing.

#include "generated/default/sim/pass_choice.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball_launches.h"
#include "generated/default/sim/controller_entries.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/position_geometry.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"

namespace title {

namespace pd = play_data;

namespace {

// The presentation object whose record the pass flags.
constexpr uint32_t kPassPresentationObject = kTitleAppAddress + 0x8c;

// Calls `visit` with each teammate of the passer, in slot order, the passer skipped.
template <class Visit>
void ForEachPassTeammate(GuestPtr<Player> passer, Visit visit) {
    // Slots 0 to 4 serve side 0 and slots 5 to 9 the other side, so a passer in slot 7 visits 5,
    // 6, 8 and 9.
    const int32_t first = passer->side != 0 ? 5 : 0;
    for (int32_t slot = first; slot < first + 5; ++slot) {
        if (slot == int32_t(passer->slot_index)) continue;
        const GuestPtr<Player> mate(PlayerOfSlot(slot));
        if (mate) visit(mate);
    }
}

float PassAttackDirection() { return GuestPtr<Match>(RunningMatch())->attack_direction; }

}  // namespace

uint32_t ChoosePassReceiver(Guest& g, GuestPtr<Player> passer, float aim_x, float aim_y) {
    const GuestPtr<be<float>> s(passer->position);
    StackBuffer aim_buffer(g, 12);
    const GuestPtr<be<float>> e = aim_buffer.As<be<float>>();
    const float length = LoadF32(pd::kConst15CC);
    // The aim is scaled without being normalised, so its size also sets how far the segment
    // reaches. The end point keeps the passer's height.
    e[0] = MulAdd(aim_x, length, s[0]);
    e[1] = MulAdd(aim_y, length, s[1]);
    e[2] = s[2];

    // A teammate must score strictly below the limit, and on equal scores the lower slot stays
    // chosen because the slots are visited upward.
    float best = LoadF32(pd::kPassScoreLimit);
    uint32_t chosen = 0;
    ForEachPassTeammate(passer, [&](GuestPtr<Player> mate) {
        const float score =
            ScoreCandidateOnSegment(g, passer.address(), s, e, GuestPtr<be<float>>(mate->position), 1);
        if (score < best) {
            best = score;
            chosen = mate.address();
        }
    });
    if (chosen != 0) return chosen;

    // Nobody near the aim: the nearest teammate ahead along the attack.
    const float origin = LoadF32(pd::kFloatOrigin);
    // Multiplying x by the attack direction makes a lead grow toward the attacked end. With
    // direction -1, the passer at x 2 and mates at -1 and -5, the base is -2 and the leads are 3
    // and 7, so the first mate is taken. A lead at or above the limit is not accepted.
    best = LoadF32(pd::kPassLeadLimit);
    const float base = PassAttackDirection() * float(s[0]);
    ForEachPassTeammate(passer, [&](GuestPtr<Player> mate) {
        const float x = GuestPtr<be<float>>(mate->position)[0];
        const float lead = MulAdd(PassAttackDirection(), x, -base);
        const bool ahead = lead >= origin && (lead < best || best < origin);
        const bool less_behind = lead < origin && best < origin && lead > best;
        if (ahead || less_behind) {
            best = lead;
            chosen = mate.address();
        }
    });
    return chosen;
}
TITLE_FUNCTION(0x82098140, ChoosePassReceiver);

void PassBallToward(Guest& g, GuestPtr<Player> passer, float aim_x, float aim_y) {
    sim_calls::SetRecordFlag20(g, Load32(kPassPresentationObject), 0);
    const float origin = LoadF32(pd::kFloatOrigin);
    // A zero aim would shrink the segment to a point, so it is replaced before the receiver is
    // chosen.
    if (aim_x == origin && aim_y == origin) aim_x = PassAttackDirection();
    uint32_t receiver = ChoosePassReceiver(g, passer, aim_x, aim_y);
    // The fallback ignores aim and position and asks for member 0 of the team. If that fails too,
    // the function returns before it touches the passer's ball state.
    if (receiver == 0) receiver = FindTeamPlayerByMemberIndex(g, GuestPtr<Team>(passer->team), 0);
    if (receiver == 0) {
        AssertMsgValue(g, 0, pd::kNoReceiverMessage);
        return;
    }
    // SetPlayerAction returns at once for a player already in code 1 when asked to enter it, so
    // such a receiver's action is not restarted.
    SetPlayerAction(g, GuestPtr<Player>(receiver), 1, 1);
    const GuestPtr<PlayerController> controller(passer->controller);
    passer->byte29 = 0;
    if (passer->holds_ball != 0) passer->holds_ball = 0;
    // The holder byte is cleared first because this call hands its new value, 0, to the
    // controller.
    SetControllerBallFlag(g, controller, passer->holds_ball);
    LaunchPassToPlayer(g, GuestPtr<Ball>(SessionBall()), GuestPtr<Player>(receiver));
    EnterControllerState3(g, controller);
    passer->byte30 = 0;
    SetPlayerAction(g, passer, 1, 1);
}
TITLE_FUNCTION(0x820983a8, PassBallToward);

}  // namespace title
