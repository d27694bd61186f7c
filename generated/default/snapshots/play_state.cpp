#include "generated/default/snapshots/play_state.h"

#include <cstring>

#include "generated/default/match/match_calls.h"
#include "generated/default/snapshots/field_table_data.h"

namespace title {
namespace {

// The play state's label and field table: the snapshots' part of the
// title-data region, after the store's texts.
constexpr uint32_t kPlayStateLabel = 0x846C1000;
constexpr uint32_t kPlayStateTable = 0x846C1020;
constexpr uint32_t kPlayStateRowCount = 0x846C1100;
constexpr uint32_t kPlayStateRowNames = 0x846C1120;

constexpr FieldTableRow kPlayStateRows[] = {
    {"playState", 0, sizeof(PlayState), true},
};
constexpr auto kPlayStateFieldTable =
    FieldTableData(kPlayStateTable, kPlayStateRowNames, 0x20, kPlayStateRowCount, kPlayStateRows);
constexpr TitleDatum kPlayStateData[] = {
    DatumText("snapshots: play state label", kPlayStateLabel, "playState", DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kPlayStateFieldTable);
TITLE_DATA_TABLE(kPlayStateData);

}  // namespace

void ResetPlayState(Guest&, GuestPtr<PlayState> play_state) {
    std::memset(play_state.get(), 0, sizeof(PlayState));
}
TITLE_FUNCTION(0x8209f898, ResetPlayState);

void RegisterPlayStateFields(Guest& g, GuestPtr<PlayState> play_state, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), play_state.address(), kPlayStateLabel,
                                      kPlayStateTable, kPlayStateRowCount, sizeof(PlayState));
}
TITLE_FUNCTION(0x8209efb0, RegisterPlayStateFields);

}  // namespace title
