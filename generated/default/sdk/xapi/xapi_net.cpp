#include "generated/default/sdk/xapi/xapi_net.h"

namespace title::xapi {

uint32_t SocketStartup(uint32_t, uint32_t) { return 0; }
uint32_t NetworkStartup(uint32_t) { return 0; }
uint32_t SocketCleanup() { return 0; }

}  // namespace title::xapi
