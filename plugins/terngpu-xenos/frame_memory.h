#pragma once
// The software rasteriser's working memory of a frame (its scene of binned
// draws, with a copy of the fragment state at each change, and the constants
// store replaced each paint) is allocated and freed again every frame. With
// the C library's default thresholds that memory goes back to the kernel at
// the end of a frame and faults in afresh, page by page, during the next one.

namespace tern::gpu {

// Keeps freed memory of up to frame size in the process for reuse. Process
// wide; done once, when the first GL context is made.
void KeepFrameMemoryForReuse();

}  // namespace tern::gpu
