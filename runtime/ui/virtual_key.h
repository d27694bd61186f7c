#pragma once
// Virtual-key codes (the numbering the host's settings, binds and key-state
// queries use), their names, the translation from SDL scancodes, and the
// process-wide table of keys currently held down.

#include <cstdint>
#include <string>
#include <string_view>

namespace tern::ui {

enum VirtualKey : uint32_t {
    kVkNone = 0,
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkMenu = 18,
    kVkPause = 19,
    kVkCapital = 20,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkPrior = 33,
    kVkNext = 34,
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkInsert = 45,
    kVkDelete = 46,
    kVk0 = 48,
    kVkA = 65,
    kVkLWin = 91,
    kVkRWin = 92,
    kVkNumpad0 = 96,
    kVkMultiply = 106,
    kVkAdd = 107,
    kVkSubtract = 109,
    kVkDecimal = 110,
    kVkDivide = 111,
    kVkF1 = 112,
    kVkF24 = 135,
    kVkLShift = 160,
    kVkRShift = 161,
    kVkLControl = 162,
    kVkRControl = 163,
    kVkLMenu = 164,
    kVkRMenu = 165,
    kVkOemSemicolon = 186,
    kVkOemPlus = 187,
    kVkOemComma = 188,
    kVkOemMinus = 189,
    kVkOemPeriod = 190,
    kVkOemSlash = 191,
    kVkOemBacktick = 192,
    kVkOemLBracket = 219,
    kVkOemBackslash = 220,
    kVkOemRBracket = 221,
    kVkOemQuote = 222,
};

// "F3", "Backtick", "Escape", "A", "2", "Numpad8", "LeftBracket", ... as the
// host names keys in its key lists, "Key%d" for a code without a name of its
// own; empty for code 0.
std::string VirtualKeyName(uint32_t vk);
// The code of a key name, ignoring case; kVkNone for an unknown name.
uint32_t VirtualKeyFromName(std::string_view name);
// The virtual key of an SDL scancode; kVkNone when it has none.
uint32_t VirtualKeyFromScancode(int scancode);

// Keys held down, as the UI thread saw them in the window system's events.
// The generic Shift, Ctrl and Alt codes are down while either side is.
bool IsVirtualKeyDown(uint32_t vk);
void SetVirtualKeyDown(uint32_t vk, bool down);
void ClearVirtualKeyState();

}  // namespace tern::ui
