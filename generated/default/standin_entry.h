#pragma once
// Entries for stand-in title images: a stand-in image (one the host's start-up
// checks build, without the title's code) names one of these as its entry
// point. They lie in the last words of the image window, beyond anything a real
// image's code reaches.

#include <cstdint>

namespace title {

// The C run time's process entry: heap, static initialisers, the title's
// process main, then the exit list: the real title under a stand-in image.
constexpr uint32_t kStandInEntryTitleProcess = 0x8253FFEC;
// Presents one frame cleared to kStandInFrameColour, then sleeps until the title
// is terminated: a window check sees a known picture under what the host draws.
constexpr uint32_t kStandInEntryPresentColour = 0x8253FFF0;
constexpr uint32_t kStandInFrameColour = 0xFF336699;  // A8R8G8B8
// Reads three values of our own title-data region (a text, a float and a
// virtual-table word), logs them in one "Stand-in title read ..." line and
// returns: the check that the region was filled before the entry ran.
constexpr uint32_t kStandInEntryReadTitleData = 0x8253FFF4;
// Returns at once: the title ends by itself.
constexpr uint32_t kStandInEntryReturn = 0x8253FFF8;
// Sleeps until the title is terminated.
constexpr uint32_t kStandInEntryIdle = 0x8253FFFC;

}  // namespace title
