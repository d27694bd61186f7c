#pragma once
// Leaving the running image for another one. The system keyword asks for no
// image at all: the title hands control back to the console and ends.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::xapi {

// The keyword text in the title image that names the system in place of an image path.
inline constexpr uint32_t kLaunchSystemKeyword = 0x820124b8;
// The loader flag that asks for the system rather than an image.
inline constexpr uint32_t kLaunchSystemFlag = 0x100;

// Launches the image at `image` with `flags`; the system keyword launches no
// image and adds kLaunchSystemFlag. On a guest thread the call does not return:
// the title ends.
void LaunchNewImage(Guest& g, GuestPtr<char> image, uint32_t flags);

}  // namespace title::xapi
