#pragma once
// The console's network start-up and socket clean-up, as the title's system
// services call them when they come up and go down. The network transport
// itself goes through the runtime's network exports; these only answer
// success (0), so start-up and shutdown go on as on a console with a network.

#include <cstdint>

namespace title::xapi {

// version: the requested socket version word; data: the caller's start-up
// record, left untouched.
uint32_t SocketStartup(uint32_t version, uint32_t data);
// parameters: the title's network start-up parameters, not used here.
uint32_t NetworkStartup(uint32_t parameters);
uint32_t SocketCleanup();

}  // namespace title::xapi
