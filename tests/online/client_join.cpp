/*
 * Puts the online manager into the joining state as a client that already knows its host's
 * address, holding the manager's lock throughout.
 */
#include "tests/online/client_join.h"

#include <cstddef>

#include "generated/default/online/online_session.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_time.h"

namespace test {

using namespace title;

void BeginClientJoin(Guest& g, OnlineManagerPtr m, uint32_t session_block, uint32_t host_ipv4) {
    OnlineManagerLock hold(g, m);
    OnlineSessionPtr session(session_block);
    ConstructOnlineSession(g, session, m->listener);
    // Written after the construction, which sets up the record, and before the lock is let go, so
    // another holder of the lock finds the address in place.
    Store32(
        session.address() + uint32_t(offsetof(OnlineSession, session_info)) + xapi::kSessionInfoHostAddress,
        host_ipv4);
    m->session = session.address();
    m->user_index = 0;
    m->user_mask = 1;
    m->own.private_slot_wish = 0;
    m->join_stamp = xapi::TickCount();
    CreateOnlineSession(g, session, 0, 1, 4, 2);
    online_manager::ChangeState(g, m, kOnlineJoining);
}

}  // namespace test
