#include "generated/default/ui/loading_screen_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace loading_data;
using data_origin::C;

constexpr TitleDatum kLoadingScreenData[] = {
    // A power of two: frames x S never rounds past a fade's time, so the
    // visibility stays within [0, 1] for every time the file can give.
    DatumF32("loading screen: frames per second (F)", kFramesPerSecond, 64.0f, C),
    DatumF32("loading screen: seconds per frame (S)", kSecondsPerFrame, 1.0f / 64.0f, C),
    DatumF32("loading screen: width (W)", kScreenWidth, 1280.0f, C),
    DatumF32("loading screen: height (H)", kScreenHeight, 720.0f, C),
    DatumF32("loading screen: projection near", kProjectionNear, -1.0f, C),
    DatumF32("loading screen: projection far", kProjectionFar, 10.0f, C),
    DatumF32("loading screen: image colour scale", kImageColourScale, 255.0f, C),
    DatumF32("loading screen: text depth", kTextDepth, 1.0f, C),
    DatumF32("loading screen: text line spacing", kTextLineSpacing, 0.0f, C),
    DatumText("loading screen: worker thread name", kWorkerThreadName, "Loading screen", C),
};
TITLE_DATA_TABLE(kLoadingScreenData);

}  // namespace

}  // namespace title
