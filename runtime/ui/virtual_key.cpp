/*
 * Turns key codes into names and names into codes, and keeps a process-wide flag for each of 256
 * codes that tells whether the key is down. Both directions use the same ranges and the same
 * table, the reverse one by comparing with the names the forward one makes. A change to the left
 * or right key of a modifier also renews the flag of its generic code.
 */
#include "runtime/ui/virtual_key.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <atomic>
#include <cctype>
#include <charconv>

#include "hostapi/sdl_virtual_key.h"
#include "hostapi/text_compare.h"

namespace tern::ui {

namespace {

// The table is searched by code and by name, so one entry serves both directions.
struct NamedKey {
    uint32_t vk;
    const char* name;
};

// The names the host writes into its key lists, and "Escape" of the binds.
constexpr NamedKey kNamedKeys[] = {
    {kVkBack, "Backspace"},
    {kVkTab, "Tab"},
    {kVkReturn, "Return"},
    {kVkShift, "Shift"},
    {kVkControl, "Ctrl"},
    {kVkMenu, "Alt"},
    {kVkEscape, "Escape"},
    {kVkSpace, "Space"},
    {kVkPrior, "PageUp"},
    {kVkNext, "PageDown"},
    {kVkEnd, "End"},
    {kVkHome, "Home"},
    {kVkLeft, "Left"},
    {kVkUp, "Up"},
    {kVkRight, "Right"},
    {kVkDown, "Down"},
    {kVkInsert, "Insert"},
    {kVkDelete, "Delete"},
    {kVkMultiply, "NumpadMultiply"},
    {kVkAdd, "NumpadPlus"},
    {kVkSubtract, "NumpadMinus"},
    {kVkDecimal, "NumpadDecimal"},
    {kVkDivide, "NumpadDivide"},
    {kVkOemSemicolon, "Semicolon"},
    {kVkOemPlus, "Equals"},
    {kVkOemComma, "Comma"},
    {kVkOemMinus, "Minus"},
    {kVkOemPeriod, "Period"},
    {kVkOemSlash, "Slash"},
    {kVkOemBacktick, "Backtick"},
    {kVkOemLBracket, "LeftBracket"},
    {kVkOemBackslash, "Backslash"},
    {kVkOemRBracket, "RightBracket"},
    {kVkOemQuote, "Quote"},
};

// Atomic, so a thread may ask about a key while another one records events.
std::array<std::atomic<bool>, 256> g_key_down{};

}  // namespace

std::string VirtualKeyName(uint32_t vk) {
    if (vk == kVkNone) return {};
    // Letter and digit codes equal their ASCII characters: 65 is "A", 50 is "2".
    if ((vk >= kVkA && vk <= kVkA + 25) || (vk >= kVk0 && vk <= kVk0 + 9)) return std::string(1, char(vk));
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return "Numpad" + std::to_string(vk - kVkNumpad0);
    // Covers F1 to F12, codes 112 to 123; a higher one such as 135 ends up as "Key135".
    if (vk >= kVkF1 && vk <= kVkF1 + 11) return "F" + std::to_string(vk - kVkF1 + 1);
    // Either side of a modifier has the modifier's name.
    if (vk == kVkLShift || vk == kVkRShift) return "Shift";
    if (vk == kVkLControl || vk == kVkRControl) return "Ctrl";
    if (vk == kVkLMenu || vk == kVkRMenu) return "Alt";
    for (const auto& key : kNamedKeys) {
        if (key.vk == vk) return key.name;
    }
    return "Key" + std::to_string(vk);
}

// A single character is decided at once: "a" gives 65, while ";" gives kVkNone because that key is
// named "Semicolon".
uint32_t VirtualKeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = char(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint32_t(c);
        return kVkNone;
    }
    for (uint32_t vk = kVkNumpad0; vk <= kVkNumpad0 + 9; ++vk) {
        if (hostapi::EqualsIgnoreCase(name, VirtualKeyName(vk))) return vk;
    }
    for (uint32_t vk = kVkF1; vk <= kVkF1 + 11; ++vk) {
        if (hostapi::EqualsIgnoreCase(name, VirtualKeyName(vk))) return vk;
    }
    // Sided modifiers do not survive a round trip: 160 is named "Shift", and "Shift" gives 16.
    for (const auto& key : kNamedKeys) {
        if (hostapi::EqualsIgnoreCase(name, key.name)) return key.vk;
    }
    // "Key%d" names every other code.
    if (name.size() > 3 && hostapi::EqualsIgnoreCase(name.substr(0, 3), "key")) {
        // The digits must fill the rest of the name and lie in 1 to 255: "Key19" gives 19, while
        // "Key0", "Key256" and "Key1x" are unknown.
        uint32_t code = 0;
        auto digits = name.substr(3);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (error == std::errc() && end == digits.data() + digits.size() && code > 0 && code < 256)
            return code;
    }
    return kVkNone;
}

uint32_t VirtualKeyFromScancode(int scancode) { return hostapi::VirtualKeyFromSdlScancode(scancode); }

bool IsVirtualKeyDown(uint32_t vk) { return vk < g_key_down.size() && g_key_down[vk].load(); }

void SetVirtualKeyDown(uint32_t vk, bool down) {
    if (vk == kVkNone || vk >= g_key_down.size()) return;
    g_key_down[vk].store(down);
    // Worked out from both sides, so letting go of left Shift while right Shift is held leaves the
    // generic code down.
    auto generic = [](uint32_t left, uint32_t right, uint32_t both) {
        g_key_down[both].store(g_key_down[left].load() || g_key_down[right].load());
    };
    if (vk == kVkLShift || vk == kVkRShift) generic(kVkLShift, kVkRShift, kVkShift);
    if (vk == kVkLControl || vk == kVkRControl) generic(kVkLControl, kVkRControl, kVkControl);
    if (vk == kVkLMenu || vk == kVkRMenu) generic(kVkLMenu, kVkRMenu, kVkMenu);
}

void ClearVirtualKeyState() {
    for (auto& key : g_key_down) key.store(false);
}

}  // namespace tern::ui
