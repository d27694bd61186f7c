#pragma once
// A draw layer: a counted list of render objects, drawn newest first on the
// render thread, each object only when its own lock is free at that moment.

#include <cstdint>

#include "generated/default/presentation/counted_list.h"
#include "generated/default/title_function.h"

namespace title {

struct RenderLayer {
    be<uint32_t> vtable;
    uint8_t drawn;  // the walk draws nothing while it is 0
    uint8_t reserved[3];
    be<uint32_t> list;  // CountedList, 0 when its allocation failed
};
static_assert(sizeof(RenderLayer) == 12);

using RenderLayerPtr = GuestPtr<RenderLayer>;

// Virtual slots of a layer.
inline constexpr uint32_t kRenderLayerDeleteSlot = 0;
inline constexpr uint32_t kRenderLayerAddSlot = 1;
inline constexpr uint32_t kRenderLayerRemoveSlot = 2;
inline constexpr uint32_t kRenderLayerRenderSlot = 3;
inline constexpr uint32_t kRenderLayerFirstNodeSlot = 4;

RenderLayerPtr ConstructRenderLayer(Guest& g, RenderLayerPtr layer);
// Reports a list that still holds objects and frees the list head all the same.
void DestructRenderLayer(Guest& g, RenderLayerPtr layer);
RenderLayerPtr DeleteRenderLayer(Guest& g, RenderLayerPtr layer, uint32_t flags);
RenderLayerPtr DeleteRenderLayerBase(Guest& g, RenderLayerPtr layer, uint32_t flags);

// Object operations; a layer without a list takes nothing and draws nothing.
void RenderLayerAdd(Guest& g, RenderLayerPtr layer, uint32_t object);
void RenderLayerRemove(Guest& g, RenderLayerPtr layer, uint32_t object);
void RenderLayerRender(Guest& g, RenderLayerPtr layer, uint32_t pass);
// The head node of the layer's list, 0 without a list.
uint32_t RenderLayerFirstNode(Guest& g, RenderLayerPtr layer);

// Takes the node out of the list, clears its links and lowers the count.
void UnlinkListNode(Guest& g, GuestPtr<CountedList> list, GuestPtr<ListNode> node);

}  // namespace title
