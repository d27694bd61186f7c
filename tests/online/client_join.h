#pragma once
// The client's side of joining a host, as the online manager starts it: the
// session is created with the host's address as its session information holds
// it, then the worker sends the join request.

#include <cstdint>

#include "generated/default/online/online_manager.h"

namespace test {

// `session_block` is a free guest block of the session record's size.
void BeginClientJoin(Guest& g, title::OnlineManagerPtr m, uint32_t session_block, uint32_t host_ipv4);

}  // namespace test
