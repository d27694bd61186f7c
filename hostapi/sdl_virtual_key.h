#pragma once
// Windows virtual-key codes of SDL keys, in one table for every program. Keys
// are named by position, not by keyboard layout: the key left of L is
// "Semicolon" on every layout. Shift, Ctrl and Alt give their left and right
// codes (160 to 165) and either Windows key its own (91, 92).

#include <cstdint>

namespace hostapi {

// The virtual-key code of an SDL scancode; 0 when the key has none.
uint32_t VirtualKeyFromSdlScancode(int scancode);
// The generic Shift, Ctrl or Alt code (16, 17, 18) of a left or right one; any
// other code unchanged.
uint32_t GenericVirtualKey(uint32_t vk);

}  // namespace hostapi
