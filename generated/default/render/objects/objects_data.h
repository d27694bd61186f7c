#pragma once
// Addresses of the render-object classes' constants and globals: the image's
// class names, type names, virtual tables and floats, and our region for the
// texts and tuning values the image gives no address for.

#include <cstdint>

namespace title::objects_data {

// Names the factory compares, in its order (classes 1 to 15).
inline constexpr uint32_t kClassNames[15] = {
    0x8200c8e4, 0x8200c840, 0x8200c820, 0x8200c844, 0x8200cb4c, 0x8200c8b4, 0x8200c850, 0x8200c860,
    0x8200c8c4, 0x8200c8bc, 0x8200c8dc, 0x8200e498, 0x8200c8d0, 0x8200c830, 0x8200c818,
};

// Virtual tables of the image.
inline constexpr uint32_t kModelRenderObjectVtable = 0x820105a0;
inline constexpr uint32_t kPlacedModelVtable = 0x8201001c;
inline constexpr uint32_t kUiFrameHookVtable = 0x820119fc;
inline constexpr uint32_t kColoredQuadVtable = 0x8200fd80;
inline constexpr uint32_t kTexturedBandVtable = 0x820117f0;

// Type names the constructors copy into the object's name.
inline constexpr uint32_t kPlacedModelTypeName = 0x820017a8;
inline constexpr uint32_t kUiFrameHookTypeName = 0x82011a20;
inline constexpr uint32_t kColoredQuadTypeName = 0x8200fdac;
inline constexpr uint32_t kTexturedBandTypeName = 0x820118f0;

// The registered UI frame hook object (RenderFrameHook), null at load.
inline constexpr uint32_t kRenderFrameHook = 0x822c5780;

// The coloured quad's projection: width (narrow, wide display), height, near, far.
inline constexpr uint32_t kQuadWidthNarrow = 0x8200fda4;
inline constexpr uint32_t kQuadWidthWide = 0x8200fda8;
inline constexpr uint32_t kQuadHeight = 0x8200fda0;
inline constexpr uint32_t kQuadNear = 0x8200f46c;
inline constexpr uint32_t kQuadFar = 0x8200f470;  // the image float the pads also read

// Floats of the image shared with the rest of the drawing side.
inline constexpr uint32_t kFloatZero = 0x82001324;
inline constexpr uint32_t kFloatOne = 0x8200107c;
inline constexpr uint32_t kSpriteHalfSize = 0x820015c0;

// Our region: the placed model's model, the two scene lights it uploads, its scale.
inline constexpr uint32_t kPlacedModelResourceName = 0x840e0600;
inline constexpr uint32_t kPlacedModelLightA = 0x840e0640;
inline constexpr uint32_t kPlacedModelLightB = 0x840e0680;
inline constexpr uint32_t kPlacedModelScale = 0x840e06c0;

// Our region: the textured band's five textures (modes 1, 0, 2, 3, 4 in that
// order), its blend option byte and its bad-mode message.
inline constexpr uint32_t kBandTextureNames = 0x840e7d80;  // 5 texts of 64 bytes
inline constexpr uint32_t kBandTextureNameSize = 64;
inline constexpr uint32_t kBandBlendOption = 0x840e7ec0;
inline constexpr uint32_t kBandBadModeMessage = 0x840e7f00;

}  // namespace title::objects_data
