#pragma once
// Entries for stand-in title images: a stand-in image (one the host's start-up
// checks build, without the title's code) names one of these as its entry
// point. Both lie in the last words of the image window, beyond anything a real
// image's code reaches.

#include <cstdint>

namespace title {

// Returns at once: the title ends by itself.
constexpr uint32_t kStandInEntryReturn = 0x8253FFF8;
// Sleeps until the title is terminated.
constexpr uint32_t kStandInEntryIdle = 0x8253FFFC;

}  // namespace title
