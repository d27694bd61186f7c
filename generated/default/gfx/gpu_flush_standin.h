#pragma once
// Stand-in for handing the device's pending commands to the platform, until
// its owner lands: the graphics stand-in records commands as they are made, so
// there is nothing pending to hand over.

#include "generated/default/title_function.h"

namespace title {

void FlushGpuCommands(Guest& g);

}  // namespace title
