#pragma once

#include "runtime/cpu/image_info.h"

namespace title {
// The image record of this title: code and image ranges, the function table,
// and a start-up callback that fills our own title-data region at each launch.
PPCImageInfo MakeImageInfo();
}  // namespace title
