/*
 * Brings the UI framework up and down and works on its layers, keeping the lock, the draw context
 * and the layer handles in guest globals. InitUiSystem must come first: it creates the lock that
 * ScopedFrontEndLock takes in the layer, typeface and skin calls, and each of those gives up when
 * the guard is not held. ShutdownUiSystem takes the layers down before the framework they belong
 * to and ends by nulling the lock.
 */
#include "generated/default/ui/ui_system.h"

#include "generated/default/core/region_language.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system_data.h"
#include "generated/default/users/title_lock.h"

namespace title {

namespace {

constexpr uint32_t kFrameworkParamsSize = 12;
constexpr uint32_t kDefaultTypeface = 1;
constexpr uint32_t kAllUsers = 255;
constexpr uint32_t kAttachFlag = 1;

// The index wraps, so 5 gives slot 1, four bytes into the table, and no index reaches past the
// fourth slot.
uint32_t LayerSlot(uint32_t i) { return ui_data::kUiLayerTable + 4 * (i % kUiLayerCount); }

// Languages 1 to 5 have locale texts 1 to 5; every other language the sixth.
uint32_t LocaleText(uint32_t language) {
    // Language 3 gives index 2, 64 bytes into the texts; 0 or 9 gives index 5, 160 bytes in.
    const uint32_t index = language >= 1 && language <= 5 ? language - 1 : 5;
    return ui_data::kLocaleTexts + index * ui_data::kLocaleTextStride;
}

uint32_t StartFramework(Guest& g) {
    StackBuffer params(g, kFrameworkParamsSize);
    Store32(params.address(), kFrameworkParamsSize);
    uint32_t status = xui::UiFrameworkInit(g, params.address());
    // A status is unsigned, so a failure shows as a negative number only after the cast:
    // 0x80004005 fails, 0 does not.
    if (int32_t(status) < 0) return status;
    xui::UiSetLocale(LocaleText(GetTitleLanguage(g)), 0);
    // The device pointer must be set by now. The first set-up word is the guest address of
    // LoadUiTexture, given by the table in ui_texture_hook.cpp.
    status = xui::UiRenderInit(Load32(gfx_data::kPlatformDevicePointer), Load32(ui_data::kUiRenderInitWords),
                               Load32(ui_data::kUiRenderInitWords + 4));
    if (int32_t(status) < 0) return status;
    status = xui::UiCreateDrawContext(ui_data::kUiDrawContext);
    if (int32_t(status) < 0) return status;
    for (uint32_t i = 0; i < kUiLayerCount; ++i) {
        status = xui::UiCreateObject(g, ui_data::kLayerClassName, LayerSlot(i));
        if (int32_t(status) < 0) return status;
    }
    // Set last, so a start that fails at an earlier step never gets to set it.
    Store8(ui_data::kUiSystemInitialised, 1);
    return status;
}

}  // namespace

// Does not wrap as LayerSlot does: index 4 gives 0 here, not layer 0.
uint32_t UiLayerEntry(uint32_t i) { return i < kUiLayerCount ? Load32(LayerSlot(i)) : 0; }
uint32_t UiDrawContextHandle() { return Load32(ui_data::kUiDrawContext); }

uint32_t InitUiSystem(Guest& g) {
    Store32(ui_data::kUiDrawContext, 0);
    // Slots that a failed start does not reach then read as 0, no layer.
    for (uint32_t i = 0; i < kUiLayerCount; ++i) Store32(LayerSlot(i), 0);
    Store32(ui_data::kFrontEndLock, CreateLock(g));
    ScopedFrontEndLock guard(g);
    return StartFramework(g);
}
TITLE_FUNCTION_SYNTHETIC(InitUiSystem);

void ShutdownUiSystem(Guest& g, uint32_t callback) {
    if (Load8(ui_data::kUiSystemInitialised) != 1) return;
    GfxAcquireDevice(g);
    for (uint32_t i = 0; i < kUiLayerCount; ++i) xui::UiDestroyObject(g, Load32(LayerSlot(i)));
    // The callback runs with the layers destroyed but the draw context, renderer and framework
    // still up.
    if (callback) CallGuest<uint32_t>(g, callback);
    xui::UiDestroyDrawContext(Load32(ui_data::kUiDrawContext));
    xui::UiRenderShutdown();
    xui::UiFrameworkShutdown(g);
    DestroyLock(g, Load32(ui_data::kFrontEndLock));
    // The byte stays 1; a null lock makes every later guard skip its call
    // rather than lock freed memory.
    Store32(ui_data::kFrontEndLock, 0);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownUiSystem);

uint32_t IsUiSystemInitialised(Guest&) { return Load8(ui_data::kUiSystemInitialised); }
TITLE_FUNCTION_SYNTHETIC(IsUiSystemInitialised);

void ResetUiLayer(Guest& g, uint32_t i) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    if (uint32_t layer = Load32(LayerSlot(i))) xui::UiDestroyObject(g, layer);
    // The new handle replaces the old one in the slot, so a handle kept from before the reset must
    // not be used again.
    xui::UiCreateObject(g, ui_data::kLayerClassName, LayerSlot(i));
}
TITLE_FUNCTION_SYNTHETIC(ResetUiLayer);

uint32_t ShowSceneInLayer(Guest& g, uint32_t scene, uint32_t i, uint32_t user) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return xui::kUiFail;
    // The caller gets the status of the attach, not of this navigation. With a null scene only the
    // attach call is made.
    if (scene) xui::UiNavigateFirst(g, Load32(LayerSlot(i)), scene, user);
    return xui::UiAttachScene(g, scene, kAllUsers, kAttachFlag);
}
TITLE_FUNCTION_SYNTHETIC(ShowSceneInLayer);

void NotifyUiLayer(Guest& g, uint32_t element, uint32_t value, uint32_t i) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    // Element 0 stands for the layer itself; if its slot is 0 too, nothing is sent.
    if (element == 0) element = Load32(LayerSlot(i));
    if (element == 0) return;
    StackBuffer message(g, sizeof(xui::UiMessage));
    StackBuffer block(g, 4);
    xui::UiInitValueMessage(message.address(), block.address(), value);
    xui::UiDispatchMessage(g, element, message.address());
}
TITLE_FUNCTION_SYNTHETIC(NotifyUiLayer);

void RegisterUiTypeface(Guest& g, uint32_t name, uint32_t locator) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    StackBuffer descriptor(g, 20);  // {name, locator, 0, 0.0f, 0}
    Store32(descriptor.address(), name);
    Store32(descriptor.address() + 4, locator);
    // Built after the guard and so ended before it, which keeps the marker's whole life under the
    // lock.
    ScopedFrameworkLoadMarker marker(g);
    xui::UiRegisterTypeface(descriptor.address(), kDefaultTypeface);
}
TITLE_FUNCTION_SYNTHETIC(RegisterUiTypeface);

uint32_t LoadUiSkin(Guest& g, uint32_t locator) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return xui::kUiFail;
    ScopedFrameworkLoadMarker marker(g);
    return xui::UiLoadVisuals(g, locator, 0);
}
TITLE_FUNCTION_SYNTHETIC(LoadUiSkin);

}  // namespace title
