#pragma once
// Guest addresses of the graphics layer's globals, texts and class tables that
// the title core relies on. Those the image gives no address for live in the
// graphics layer's part of the title-data region (0x84650000-0x8465FFFF).

#include <cstdint>

namespace title::gfx_data {

// The graphics device wrapper (pointer word); its first word is the frame
// stamp that GfxIsTextureIdle compares.
inline constexpr uint32_t kGraphicsDevicePointer = 0x823570d4;

// The deleting destructor that slot 1 of the RenderTarget class table names
// (slots: 0 unload, 1 delete, 2 load).
inline constexpr uint32_t kDeleteRenderTargetObject = 0x8210dbe0;

// The platform graphics device (pointer word), made at start-up by the
// platform-device set-up; 0 before.
inline constexpr uint32_t kPlatformDevicePointer = 0x84650030;

// Texture serial counter: every new texture object takes the next serial.
inline constexpr uint32_t kTextureSerialCounter = 0x84650000;

// The title clock.
inline constexpr uint32_t kClockBaseTicks = 0x84650010;  // u64
inline constexpr uint32_t kClockBase = 0x84650018;       // double
inline constexpr uint32_t kClockFrequency = 0x84650020;  // double
inline constexpr uint32_t kClockScale = 0x84650028;      // double

// Platform device and display surfaces.
inline constexpr uint32_t kFrameRate = 0x82294418;  // s32, hertz: the display refresh rate
inline constexpr uint32_t kFrontBufferTexture = 0x84650034;
inline constexpr uint32_t kCurrentDisplayMode = 0x84650038;
inline constexpr uint32_t kTileColourSurface = 0x8465003c;
inline constexpr uint32_t kTileDepthSurface = 0x84650040;
inline constexpr uint32_t kScreenColourSurface = 0x84650044;
inline constexpr uint32_t kPresentParameters = 0x84650200;  // 124 bytes
inline constexpr uint32_t kPassClearValues = 0x84650280;    // 64 bytes
inline constexpr uint32_t kDisplayModeTable = 0x84650400;   // 10 rows of 144 bytes

// Graphics device state.
inline constexpr uint32_t kDeviceStateInitialised = 0x84650048;  // byte
inline constexpr uint32_t kFrameResourceLock = 0x8465004c;
// Texture of the render target selected last, still to be resolved into.
inline constexpr uint32_t kPendingResolveTexture = 0x84650050;
// Largest command-buffer use seen at a Present (a statistic only).
inline constexpr uint32_t kCommandBufferHighWater = 0x84650054;
inline constexpr uint32_t kPixelConstantShadow = 0x84651000;   // 128 registers
inline constexpr uint32_t kVertexConstantShadow = 0x84651800;  // 256 registers

// Title constants of the device's default shader constants, projections and
// colour constants (floats).
inline constexpr uint32_t kC12BaseDefault = 0x84650a00;
inline constexpr uint32_t kGreyLevel = 0x84650a04;
inline constexpr uint32_t kAxisSign = 0x84650a08;
inline constexpr uint32_t kScreenScale = 0x84650a0c;
inline constexpr uint32_t kProjectionScale = 0x84650a10;
inline constexpr uint32_t kTapOffset3 = 0x84650a14;
inline constexpr uint32_t kTapOffset4 = 0x84650a18;
inline constexpr uint32_t kBlurSigma = 0x84650a1c;
inline constexpr uint32_t kGaussNormFactor = 0x84650a20;
inline constexpr uint32_t kGaussCentreNumerator = 0x84650a24;
inline constexpr uint32_t kColourScale = 0x84650a28;            // flag 512's colour scale
inline constexpr uint32_t kSecondColourScale = 0x84650a2c;      // pixel c1
inline constexpr uint32_t kCornerDepth = 0x84650a30;            // depth of the view-volume corners
inline constexpr uint32_t kStopwatchTimeConstant = 0x84650a38;  // double
inline constexpr uint32_t kClearColourScale = 0x84650a40;       // colour component to byte

// Messages.
inline constexpr uint32_t kTextureCreateFailedMessage = 0x84650100;
inline constexpr uint32_t kUnsupportedImageTypeMessage = 0x84650140;
inline constexpr uint32_t kDeviceMessage = 0x84650b00;              // DeviceFault code
inline constexpr uint32_t kDeviceCreateFailedMessage = 0x84650b40;  // platform result
inline constexpr uint32_t kDisplayModeMissingMessage = 0x84650b80;  // width, height
inline constexpr uint32_t kSurfaceFailedMessage = 0x84650bc0;       // result code
inline constexpr uint32_t kConstantRangeMessage = 0x84650c00;       // start, count
inline constexpr uint32_t kDegenerateProjectionMessage = 0x84650c40;
inline constexpr uint32_t kVertexFormatMessage = 0x84650c80;  // code
inline constexpr uint32_t kTextureStageMessage = 0x84650cc0;  // stage
inline constexpr uint32_t kShaderLoadMessage = 0x84650d00;    // path
inline constexpr uint32_t kShaderLoadTrace = 0x84650d40;      // path
inline constexpr uint32_t kDrawFormatMessage = 0x84650d80;    // format word
inline constexpr uint32_t kTilingEndMessage = 0x84650dc0;     // result code
inline constexpr uint32_t kRenderTargetMessage = 0x84650e00;  // result code
inline constexpr uint32_t kResetTrace = 0x84650e40;
// shader changes, draws, primitives, pass primitives, effect binds, draw-state changes, texture binds
inline constexpr uint32_t kStateCountersTrace = 0x84650e80;  // 128 bytes

}  // namespace title::gfx_data
