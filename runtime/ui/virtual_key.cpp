#include "runtime/ui/virtual_key.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <atomic>
#include <cctype>
#include <charconv>

namespace tern::ui {

namespace {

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

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::array<std::atomic<bool>, 256> g_key_down{};

}  // namespace

std::string VirtualKeyName(uint32_t vk) {
    if (vk == kVkNone) return {};
    if ((vk >= kVkA && vk <= kVkA + 25) || (vk >= kVk0 && vk <= kVk0 + 9)) return std::string(1, char(vk));
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return "Numpad" + std::to_string(vk - kVkNumpad0);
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

uint32_t VirtualKeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = char(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint32_t(c);
        return kVkNone;
    }
    for (uint32_t vk = kVkNumpad0; vk <= kVkNumpad0 + 9; ++vk) {
        if (EqualsIgnoreCase(name, VirtualKeyName(vk))) return vk;
    }
    for (uint32_t vk = kVkF1; vk <= kVkF1 + 11; ++vk) {
        if (EqualsIgnoreCase(name, VirtualKeyName(vk))) return vk;
    }
    for (const auto& key : kNamedKeys) {
        if (EqualsIgnoreCase(name, key.name)) return key.vk;
    }
    // "Key%d" names every other code.
    if (name.size() > 3 && EqualsIgnoreCase(name.substr(0, 3), "key")) {
        uint32_t code = 0;
        auto digits = name.substr(3);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (error == std::errc() && end == digits.data() + digits.size() && code > 0 && code < 256)
            return code;
    }
    return kVkNone;
}

uint32_t VirtualKeyFromScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return kVkA + uint32_t(scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + uint32_t(scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return kVkF1 + uint32_t(scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return kVkF1 + 12 + uint32_t(scancode - SDL_SCANCODE_F13);
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return kVkNumpad0 + 1 + uint32_t(scancode - SDL_SCANCODE_KP_1);
    }
    switch (scancode) {
        case SDL_SCANCODE_0:
            return kVk0;
        case SDL_SCANCODE_KP_0:
            return kVkNumpad0;
        case SDL_SCANCODE_RETURN:
            return kVkReturn;
        case SDL_SCANCODE_KP_ENTER:
            return kVkReturn;
        case SDL_SCANCODE_ESCAPE:
            return kVkEscape;
        case SDL_SCANCODE_BACKSPACE:
            return kVkBack;
        case SDL_SCANCODE_TAB:
            return kVkTab;
        case SDL_SCANCODE_SPACE:
            return kVkSpace;
        case SDL_SCANCODE_MINUS:
            return kVkOemMinus;
        case SDL_SCANCODE_EQUALS:
            return kVkOemPlus;
        case SDL_SCANCODE_LEFTBRACKET:
            return kVkOemLBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return kVkOemRBracket;
        case SDL_SCANCODE_BACKSLASH:
            return kVkOemBackslash;
        case SDL_SCANCODE_SEMICOLON:
            return kVkOemSemicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return kVkOemQuote;
        case SDL_SCANCODE_GRAVE:
            return kVkOemBacktick;
        case SDL_SCANCODE_COMMA:
            return kVkOemComma;
        case SDL_SCANCODE_PERIOD:
            return kVkOemPeriod;
        case SDL_SCANCODE_SLASH:
            return kVkOemSlash;
        case SDL_SCANCODE_CAPSLOCK:
            return kVkCapital;
        case SDL_SCANCODE_PAUSE:
            return kVkPause;
        case SDL_SCANCODE_INSERT:
            return kVkInsert;
        case SDL_SCANCODE_HOME:
            return kVkHome;
        case SDL_SCANCODE_PAGEUP:
            return kVkPrior;
        case SDL_SCANCODE_DELETE:
            return kVkDelete;
        case SDL_SCANCODE_END:
            return kVkEnd;
        case SDL_SCANCODE_PAGEDOWN:
            return kVkNext;
        case SDL_SCANCODE_RIGHT:
            return kVkRight;
        case SDL_SCANCODE_LEFT:
            return kVkLeft;
        case SDL_SCANCODE_DOWN:
            return kVkDown;
        case SDL_SCANCODE_UP:
            return kVkUp;
        case SDL_SCANCODE_KP_DIVIDE:
            return kVkDivide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return kVkMultiply;
        case SDL_SCANCODE_KP_MINUS:
            return kVkSubtract;
        case SDL_SCANCODE_KP_PLUS:
            return kVkAdd;
        case SDL_SCANCODE_KP_PERIOD:
            return kVkDecimal;
        case SDL_SCANCODE_LCTRL:
            return kVkLControl;
        case SDL_SCANCODE_LSHIFT:
            return kVkLShift;
        case SDL_SCANCODE_LALT:
            return kVkLMenu;
        case SDL_SCANCODE_LGUI:
            return kVkLWin;
        case SDL_SCANCODE_RCTRL:
            return kVkRControl;
        case SDL_SCANCODE_RSHIFT:
            return kVkRShift;
        case SDL_SCANCODE_RALT:
            return kVkRMenu;
        case SDL_SCANCODE_RGUI:
            return kVkRWin;
        default:
            return kVkNone;
    }
}

bool IsVirtualKeyDown(uint32_t vk) { return vk < g_key_down.size() && g_key_down[vk].load(); }

void SetVirtualKeyDown(uint32_t vk, bool down) {
    if (vk == kVkNone || vk >= g_key_down.size()) return;
    g_key_down[vk].store(down);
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
