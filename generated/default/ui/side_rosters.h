#pragma once
// The two sides' roster records in the front-end manager. A side's current
// record is either the shared roster-table entry of its index or a private
// copy that the manager owns; pending records are always owned copies handed
// in by the match set-up.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

// Whether `record` is the shared roster-table entry at its own index.
bool IsSharedRosterRecord(uint32_t record);
// Frees a private copy with its members; a shared entry or null stays.
void FreePrivateRoster(Guest& g, uint32_t record);

// Each side's current record becomes a fresh copy of the table entry at its
// index. A side without a current record keeps none.
void CopyTwoSelectedRecords(Guest& g, GuestPtr<UiManager> manager);
// Each side drops its private copy and points at the table entry of its
// index again; clears the images-registered byte and flags 1 and 2.
void ReleaseFrontEndEntries(Guest& g, GuestPtr<UiManager> manager);
// Side 0's current record = the table entry at the entry index; clears the
// entry-pending byte.
void SelectFrontEndEntry(Guest& g, GuestPtr<UiManager> manager);
// Unless the application's two busy bytes are set, each side's pending copy
// becomes its current copy.
void CommitPendingRosters(Guest& g, GuestPtr<UiManager> manager);

}  // namespace title
