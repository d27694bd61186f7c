#include "generated/default/ui/side_rosters.h"

#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"

namespace title {

namespace {

// The application's two busy bytes: the prepared line-ups of side 0 and side 1.
constexpr uint32_t kTitleAppBusyBytes[2] = {kTitleApp + 0x04, kTitleApp + 0x1c};

// The table entry at `index`, or 0 for an index outside the table.
uint32_t RosterTableEntry(int32_t index) {
    if (index < 0 || uint32_t(index) >= kRosterTeamCount) return 0;
    return Load32(kGroupRecordTable + 4 * uint32_t(index));
}

int32_t RosterIndex(uint32_t record) { return GuestPtr<RosterTeam>(record)->id; }

// A new copy of `source` with copies of its members, or 0 when it could not be allocated.
uint32_t CloneRoster(Guest& g, uint32_t source) {
    const uint32_t copy = AllocTracked(g, sizeof(RosterTeam));
    if (copy != 0) CloneRosterTeam(g, GuestPtr<RosterTeam>(copy), GuestPtr<RosterTeam>(source));
    return copy;
}

}  // namespace

bool IsSharedRosterRecord(uint32_t record) {
    return record != 0 && RosterTableEntry(RosterIndex(record)) == record;
}

void FreePrivateRoster(Guest& g, uint32_t record) {
    if (record == 0 || IsSharedRosterRecord(record)) return;
    FreeRecordList10(g, GuestPtr<RosterTeam>(record));
    FreeTracked(g, record);
}

void CopyTwoSelectedRecords(Guest& g, GuestPtr<UiManager> m) {
    for (auto& current : m->current_roster) {
        const uint32_t record = current;
        if (record == 0) continue;
        const uint32_t entry = RosterTableEntry(RosterIndex(record));
        if (entry == 0) continue;
        // The old pointer is expected to be the shared entry; a private copy
        // would be lost, so it goes first.
        FreePrivateRoster(g, record);
        current = CloneRoster(g, entry);
    }
}
TITLE_FUNCTION_SYNTHETIC(CopyTwoSelectedRecords);

void ReleaseFrontEndEntries(Guest& g, GuestPtr<UiManager> m) {
    int32_t index[2] = {-1, -1};
    for (uint32_t side = 0; side < 2; ++side) {
        if (m->current_roster[side] != 0u) index[side] = RosterIndex(m->current_roster[side]);
    }
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t record = m->current_roster[side];
        if (record == 0) continue;
        FreePrivateRoster(g, record);
        m->current_roster[side] = RosterTableEntry(index[side]);
    }
    m->images_registered = 0;
    m->four_flags[1] = 0;
    m->four_flags[2] = 0;
}
TITLE_FUNCTION_SYNTHETIC(ReleaseFrontEndEntries);

void SelectFrontEndEntry(Guest&, GuestPtr<UiManager> m) {
    m->current_roster[0] = RosterTableEntry(m->entry_index);
    m->entry_pending = 0;
}
TITLE_FUNCTION_SYNTHETIC(SelectFrontEndEntry);

void CommitPendingRosters(Guest& g, GuestPtr<UiManager> m) {
    if (Load8(kTitleAppBusyBytes[0]) != 0 || Load8(kTitleAppBusyBytes[1]) != 0) return;
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t pending = m->pending_roster[side];
        if (pending == 0) continue;
        FreePrivateRoster(g, m->current_roster[side]);
        m->current_roster[side] = CloneRoster(g, pending);
        FreeRecordList10(g, GuestPtr<RosterTeam>(pending));
        FreeTracked(g, pending);
        m->pending_roster[side] = 0;
    }
}
// The match set-up reaches it at this entry after clearing both busy bytes.
TITLE_FUNCTION(0x820a73e8, CommitPendingRosters);

}  // namespace title
