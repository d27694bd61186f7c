#pragma once
// Guest addresses of the graphics layer's globals, texts and class tables that
// the title core relies on. Those the image gives no address for live in the
// graphics layer's part of the title-data region (0x84650000-0x8465FFFF).

#include <cstdint>

namespace title::gfx_data {

// The graphics device wrapper (pointer word); its first word is the frame
// stamp that GfxDeviceWordDiffers compares.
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

// Messages.
inline constexpr uint32_t kTextureCreateFailedMessage = 0x84650100;
inline constexpr uint32_t kUnsupportedImageTypeMessage = 0x84650140;

}  // namespace title::gfx_data
