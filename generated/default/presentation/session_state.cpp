// Registration of the match session's record with the snapshot store, as far
// as the match set-up needs it.

#include "generated/default/presentation/session_state.h"

#include "generated/default/match/match_setup.h"

namespace title {

void RegisterSessionState(Guest& g, GuestPtr<MatchSession> session, GuestPtr<MatchSnapshotStore> store) {
    RegisterSessionRecord(g, session->ball_state, store);
}
TITLE_FUNCTION(0x820c7be8, RegisterSessionState);

}  // namespace title
