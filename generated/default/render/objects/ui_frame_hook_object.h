#pragma once
// The render object through which the front-end UI draws inside the render
// thread's frame, and whose per-frame hook the render thread runs once per
// frame. At most one is registered in RenderFrameHook. The registration is set,
// cleared and called under the graphics lock, so the render thread's hook call
// never reaches an object that is being destroyed.

#include <cstdint>

#include "generated/default/render/render_object.h"

namespace title {

// Virtual slot of the per-frame hook.
inline constexpr uint32_t kRenderFrameHookSlot = 8;
// The per-frame routine of the application's user interface (slot 8).
inline constexpr uint32_t kUpdateUiFrameHookEntry = 0x820e8b38;

using UiFrameHookObjectPtr = GuestPtr<RenderObject>;

UiFrameHookObjectPtr ConstructUiFrameHookObject(Guest& g, UiFrameHookObjectPtr object);
void DestroyUiFrameHookObject(Guest& g, UiFrameHookObjectPtr object);
UiFrameHookObjectPtr DeleteUiFrameHookObject(Guest& g, UiFrameHookObjectPtr object, uint32_t flags);
// The render method: the UI roots 0, 2 and 3, in that order.
void DrawUiFrameRoots(Guest& g, UiFrameHookObjectPtr object, uint32_t pass);

// The registered object, or null.
UiFrameHookObjectPtr RegisteredFrameHook();
// The render thread's hook call: under the graphics lock (taken here unless
// the calling thread holds it), the registered object's slot 8 with the
// object alone; nothing when none is registered.
void RunRenderFrameHook(Guest& g);

}  // namespace title
