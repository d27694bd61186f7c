#pragma once
// The two controllers without fields of their own: the play-state display,
// which copies the play state's display block into its render slot every
// frame of a running match presentation, and the keep-alive, which marks its
// slot written every frame so its render object always finds data.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

// The display block of the play state in slot order: the two bytes of item 5
// come before the two words of item 6 here, after them in the block.
struct PlayStateDisplayRecord {
    be<float> clock;        // item 1
    be<int32_t> words1[3];  // item 2
    uint8_t stopped;        // item 3
    uint8_t pad17[3];
    be<int32_t> words2[3];  // item 4
    uint8_t teamBytes[2];   // item 5
    uint8_t pad34[2];
    be<int32_t> teamWords[2];      // item 6
    be<int32_t> phase;             // item 7
    be<float> values[4];           // item 8
    be<int32_t> bound;             // item 9
    be<int32_t> side0Lists[2][5];  // item 10
    be<int32_t> side1Count;        // item 11
    be<int32_t> side1Lists[2][5];  // item 12
    be<float> leadInTimer;         // item 13
};
static_assert(offsetof(PlayStateDisplayRecord, teamBytes) == 32);
static_assert(offsetof(PlayStateDisplayRecord, teamWords) == 36);
static_assert(offsetof(PlayStateDisplayRecord, side1Count) == 108);
static_assert(sizeof(PlayStateDisplayRecord) == 156);

void UpdatePlayStateDisplay(Guest& g, PresentationControllerPtr c, float phase, float dt);
void TouchControllerSlot(Guest& g, PresentationControllerPtr c, float phase, float dt);

}  // namespace title
