/*
 * Gives the play-state rules their numbers and texts: each entry pairs an address from
 * play_state_data.h with a value and a label. The rules load a number through its address with
 * LoadF32 at the moment of use, and pass a text on by its address alone. The numbers are lengths
 * of lead-ins, transitions and the extra period, and thresholds for the lead-in and the game
 * clock. The texts are event names, picked by code and attacking direction, and warning formats
 * that take integers.
 */
#include "generated/default/snapshots/play_state_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;
using namespace play_state_data;

// EventText puts a text at kEventTexts + (code * 2 + down) * 32, so code 3 attacking down is slot
// 7, 224 bytes in. Codes 0 to 13 fill 28 slots and the period-start pair follows at 896 bytes; a
// further code needs two texts and moves that pair. Each text and its terminator must fit in 32
// bytes. The clock runs down, so the third imposed stoppage, at 420, is crossed before the first,
// at 300, and the second, at 150. The sequence start has to stay below zero for phase 0 to end.
constexpr TitleDatum kPlayStateRuleData[] = {
    DatumF32("play state: lead-in start", kLeadInStart, 3.0f, C),
    DatumF32("play state: sequence start", kSequenceStart, -1.0f, C),
    DatumF32("play state: lead-in phase 1 length", kSequencePhase1, 1.0f, C),
    DatumF32("play state: lead-in cue threshold", kLeadInCueThreshold, 2.0f, C),
    DatumF32("play state: scoring transition", kScoringTransition, 2.0f, C),
    DatumF32("play state: stoppage transition", kStoppageTransition, 2.0f, C),
    DatumF32("play state: first restart transition", kFirstRestartTransition, 1.0f, C),
    DatumF32("play state: second restart transition", kSecondRestartTransition, 1.0f, C),
    DatumF32("play state: forced period end transition", kPeriodEndTransition, 2.0f, C),
    DatumF32("play state: clock out transition", kClockOutTransition, 3.0f, C),
    DatumF32("play state: late clock before the last period", kLateClockEarly, 60.0f, C),
    DatumF32("play state: late clock", kLateClock, 90.0f, C),
    DatumF32("play state: extra period length", kExtraPeriodLength, 300.0f, C),
    DatumF32("play state: first imposed stoppage", kImposeFirst, 300.0f, C),
    DatumF32("play state: second imposed stoppage", kImposeSecond, 150.0f, C),
    DatumF32("play state: third imposed stoppage", kImposeThird, 420.0f, C),
    DatumText("play state: event 0 up", EventText(0, false), "TICK_UP", C),
    DatumText("play state: event 0 down", EventText(0, true), "TICK_DOWN", C),
    DatumText("play state: event 1 up", EventText(1, false), "SCORE_SIDE0_UP", C),
    DatumText("play state: event 1 down", EventText(1, true), "SCORE_SIDE0_DOWN", C),
    DatumText("play state: event 2 up", EventText(2, false), "SCORE_SIDE1_UP", C),
    DatumText("play state: event 2 down", EventText(2, true), "SCORE_SIDE1_DOWN", C),
    DatumText("play state: event 3 up", EventText(3, false), "STOPPAGE_UP", C),
    DatumText("play state: event 3 down", EventText(3, true), "STOPPAGE_DOWN", C),
    DatumText("play state: event 4 up", EventText(4, false), "RESET_UP", C),
    DatumText("play state: event 4 down", EventText(4, true), "RESET_DOWN", C),
    DatumText("play state: event 5 up", EventText(5, false), "PERIOD_END_UP", C),
    DatumText("play state: event 5 down", EventText(5, true), "PERIOD_END_DOWN", C),
    DatumText("play state: event 6 up", EventText(6, false), "STOP6_UP", C),
    DatumText("play state: event 6 down", EventText(6, true), "STOP6_DOWN", C),
    DatumText("play state: event 7 up", EventText(7, false), "STOP7_UP", C),
    DatumText("play state: event 7 down", EventText(7, true), "STOP7_DOWN", C),
    DatumText("play state: event 8 up", EventText(8, false), "STOP8_UP", C),
    DatumText("play state: event 8 down", EventText(8, true), "STOP8_DOWN", C),
    DatumText("play state: event 9 up", EventText(9, false), "STOP9_UP", C),
    DatumText("play state: event 9 down", EventText(9, true), "STOP9_DOWN", C),
    DatumText("play state: event 10 up", EventText(10, false), "STOP10_UP", C),
    DatumText("play state: event 10 down", EventText(10, true), "STOP10_DOWN", C),
    DatumText("play state: event 11 up", EventText(11, false), "STOP11_UP", C),
    DatumText("play state: event 11 down", EventText(11, true), "STOP11_DOWN", C),
    DatumText("play state: event 12 up", EventText(12, false), "STOP12_UP", C),
    DatumText("play state: event 12 down", EventText(12, true), "STOP12_DOWN", C),
    DatumText("play state: event 13 up", EventText(13, false), "STOP13_UP", C),
    DatumText("play state: event 13 down", EventText(13, true), "STOP13_DOWN", C),
    DatumText("play state: period start offline", kPeriodStartTexts, "PERIOD_START", C),
    DatumText("play state: period start online", kPeriodStartTexts + kEventTextStride, "PERIOD_START_ONLINE",
              C),
    DatumText("play state: rejected code", kRejectedCodeWarning, "play state: code %d refused in phase %d",
              C),
    DatumText("play state: unexpected code", kUnexpectedCodeWarning, "play state: unexpected code %d", C),
    DatumText("play state: restart taken in the wrong phase", kBeginRestartWarning,
              "play state: restart taken in phase %d", C),
    DatumText("play state: restart ended in the wrong phase", kEndRestartWarning,
              "play state: restart ended in phase %d", C),
    DatumText("play state: no standout", kNoStandoutWarning, "play state: no standout player on side %d", C),
};
// The rejected-code format takes two integers, the code and then the phase, while the other
// warnings take one. Arguments at the call must match the format.
TITLE_DATA_TABLE(kPlayStateRuleData);

}  // namespace
}  // namespace title
