#pragma once
// Hands the commands the device has gathered to the platform without waiting
// for a frame's end, so work made under the graphics lock starts at once.

#include "generated/default/title_function.h"

namespace title {

void FlushGpuCommands(Guest& g);

}  // namespace title
