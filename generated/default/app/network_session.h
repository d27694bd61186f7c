#pragma once
// The per-frame step of the match input pipeline: binds the local pads on
// first use, runs the start handshake and delay of a networked match, drives
// the message exchange and samples the local pads into input frames, both at
// the fixed input period.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// pad_table: guest address of the 32-bit GamePad pointers by controller index.
void UpdateNetworkSession(Guest& g, uint32_t log, float dt, uint32_t pad_table);

// The saturating float-to-int32 conversion of a scaled stick reading.
int32_t SaturatingStickValue(float scaled);

}  // namespace title
