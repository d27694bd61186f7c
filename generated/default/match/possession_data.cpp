// The image values of the constants of possession, fouls, play stops and the
// score award.

#include "generated/default/match/possession_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace possession_data;
using data_origin::C;

// Each row gives a label, an address constant from possession_data.h and the value that belongs
// there. Code reads the numbers back by address, as LoadF32(kClockFull) does for 24.0, so a new
// constant needs both its address and its row. Texts with %d take one integer, and rewording must
// keep that placeholder. The advance event name may have 15 characters at most; "advance_out" uses
// 11. The last two rows are our own reports, at addresses made by match_data::Message.
constexpr TitleDatum kPossessionData[] = {
    DatumF32("possession: clock full value", kClockFull, 24.0f, C),
    DatumF32("possession: front-court minimum after a foul", kClockFrontCourtMinimum, 14.0f, C),
    DatumF32("possession: late-game period time", kLateClock, 120.0f, C),
    DatumF32("possession: recent change floor", kRecentChangeFloor, 0.25f, C),
    DatumF32("play stops: late-game spot x", kLateSpotX, 10.0f, C),
    DatumF32("play stops: award stop timer", kAwardStopTimer, 2.0f, C),
    DatumText("play stops: award event, otherwise", kAwardEventOtherwise, "award_out", C),
    DatumText("play stops: award event, attacking below", kAwardEventBelow, "award_out_rev", C),
    DatumText("play stops: advance event, otherwise", kAdvanceEventOtherwise, "advance_out", C),
    DatumText("play stops: advance event, attacking below", kAdvanceEventBelow, "advance_out_rev", C),
    // Also the clock warning threshold and the back-half limit of the rule checks,
    // in seconds, which fix the values.
    DatumF32("score: presentation value, two moving; clock warning", kScoreValueMoving, 5.0f, C),
    DatumF32("score: presentation value, two still; back-half limit", kScoreValueStill, 8.0f, C),
    DatumF32("score: presentation value, other", kScoreValueOther, 1.5f, C),
    DatumText("play stops: team position message", kTeamPositionMessage, "team pos %d?", C),
    DatumText("play stops: violation code message", kViolationCodeMessage, "violation %d?", C),
    DatumText("possession: no attempt message", kNoAttemptMessage, "no attempt left", C),
    DatumText("play stops: no last player message", kNoLastPlayerMessage,
              "Ball has no last player: the side in possession gets the award", C),
    DatumText("play stops: no attempt player message", kNoAttemptPlayerMessage,
              "Attempt slot %d holds no player: first attempt formation used", C),
};

// The table sits in an unnamed namespace and nothing else here refers to it, so this line is its
// only link to the title data.
TITLE_DATA_TABLE(kPossessionData);

}  // namespace
}  // namespace title
