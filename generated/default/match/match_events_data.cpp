// The image values of the match events', momentum's and lineups' constants.

#include "generated/default/match/match_events_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace match_events_data;
using data_origin::C;

// Each row gives a label, the address from the header and the value to be found there. The
// momentum steps must stay four bytes apart in code order, one for each of kMomentumStepCodes:
// code 2 sits at offset 8 and holds 0.4. The print format and the no sink message each take one
// %s, which PostMatchEvent fills with the event name, so an edited text has to keep exactly that
// one.
constexpr TitleDatum kMatchEventData[] = {
    DatumText("match events: event print format", kEventPrintFormat, "match event %s\n", C),
    DatumF32("momentum: hold length", kHoldLength, 8.0f, C),
    DatumF32("lineups: bench recovery per step", kBenchRecovery, 0.0005f, C),
    DatumF32("momentum: step, code 0", kMomentumStepTable + 0, 0.2f, C),
    DatumF32("momentum: step, code 1", kMomentumStepTable + 4, 0.3f, C),
    DatumF32("momentum: step, code 2", kMomentumStepTable + 8, 0.4f, C),
    DatumF32("momentum: step, code 3", kMomentumStepTable + 12, 0.1f, C),
    DatumF32("momentum: step, code 4", kMomentumStepTable + 16, 0.1f, C),
    DatumF32("momentum: step, code 5", kMomentumStepTable + 20, 0.0f, C),
    DatumText("lineups: unequal lists message", kUnequalLineupMessage, "lineup lists differ", C),
    DatumText("lineups: no pending change message", kNoPendingLineupMessage, "no lineup change pending", C),
    DatumText("match events: no sink message", kNoEventSinkMessage, "Match event %s not shown: no event sink",
              C),
    DatumText("match events: no sink to query message", kNoSinkQueryMessage,
              "Match event sink queried with no sink", C),
    DatumText("match events: no restart player message", kNoRestartPlayerMessage,
              "Violation restart with no ball player: nobody sent to the spot", C),
};

// The table is local to this file, so this line is what puts its rows to use.
TITLE_DATA_TABLE(kMatchEventData);

}  // namespace
}  // namespace title
