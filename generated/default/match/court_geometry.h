#pragma once
// The court's geometry as the rules use it: the three-point test, the spots
// where the ball is put back in play, the back-court test, the quantiser, and
// the restart set-up that places both teams. x runs along the court, y across
// it; the centre is the timer rest value on both axes.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/title_function.h"

namespace title {

// A court spot: x, y, height.
using SpotPtr = GuestPtr<be<float>>;

// Places both teams for the restart (side -1: neither is the restart side) and
// stores kind, spot and side in the match.
void SetRestartSetup(Guest& g, GuestPtr<Match> match, int32_t kind, int32_t side, SpotPtr spot);
void CopyPositionFrom100(Guest& g, SpotPtr out, GuestPtr<Match> match);
// The nearer sideline level with the ball; `restrict` keeps the spot out of
// the attacked end beyond the half limit.
uint32_t SidelineSpot(Guest& g, SpotPtr out, GuestPtr<Match> match, uint32_t restrict_to_half);
// The nearer end line level with the ball; `keep_clear` pushes a spot near the
// basket out to the clearance bounds.
uint32_t EndLineSpot(Guest& g, SpotPtr out, GuestPtr<Match> match, uint32_t keep_clear);
// 1 inside the three-point line of the basket the running match attacks.
uint32_t ClassifyCourtPoint(Guest& g, SpotPtr point);
// 1 when the ball, held, came back from the attacked half in this play.
uint32_t CheckBackcourt(Guest& g, GuestPtr<Match> match);
float QuantizeValue(Guest& g, float value);

}  // namespace title
