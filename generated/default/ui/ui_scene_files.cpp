/*
 * Opens scene files, draws one UI layer entry per call and keeps the handle of the current scene.
 * Opening and drawing both run under the front-end lock and give up when it is not held; the open
 * then returns kUiFail and leaves the output word alone. The display shape steers both: it selects
 * the file extension for a scene and the horizontal scale for a frame.
 */
#include "generated/default/ui/ui_scene_files.h"

#include <string>

#include "generated/default/core/math_matrix.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_system_data.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

constexpr uint32_t kRenderWord2 = 0xFFFFFFFF;
constexpr uint32_t kRenderWord3 = 1;

// A device not set up yet counts as widescreen, the device's initial value.
bool DisplayIsWidescreen() {
    const GraphicsDevicePtr device = TheGraphicsDevice();
    return !device || device->wideScreen != 0;
}

}  // namespace

uint32_t BuildResourcePathAndOpen(Guest& g, uint32_t name, uint32_t out, uint32_t init) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return xui::kUiFail;
    // Declared after the lock, so the marker covers the whole load and ends before the lock is
    // released.
    ScopedFrameworkLoadMarker marker(g);
    std::u16string file = name ? tern::memory::ReadGuestWide(name, kSceneFileNameSize - 1) : std::u16string();
    if (!DisplayIsWidescreen()) {
        if (size_t dot = file.rfind(u'.'); dot != std::u16string::npos) {
            // The cut takes the last dot too, so "mode.scn" becomes "mode" plus whatever the
            // stored extension holds. A name without a dot is used unchanged.
            file.resize(dot);
            file += tern::memory::ReadGuestWide(ui_data::kSceneNarrowExtension, kSceneExtensionLimit - 1);
            if (file.size() > kSceneFileNameSize - 1) file.resize(kSceneFileNameSize - 1);
        }
    }
    StackBuffer buffer(g, 2 * kSceneFileNameSize);
    tern::memory::WriteGuestWide(buffer.address(), file, kSceneFileNameSize);
    return xui::UiCreateSceneFromFile(g, ui_data::kSceneBasePath, buffer.address(), init, out);
}
TITLE_FUNCTION_SYNTHETIC(BuildResourcePathAndOpen);

// Fills two blocks the caller owns. The message only points at the data, which needs room for five
// words (20 bytes) and must stay alive until the message has been sent.
void BuildUiRenderMessage(Guest&, uint32_t message, uint32_t data, uint32_t context, uint32_t word2,
                          uint32_t word3) {
    GuestPtr<xui::UiMessage> m(message);
    m->size = sizeof(xui::UiMessage);
    m->id = 0;
    m->handled = 0;
    m->data_size = kUiRenderDataSize;
    m->data = data;
    const uint32_t words[5] = {context, word2, word3, 0, 0};
    for (uint32_t k = 0; k < 5; ++k) Store32(data + 4 * k, words[k]);
}
TITLE_FUNCTION_SYNTHETIC(BuildUiRenderMessage);

void RenderUiFrame(Guest& g, uint32_t i) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    const uint32_t context = UiDrawContextHandle();
    xui::UiRenderBegin(context, kUiBackgroundColour);
    // The context's own transform is saved before the scale replaces it and put back before the
    // render ends, so the scale applies only to this draw.
    StackBuffer saved(g, sizeof(Matrix44));
    xui::UiGetViewTransform(context, saved.address());
    GfxReportStateCounters(g);

    StackBuffer size(g, 8);
    if (GuestPtr<SystemServices> services = GetSystemServices(g)) {
        GetWordPair(g, services.address(), GuestPtr<be<uint32_t>>(size.address()),
                    GuestPtr<be<uint32_t>>(size.address() + 4));
    }
    const double width = double(Load32(size.address()));
    const double height = double(Load32(size.address() + 4));
    const float kx = LoadF32(DisplayIsWidescreen() ? ui_data::kUiScaleXWide : ui_data::kUiScaleXNarrow);
    const float ky = LoadF32(ui_data::kUiScaleY);
    StackBuffer scale(g, sizeof(Matrix44));
    // Each factor is the display size times its scale constant, computed in double and then
    // narrowed: a width of 1280 with a constant of 0.5 gives 640. Depth stays at 1.
    MatrixSetTransform(g, scale.As<Matrix44>(), MatrixModeScale, float(width * kx), float(height * ky), 1.0f);
    xui::UiSetViewTransform(context, scale.address());

    StackBuffer message(g, sizeof(xui::UiMessage));
    StackBuffer data(g, kUiRenderDataSize);
    BuildUiRenderMessage(g, message.address(), data.address(), context, kRenderWord2, kRenderWord3);
    xui::UiSendMessage(g, UiLayerEntry(i), message.address());

    xui::UiSetViewTransform(context, saved.address());
    xui::UiRenderEnd(context);
    xui::UiRenderPresent(context, 0, 0, 0);
}
TITLE_FUNCTION_SYNTHETIC(RenderUiFrame);

// The handle is one shared guest word, and neither accessor takes the front-end lock.
uint32_t GetCurrentSceneHandle(Guest&) { return Load32(ui_data::kCurrentSceneHandle); }
TITLE_FUNCTION_SYNTHETIC(GetCurrentSceneHandle);

void SetCurrentSceneHandle(Guest&, uint32_t element) { Store32(ui_data::kCurrentSceneHandle, element); }
TITLE_FUNCTION_SYNTHETIC(SetCurrentSceneHandle);

}  // namespace title
