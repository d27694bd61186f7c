// Image values of the mode set-up's and the overlay scenes' texts.

#include "generated/default/ui/ui_modes_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace ui_data;
using data_origin::C;

// Each row ties an address from ui_modes_data.h to its text, wide for scene names and narrow for
// paths and messages. The file entries lie 64 bytes apart, so a wide name has room for 32
// characters with its terminator: "overlay_side.scn" takes 17 of them, 34 bytes. A longer text
// that passes the next address would overlap its neighbour. The slot message keeps its single %d
// for the slot number.
constexpr TitleDatum kUiModesData[] = {
    DatumWide("ui: mode scene file", kModeSceneFile, u"mode.scn", C),
    DatumWide("ui: front-end scene file", kFrontEndSceneFile, u"front_end.scn", C),
    DatumWide("ui: notice scene file", kNoticeSceneFile, u"notice.scn", C),
    DatumWide("ui: side scene file", kSideSceneFile, u"match_side.scn", C),
    DatumWide("ui: overlay-side scene file", kOverlaySideSceneFile, u"overlay_side.scn", C),
    DatumWide("ui: user scene file", kUserSceneFile, u"user.scn", C),
    DatumText("ui: mode set-up layout file", kModeLayoutFile, "game:\\ui\\mode_loading.xml", C),
    DatumText("ui: mode set-up resource list", kModeResourceList, "game:\\ui\\mode_resources.xml", C),
    DatumText("ui: mode scene init not allocated", kModeSceneInitFailedMessage,
              "BuildModeScene: no memory for the init record; scene not opened\n", C),
    DatumText("ui: side scene init not allocated", kMatchSceneInitFailedMessage,
              "LoadMatchOverlay: no memory for the init record; scene not opened\n", C),
    DatumText("ui: overlay slot out of range", kOverlaySlotRangeMessage,
              "LoadOverlaySceneForSlot: slot %d outside 0..9 ignored\n", C),
};
TITLE_DATA_TABLE(kUiModesData);

}  // namespace
}  // namespace title
