#pragma once

#include "generated/default/scenes/match_session.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

// Hands the session's ball state record to the match for registration.
void RegisterSessionState(Guest& g, GuestPtr<MatchSession> session, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
