#pragma once
// Key identities: the editor names keys by Windows virtual-key codes, so SDL's keys are turned into
// those codes here, in one table. Positions count, not the keyboard layout: the key left of L is
// "Semicolon" on every layout. Shift, Ctrl and Alt give their generic codes (16, 17, 18) and either
// Windows key its own (91, 92), as window key messages report them.

#include <SDL_scancode.h>

namespace config {

// The virtual-key code of an SDL scancode; 0 when the key has none.
int VirtualKeyFromScancode(SDL_Scancode scancode);

}  // namespace config
