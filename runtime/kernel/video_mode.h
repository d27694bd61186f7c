#pragma once
// The console's video mode as the runtime serves it to the title (the export
// "__imp__XGetVideoMode").

#include <cstdint>

namespace tern::kernel {

struct VideoMode {
    uint32_t width = 1280;
    uint32_t height = 720;
    bool widescreen = true;
    float refresh_rate = 60.0f;  // hertz
};

// The mode the video-mode export reports; tests and the host may change it.
VideoMode CurrentVideoMode();
void SetVideoMode(const VideoMode& mode);

// The guest video-mode record the export fills: words 0 (width), 1 (height),
// 3 (widescreen flag) and the float in word 5 (refresh rate); words 2 and 4 are
// written as 0. Nothing past word 5 is touched.
constexpr uint32_t kVideoModeRecordBytes = 24;

}  // namespace tern::kernel
