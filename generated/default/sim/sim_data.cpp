// The snapshot labels and field tables of the player and controller records
// (the team's and the ball's lie at their image addresses: record_data.cpp).
// The pointers a record is built with (and the player's action object, rebuilt
// from its code after a restore) are left out: registration clears every
// registered field, and a restore must not rewrite them.

#include "generated/default/sim/sim_data.h"

#include "generated/default/snapshots/field_table_data.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace sim_data;
using data_origin::C;

constexpr FieldTableRow kPlayerRows[] = {
    {"byte0", 0, 1, true},     {"position", 4, 4, false}, {"controller", 8, 4, false},
    {"state12", 12, 28, true}, {"action", 40, 4, false},  {"state44", 44, 148, true},
};
constexpr FieldTableRow kControllerRows[] = {
    {"stateRecords", 0, 8, false},
    {"state", 8, 380, true},
};

template <size_t N>
constexpr auto Rows(uint32_t k, const FieldTableRow (&rows)[N]) {
    return FieldTableData(Table(k), RowNames(k), kNameStride, RowCount(k), rows);
}

constexpr auto kPlayerTable = Rows(kPlayerRecord, kPlayerRows);
constexpr auto kControllerTable = Rows(kControllerRecord, kControllerRows);

constexpr TitleDatum kSimLabels[] = {
    DatumText("sim: player label", Label(kPlayerRecord), "player", C),
};

TITLE_DATA_TABLE(kPlayerTable);
TITLE_DATA_TABLE(kControllerTable);
TITLE_DATA_TABLE(kSimLabels);

}  // namespace
}  // namespace title
