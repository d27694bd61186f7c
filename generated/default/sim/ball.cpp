#include "generated/default/sim/ball.h"

#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/sim/sim_data.h"

namespace title {

void ResetBall(Guest&, GuestPtr<Ball> ball) {
    const float zero = LoadF32(match_data::kFloatZero);
    ball->holder_slot = -1;
    ball->last_slot = -1;
    ball->index32 = -1;
    ball->further_slot = -1;
    ball->word16 = 0;
    ball->value = 0;
    ball->word48 = 0;
    ball->word60 = 0;
    ball->byte36 = 0;
    ball->in_flight = 0;
    ball->byte52 = 0;
    ball->byte64 = 0;
    ball->float44 = zero;
    ball->float72 = zero;
    ball->float76 = zero;
}
TITLE_FUNCTION(0x8209c1d8, ResetBall);

void RegisterBallFields(Guest& g, GuestPtr<Ball> ball, GuestPtr<MatchSnapshotStore> store) {
    using namespace sim_data;
    match_calls::RegisterRecordFields(g, store.address(), ball.address(), Label(kBallRecord),
                                      Table(kBallRecord), RowCount(kBallRecord), sizeof(Ball));
}
TITLE_FUNCTION(0x8209c2d0, RegisterBallFields);

}  // namespace title
