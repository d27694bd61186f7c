#pragma once
// Addresses of the render-object manager's constants and globals: the image's
// own virtual tables, and our region for the texts and globals it gives no
// address for.

#include <cstdint>

namespace title::render_data {

// Virtual tables of the image.
inline constexpr uint32_t kRenderLayerBaseVtable = 0x8200f3cc;
inline constexpr uint32_t kRenderLayerVtable = 0x8200f3dc;
inline constexpr uint32_t kRenderObjectVtable = 0x82010040;

// Assertion texts (our region).
inline constexpr uint32_t kNoFreeSlotMessage = 0x840dc000;
inline constexpr uint32_t kStaleHandleMessage = 0x840dc040;
inline constexpr uint32_t kSlotNotAllocatedMessage = 0x840dc080;
inline constexpr uint32_t kSlotAlreadyWriteLockedMessage = 0x840dc0c0;
inline constexpr uint32_t kSlotNotWriteLockedMessage = 0x840dc100;
inline constexpr uint32_t kSlotNoReadLockMessage = 0x840dc140;
inline constexpr uint32_t kSlotStillLockedMessage = 0x840dc180;
inline constexpr uint32_t kWriteLocksHeldMessage = 0x840dc1c0;
inline constexpr uint32_t kReadLocksHeldMessage = 0x840dc200;
inline constexpr uint32_t kManagerNotInitialisedMessage = 0x840dc240;
inline constexpr uint32_t kNullRenderObjectMessage = 0x840dc280;
inline constexpr uint32_t kBadLayerIndexMessage = 0x840dc2c0;
inline constexpr uint32_t kObjectWithoutNodeMessage = 0x840dc300;
inline constexpr uint32_t kLayerWithoutListMessage = 0x840dc340;
inline constexpr uint32_t kLayerNotEmptyMessage = 0x840dc380;
inline constexpr uint32_t kUnlinkNotHeadMessage = 0x840dc3c0;
inline constexpr uint32_t kUnlinkNotTailMessage = 0x840dc400;
inline constexpr uint32_t kPtrArrayEntryMessage = 0x840dc440;
inline constexpr uint32_t kEmptyTextNotEmptyMessage = 0x840dc480;
inline constexpr uint32_t kWideConversionFailedMessage = 0x840dc4c0;

// Constants and globals.
inline constexpr uint32_t kDigitCellFactor = 0x8200f418;  // float of the image
inline constexpr uint32_t kSharedTransform = 0x840dc810;  // four floats (our region)

}  // namespace title::render_data
