// Key names and the bind dispatcher.

#include "runtime/ui/binds.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/ui/virtual_key.h"

namespace {

using tern::ui::KeyEvent;

// Checks the mapping between key names and virtual key codes, then the dispatcher that runs a
// bind's action when its key arrives. Binds live in one registry outside the tests, so each test
// removes the ids it registers. RegisterBind looks the name up once, and ProcessKeyEvent then
// matches on the code alone, which is why the events below carry numbers.
TEST(VirtualKeyNames, FrameworkAndKeyboardMappingNames) {
    struct Case {
        const char* name;
        uint32_t vk;
    };
    const Case cases[] = {{"F1", 112},          {"F3", 114},      {"F4", 115},     {"F7", 118},
                          {"Backtick", 192},    {"Escape", 27},   {"Space", 32},   {"Semicolon", 186},
                          {"Quote", 222},       {"Backspace", 8}, {"Return", 13},  {"Tab", 9},
                          {"Up", 38},           {"Numpad8", 104}, {"A", 65},       {"2", 50},
                          {"Shift", 16},        {"F12", 123},     {"Key124", 124}, {"NumpadPlus", 107},
                          {"LeftBracket", 219}, {"Key19", 19}};
    // Each pair is checked both ways, so the table holds only the spelling that VirtualKeyName
    // gives back.
    for (const auto& c : cases) {
        EXPECT_EQ(tern::ui::VirtualKeyFromName(c.name), c.vk) << c.name;
        EXPECT_EQ(tern::ui::VirtualKeyName(c.vk), c.name) << c.vk;
    }
    EXPECT_EQ(tern::ui::VirtualKeyFromName("backtick"), 192u);
    // Several codes may share a name: 161 reads as Shift, yet Shift looks up as 16.
    EXPECT_EQ(tern::ui::VirtualKeyName(161), "Shift");
    EXPECT_EQ(tern::ui::VirtualKeyName(0), "");
    // F12 is 123, so the next key is 124 and goes by Key124.
    EXPECT_EQ(tern::ui::VirtualKeyFromName("F13"), 0u) << "F13 and above are Key124...";
    EXPECT_EQ(tern::ui::VirtualKeyFromName("Key256"), 0u);
    // 0 is the answer for an unknown name, so it cannot also be a key.
    EXPECT_EQ(tern::ui::VirtualKeyFromName("Key0"), 0u);
    EXPECT_EQ(tern::ui::VirtualKeyFromName("Key12x"), 0u);
    EXPECT_EQ(tern::ui::VirtualKeyFromName("!"), 0u);
    EXPECT_EQ(tern::ui::VirtualKeyFromName(""), 0u);
    // Only one digit may follow: Numpad8 is 104, or 96 + 8, and 96 + 10 would land on 106, a
    // different key.
    EXPECT_EQ(tern::ui::VirtualKeyFromName("Numpad10"), 0u);
}

TEST(Binds, AKeyPressRunsItsBindsOnceAndNotOnAutoRepeat) {
    int console = 0, settings = 0;
    ASSERT_TRUE(
        tern::ui::RegisterBind("bind_console", "Backtick", "Toggle console overlay", [&] { ++console; }));
    ASSERT_TRUE(
        tern::ui::RegisterBind("bind_settings", "F4", "Toggle settings overlay", [&] { ++settings; }));

    KeyEvent press(nullptr, 192, false, false, false, false);
    EXPECT_TRUE(tern::ui::ProcessKeyEvent(press));
    EXPECT_TRUE(press.handled);
    // The third argument marks an auto-repeat; the event stays unhandled although its key has a
    // bind.
    KeyEvent repeat(nullptr, 192, true, false, false, false);
    EXPECT_FALSE(tern::ui::ProcessKeyEvent(repeat));
    EXPECT_FALSE(repeat.handled);
    KeyEvent other(nullptr, 116, false, false, false, false);
    EXPECT_FALSE(tern::ui::ProcessKeyEvent(other));
    EXPECT_EQ(console, 1);
    EXPECT_EQ(settings, 0);

    // Registering an id again replaces its key.
    ASSERT_TRUE(tern::ui::RegisterBind("bind_settings", "F7", "moved", [&] { ++settings; }));
    // 115 is F4, the key given up, and 118 is F7, the new one.
    KeyEvent f4(nullptr, 115, false, false, false, false), f7(nullptr, 118, false, false, false, false);
    EXPECT_FALSE(tern::ui::ProcessKeyEvent(f4));
    EXPECT_TRUE(tern::ui::ProcessKeyEvent(f7));
    EXPECT_EQ(settings, 1);

    // The actions hold references to this test's locals, so the binds must be gone before it
    // returns.
    tern::ui::UnregisterBind("bind_console");
    tern::ui::UnregisterBind("bind_settings");
    KeyEvent again(nullptr, 192, false, false, false, false);
    EXPECT_FALSE(tern::ui::ProcessKeyEvent(again));
    EXPECT_EQ(console, 1);
}

TEST(Binds, AnActionMayRemoveItsOwnBind) {
    int runs = 0;
    // The bind disappears while its own action is running, so the dispatcher must not depend on
    // the registry entry after the call.
    ASSERT_TRUE(tern::ui::RegisterBind("bind_once", "F9", "once", [&] {
        ++runs;
        tern::ui::UnregisterBind("bind_once");
    }));
    KeyEvent first(nullptr, 120, false, false, false, false),
        second(nullptr, 120, false, false, false, false);
    tern::ui::ProcessKeyEvent(first);
    tern::ui::ProcessKeyEvent(second);
    EXPECT_EQ(runs, 1);
}

TEST(Binds, AnUnknownKeyNameRegistersNothing) {
    EXPECT_FALSE(tern::ui::RegisterBind("bind_bad", "NoSuchKey", "bad", [] {}));
    for (const auto& bind : tern::ui::GetRegisteredBinds()) EXPECT_NE(bind.id, "bind_bad");
}

}  // namespace
