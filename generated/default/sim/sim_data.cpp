// The snapshot field table of the controller record (the player's, team's and
// ball's lie at their image addresses: record_data.cpp). The pointers the
// record is built with are left out: registration clears every registered
// field, and a restore must not rewrite them.

#include "generated/default/sim/sim_data.h"

#include "generated/default/snapshots/field_table_data.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace sim_data;

constexpr FieldTableRow kControllerRows[] = {
    {"stateRecords", 0, 8, false},
    {"state", 8, 380, true},
};

template <size_t N>
constexpr auto Rows(uint32_t k, const FieldTableRow (&rows)[N]) {
    return FieldTableData(Table(k), RowNames(k), kNameStride, RowCount(k), rows);
}

constexpr auto kControllerTable = Rows(kControllerRecord, kControllerRows);

TITLE_DATA_TABLE(kControllerTable);

}  // namespace
}  // namespace title
