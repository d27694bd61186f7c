#pragma once
// A frame of drawing, from GfxBeginFrame (frame resource lock, then graphics
// lock) to GfxEndFrame (present, frame stamp + 1, locks given back), and the
// drawing passes over the display's tile surfaces inside it.

#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

void GfxBeginFrame(Guest& g);
// `resolve` nonzero first copies the bound colour surface into the front buffer.
void GfxEndFrame(Guest& g, uint8_t resolve);
void GfxPresentFrame(Guest& g, uint8_t resolve);
void GfxUnbindAll(Guest& g);
// Sends the per-frame counters to the debug output and starts them again from 0.
void GfxReportStateCounters(Guest& g);

void BeginRenderPass(Guest& g);
// Resolves the pass into the target's texture, or into the front buffer for 0.
void EndRenderPass(Guest& g, GuestPtr<TextureResource> target);

}  // namespace title
