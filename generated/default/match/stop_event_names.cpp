/*
 * Supplies the text of the two lineup change events, one name for each direction in which side 0
 * can attack.
 */
#include "generated/default/match/stop_event_names.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;

constexpr TitleDatum kStopEventNameData[] = {
    DatumText("match: lineup event name, attacking negative x", kLineupEventName, "lineupChangeB", C),
    DatumText("match: lineup event name", kLineupEventNameForward, "lineupChangeA", C),
};
TITLE_DATA_TABLE(kStopEventNameData);

}  // namespace
}  // namespace title
