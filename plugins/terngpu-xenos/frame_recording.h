#pragma once
// Keeps one painted frame in a file when record_frame_file names one: the
// first frame with at least record_frame_min_draws recorded draws once
// record_frame_skip such frames went by, so that a frame of play can be
// replayed by the frame benchmark.

#include "runtime/ui/presenter.h"

namespace tern::gpu {

// Called with each frame the presenter paints.
void RecordFrameIfAsked(const ui::GuestFrame& frame);

}  // namespace tern::gpu
