#include "generated/default/app/match_event_sink.h"

#include "generated/default/match/match_calls.h"
#include "generated/default/snapshots/field_table_data.h"

namespace title {
namespace {

// The sink's label and field table, in the application's part of our title-data region.
constexpr uint32_t kSinkLabel = 0x847B4000;
constexpr uint32_t kSinkTable = 0x847B4020;
constexpr uint32_t kSinkRowCount = 0x847B4100;
constexpr uint32_t kSinkRowNames = 0x847B4120;

// The sink's resources, event table and presentation object are built once
// and must survive registration (which clears registered fields) and restores.
constexpr FieldTableRow kSinkRows[] = {
    {"skeletons", 0, 40, false},    {"currentEvent", 40, 4, true},  {"eventTable", 44, 4, false},
    {"holdCountdown", 48, 4, true}, {"presentation", 52, 4, false},
};
constexpr auto kSinkFieldTable = FieldTableData(kSinkTable, kSinkRowNames, 0x20, kSinkRowCount, kSinkRows);
constexpr TitleDatum kSinkData[] = {
    DatumText("app: event sink label", kSinkLabel, "eventSink", DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kSinkFieldTable);
TITLE_DATA_TABLE(kSinkData);

}  // namespace

void RegisterRecord56Fields(Guest& g, GuestPtr<MatchEventSink> sink, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), sink.address(), kSinkLabel, kSinkTable,
                                      kSinkRowCount, sizeof(MatchEventSink));
}
TITLE_FUNCTION(0x820d25a0, RegisterRecord56Fields);

}  // namespace title
