/*
 * Checks the tables and helper functions that turn settings text into choices and key codes into
 * names, mostly with lists of input and expected result. Several helpers feed each other: a
 * scancode becomes a virtual-key code, the code becomes a name, and names are joined into the list
 * kept in the file and split again on loading. The numbers and strings here also fix the file
 * format, so changing one means that existing settings files may read differently.
 */
#include "src/settings_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/config/sdl_keys.h"

namespace {

using kel_settings::kKeybindRows;
using kel_settings::kVideoSettingRows;

// An unknown key is recorded as a failure, and the first row is returned so that the caller still
// has a valid reference. ADD_FAILURE is used because the fatal macros can't return from a function
// that has a result.
const kel_settings::VideoSettingRow& Row(const char* key) {
    for (const auto& row : kVideoSettingRows) {
        if (std::string(row.key) == key) return row;
    }
    ADD_FAILURE() << "no row " << key;
    return kVideoSettingRows[0];
}

TEST(SettingsTables, VideoRowsAndDefaults) {
    const char* keys[] = {"display_mode",     "frame_rate",    "vsync",
                          "resolution_scale", "anti_aliasing", "anisotropic_override",
                          "present_letterbox"};
    const char* defaults[] = {"borderless", "60", "false", "1", "msaa2x", "3", "true"};
    for (int i = 0; i < kel_settings::kVideoSettingCount; ++i) {
        EXPECT_STREQ(kVideoSettingRows[i].key, keys[i]);
        // defaultIndex points into values, so this also catches a value inserted before the
        // default without moving the index.
        EXPECT_STREQ(kVideoSettingRows[i].values[kVideoSettingRows[i].defaultIndex], defaults[i]);
    }
    EXPECT_STREQ(Row("anisotropic_override").valueLabels[2], "4x");
    EXPECT_STREQ(Row("anti_aliasing").valueLabels[3], "2x MSAA");
}

TEST(SettingsTables, ValueMatching) {
    // A listed word matches in any letter case. Other text is read as a whole number and the
    // nearest value wins, the earlier one on a tie; text that is no number gives the default.
    // Words in the table count as 0, so "1" for vsync is equally far from "false" and "true" and
    // selects "false". For resolution_scale, 1073741827 is exactly 2^30 away from 3 and falls back
    // to the default, while 1073741824 is 1073741821 away and still selects 3.
    struct Case {
        const char* key;
        const char* text;
        const char* expected;  // value text selected
    } cases[] = {
        {"frame_rate", "45", "30"},  // equal distance: the earlier value
        {"frame_rate", "120", "60"},
        {"frame_rate", "200", "60"},
        {"frame_rate", "abc", "60"},  // not a number: the default
        {"frame_rate", "UNLIMITED", "unlimited"},
        {"frame_rate", "", "60"},
        {"frame_rate", " 30", "30"},  // leading blanks read like strtol
        {"frame_rate", "30 ", "60"},  // something left over: not a number
        {"frame_rate", "+31", "30"},
        {"display_mode", "BORDERLESS", "borderless"},
        {"display_mode", "5", "windowed"},  // every word reads 0; the first is nearest
        {"display_mode", "Exclusive", "exclusive"},
        {"vsync", "1", "false"},
        {"vsync", "yes", "false"},
        {"vsync", "TRUE", "true"},
        {"anisotropic_override", "8", "5"},
        {"anisotropic_override", "4", "4"},
        {"resolution_scale", "0", "1"},
        {"resolution_scale", "-4", "1"},
        {"resolution_scale", "2", "2"},
        {"resolution_scale", "1073741827", "1"},  // every distance is 2^30 or more: the default
        {"resolution_scale", "1073741824", "3"},  // 3 is just below 2^30 away
        {"resolution_scale", "99999999999", "1"},
        {"present_letterbox", "-7", "false"},
        {"anti_aliasing", "FXAA_extreme", "fxaa_extreme"},
        {"anti_aliasing", "msaa", "msaa2x"},
    };
    for (const Case& c : cases) {
        const auto& row = Row(c.key);
        int index = kel_settings::MatchVideoValue(row, c.text);
        // These two are fatal because the index is used on the row's array right after.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, row.count);
        EXPECT_STREQ(row.values[index], c.expected) << c.key << " = \"" << c.text << "\"";
    }
}

TEST(SettingsTables, KeybindRows) {
    // Fatal, since the checks below read up to index 23.
    ASSERT_EQ(kKeybindRows.size(), 24u);
    EXPECT_STREQ(kKeybindRows[0].flag, "keybind_a");
    EXPECT_STREQ(kKeybindRows[4].defaultKeys, "2,X,Return");
    EXPECT_STREQ(kKeybindRows[23].flag, "keybind_rstick_right");
    EXPECT_STREQ(kKeybindRows[23].label, "Right stick right");
    std::set<std::string> flags;
    for (const auto& row : kKeybindRows) flags.insert(row.flag);
    // A set drops duplicates, so 24 entries mean that no two rows share a key in the file.
    EXPECT_EQ(flags.size(), 24u);
}

TEST(SettingsTables, KeyNames) {
    // Shift only shows in the name of an arrow key: 38 with shift is "Shift+Up", but 57 with shift
    // is plain "9" and 17 stays "Ctrl". The codes for one side, such as 161 and 163, share the
    // name of the general key. A code without a name of its own becomes "Key" and its number, as
    // 47 gives "Key47", and 0 gives an empty name, which a capture refuses.
    struct Case {
        int code;
        bool shift;
        const char* name;
    } cases[] = {
        {0, false, ""},
        {8, false, "Backspace"},
        {9, false, "Tab"},
        {13, false, "Return"},
        {16, false, "Shift"},
        {161, false, "Shift"},
        {17, true, "Ctrl"},
        {163, false, "Ctrl"},
        {18, false, "Alt"},
        {165, false, "Alt"},
        {32, false, "Space"},
        {33, false, "PageUp"},
        {34, false, "PageDown"},
        {35, false, "End"},
        {36, false, "Home"},
        {37, false, "Left"},
        {38, true, "Shift+Up"},
        {37, true, "Shift+Left"},
        {39, true, "Shift+Right"},
        {40, true, "Shift+Down"},
        {40, false, "Down"},
        {45, false, "Insert"},
        {46, false, "Delete"},
        {48, false, "0"},
        {57, true, "9"},
        {65, true, "A"},
        {90, false, "Z"},
        {96, false, "Numpad0"},
        {105, false, "Numpad9"},
        {106, false, "NumpadMultiply"},
        {107, false, "NumpadPlus"},
        {108, false, "Key108"},
        {109, false, "NumpadMinus"},
        {110, false, "NumpadDecimal"},
        {111, false, "NumpadDivide"},
        {112, false, "F1"},
        {123, false, "F12"},
        {124, false, "Key124"},
        {186, false, "Semicolon"},
        {187, false, "Equals"},
        {188, false, "Comma"},
        {189, false, "Minus"},
        {190, false, "Period"},
        {191, false, "Slash"},
        {192, false, "Backtick"},
        {219, false, "LeftBracket"},
        {220, false, "Backslash"},
        {221, false, "RightBracket"},
        {222, false, "Quote"},
        {91, false, "Key91"},
        {255, false, "Key255"},
        {47, false, "Key47"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kel_settings::KeyNameFromVirtualKey(c.code, c.shift), c.name)
            << c.code << " shift " << c.shift;
    }
}

TEST(SettingsTables, KeyListSplitAndJoin) {
    // The last case does not come back as it was: ",Q" splits into an empty primary and Q, and
    // joining leaves out the comma. Loading the joined text then makes Q the primary key.
    struct Case {
        const char* list;
        const char* primary;
        const char* alternate;
        const char* joined;
    } cases[] = {
        {"2,X,Return", "2", "X,Return", "2,X,Return"},
        {"Space,Semicolon", "Space", "Semicolon", "Space,Semicolon"},
        {"L", "L", "", "L"},
        {"", "", "", ""},
        {",Q", "", "Q", "Q"},
    };
    for (const Case& c : cases) {
        kel_settings::KeyPair pair = kel_settings::SplitKeyList(c.list);
        EXPECT_EQ(pair.primary, c.primary) << c.list;
        EXPECT_EQ(pair.alternate, c.alternate) << c.list;
        EXPECT_EQ(kel_settings::JoinKeyList(pair.primary, pair.alternate), c.joined) << c.list;
    }
    // Both halves have a length limit and are cut without an error: of 100 characters 63 remain,
    // and of 200 characters 95.
    kel_settings::KeyPair longPair =
        kel_settings::SplitKeyList(std::string(100, 'a') + "," + std::string(200, 'b'));
    EXPECT_EQ(longPair.primary.size(), 63u);
    EXPECT_EQ(longPair.alternate.size(), 95u);
}

TEST(SettingsTables, LegacyDisplayMode) {
    // The second argument wins when it is true, whatever the first one says. "1", "True" and "ON"
    // count as true in these cases, but "yes" does not, so that call ends up as "windowed".
    EXPECT_STREQ(kel_settings::DisplayModeFromLegacy("1", "0"), "borderless");
    EXPECT_STREQ(kel_settings::DisplayModeFromLegacy("false", "ON"), "exclusive");
    EXPECT_STREQ(kel_settings::DisplayModeFromLegacy("yes", ""), "windowed");
    EXPECT_STREQ(kel_settings::DisplayModeFromLegacy("True", "no"), "borderless");
}

TEST(SdlKeys, ScancodesBecomeVirtualKeys) {
    // Left and right modifiers give the general code, as LSHIFT gives 16 and RCTRL gives 17. KP_8
    // keeps its own code, 104, apart from the digit row, where 0 is 48. An unknown scancode gives
    // 0, the code that has no name.
    struct Case {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_A, 65},           {SDL_SCANCODE_Z, 90},      {SDL_SCANCODE_0, 48},
        {SDL_SCANCODE_1, 49},           {SDL_SCANCODE_SPACE, 32},  {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_LSHIFT, 16},      {SDL_SCANCODE_RCTRL, 17},  {SDL_SCANCODE_LALT, 18},
        {SDL_SCANCODE_LGUI, 91},        {SDL_SCANCODE_F4, 115},    {SDL_SCANCODE_F11, 122},
        {SDL_SCANCODE_UP, 38},          {SDL_SCANCODE_KP_8, 104},  {SDL_SCANCODE_SEMICOLON, 186},
        {SDL_SCANCODE_APOSTROPHE, 222}, {SDL_SCANCODE_GRAVE, 192}, {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(config::VirtualKeyFromScancode(c.scancode), c.code) << c.scancode;
}

}  // namespace
