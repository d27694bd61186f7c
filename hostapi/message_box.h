#pragma once
// Message boxes with an OK button. A box is shown (SDL2) only when a display
// can show it and nobody waits on the run unattended: with the environment
// variable CI set, without DISPLAY and WAYLAND_DISPLAY, or with SDL's video
// driver set to "dummy" or "offscreen", the caption and text go to stderr as
// one line and the call returns at once.

#include <cstdint>
#include <string_view>

namespace hostapi {

constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kMbSetForeground = 0x10000;
constexpr int kIdOk = 1;

// Returns kIdOk once the box is closed (or was not shown).
int MessageBoxW(void* owner, const char16_t* text, const char16_t* caption, uint32_t type);
int MessageBoxUtf8(std::string_view text, std::string_view caption, uint32_t type);

// Whether a box would be shown now.
bool CanShowDialogs();

}  // namespace hostapi
