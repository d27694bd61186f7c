// Image values of the UI system's globals and texts.

#include "generated/default/ui/ui_system_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace ui_data;
using data_origin::C;

// Rows with a stride are read by computed address, so their order matters. LocaleText takes
// language 1 to the first locale and any language outside 1 to 5 to the sixth, en-US. The source
// type texts go in pairs that match kSourceTypeOfPair, and a text must fit its 16 bytes with the
// terminator: "backdrop" takes 9. The narrow extension has 8 characters, 9 with its terminator,
// within kSceneExtensionLimit. The scales turn pixels into a fraction of the display: 640 across a
// wide one is 640 / 1280 = 0.5.
constexpr TitleDatum kUiSystemData[] = {
    DatumU32("ui: front-end lock", kFrontEndLock, 0, C),
    DatumU32("ui: draw context", kUiDrawContext, 0, C),
    DatumU32("ui: layer 0", kUiLayerTable + 0, 0, C),
    DatumU32("ui: layer 1", kUiLayerTable + 4, 0, C),
    DatumU32("ui: layer 2", kUiLayerTable + 8, 0, C),
    DatumU32("ui: layer 3", kUiLayerTable + 12, 0, C),
    DatumU32("ui: system initialised (byte 0)", kUiSystemInitialised, 0, C),
    DatumU32("ui: current scene handle", kCurrentSceneHandle, 0, C),
    DatumU32("ui: render init word 1", kUiRenderInitWords + 4, 0, C),
    DatumWide("ui: layer class name", kLayerClassName, u"Layer", C),
    DatumWide("ui: locale 1", kLocaleTexts + 0 * kLocaleTextStride, u"ja-JP", C),
    DatumWide("ui: locale 2", kLocaleTexts + 1 * kLocaleTextStride, u"fr-FR", C),
    DatumWide("ui: locale 3", kLocaleTexts + 2 * kLocaleTextStride, u"es-ES", C),
    DatumWide("ui: locale 4", kLocaleTexts + 3 * kLocaleTextStride, u"de-DE", C),
    DatumWide("ui: locale 5", kLocaleTexts + 4 * kLocaleTextStride, u"it-IT", C),
    DatumWide("ui: locale 6", kLocaleTexts + 5 * kLocaleTextStride, u"en-US", C),
    DatumText("ui: guard re-entered message", kGuardReenteredMessage,
              "LockFrontEnd: lock already held by this thread\n", C),
    DatumText("ui: guard after shutdown message", kGuardAfterShutdownMessage,
              "LockFrontEnd: the UI system is shut down; call skipped\n", C),
    DatumWide("ui: scene base path", kSceneBasePath, u"game:\\ui\\", C),
    DatumWide("ui: narrow display scene extension", kSceneNarrowExtension, u"_4x3.scn", C),
    DatumF32("ui: x scale, widescreen", kUiScaleXWide, 1.0f / 1280.0f, C),
    DatumF32("ui: x scale, narrow display", kUiScaleXNarrow, 1.0f / 960.0f, C),
    DatumF32("ui: y scale", kUiScaleY, 1.0f / 720.0f, C),
    DatumText("ui: image extension", kImageExtension, ".dds", C),
    DatumText("ui: source type 3, first", kSourceTypeTexts + 0 * kSourceTypeTextStride, "_fnt", C),
    DatumText("ui: source type 3, second", kSourceTypeTexts + 1 * kSourceTypeTextStride, "font", C),
    DatumText("ui: source type 1, first", kSourceTypeTexts + 2 * kSourceTypeTextStride, "_bg", C),
    DatumText("ui: source type 1, second", kSourceTypeTexts + 3 * kSourceTypeTextStride, "backdrop", C),
    DatumText("ui: source type 2, first", kSourceTypeTexts + 4 * kSourceTypeTextStride, "_btn", C),
    DatumText("ui: source type 2, second", kSourceTypeTexts + 5 * kSourceTypeTextStride, "button", C),
    DatumText("ui: source type 4, first", kSourceTypeTexts + 6 * kSourceTypeTextStride, ".dds", C),
    DatumText("ui: source type 4, second", kSourceTypeTexts + 7 * kSourceTypeTextStride, "_img", C),
    DatumText("ui: null locator message", kNullLocatorMessage, "LoadUiTexture: null locator\n", C),
    DatumText("ui: bad locator message", kBadLocatorMessage,
              "LoadUiTexture: locator of %d characters refused\n", C),
    DatumText("ui: unknown image type message", kUnknownImageTypeMessage,
              "LoadUiTexture: unknown image type %d\n", C),
    DatumText("ui: unknown source type message", kUnknownSourceTypeMessage,
              "LoadUiTexture: no source type for %s\n", C),
};
// Word 0 of the renderer's set-up pair has no row here, because its value is the guest address of
// LoadUiTexture and the table beside that function gives it. A longer message must still end
// before the next address in ui_system_data.h: the re-entered message has 64 bytes and uses 48,
// terminator included. The row for the initialised byte clears the whole word that holds it.
TITLE_DATA_TABLE(kUiSystemData);

}  // namespace
}  // namespace title
