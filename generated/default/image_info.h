#pragma once

#include "runtime/cpu/image_info.h"

namespace title {
// The image record of this title: code and image ranges and the function table.
PPCImageInfo MakeImageInfo();
}  // namespace title
