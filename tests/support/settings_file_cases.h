#pragma once
// One table of settings.ini files read by both the game and the settings editor, with the value of
// "vsync" each must take, so that the two readers cannot drift apart. They differ only where their own
// reads do: the game takes the section whole (32,768 bytes at most), the editor key by key.

#include <string>
#include <string_view>
#include <vector>

namespace test {

struct SettingsFileCase {
    const char* name;
    std::string content;
    const char* game_vsync;    // the game's flag "vsync" afterwards
    const char* editor_vsync;  // the text of the value the editor shows
};

// The bytes of an ASCII text as UTF-16 with its byte-order mark, as a Windows editor saves "Unicode".
inline std::string AsUtf16(std::string_view text, bool little_endian) {
    std::string out = little_endian ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (char c : text) {
        out += little_endian ? c : '\0';
        out += little_endian ? '\0' : c;
    }
    return out;
}

inline std::vector<SettingsFileCase> SettingsFileCases() {
    return {
        {"plain", "[display]\nvsync=true\n", "true", "true"},
        {"the_later_of_two_lines_wins", "[display]\nvsync=true\nvsync=false\nvsync=true\n", "true", "true"},
        {"utf16le_with_mark", AsUtf16("[display]\r\nvsync=true\r\n", true), "true", "true"},
        {"utf16be_with_mark", AsUtf16("[display]\r\nvsync=true\r\n", false), "true", "true"},
        // A comment after a value is part of it, and no allowed value: the default, unreported.
        {"value_then_comment", "[display]\nvsync=true ; mine\n", "false", "false"},
        // The game's section read stops at 32,768 bytes and drops the entry cut there; the editor reads
        // each key wherever it is.
        {"after_a_line_over_32_kib", "[display]\nzz=" + std::string(40000, 'a') + "\nvsync=true\n", "false",
         "true"},
    };
}

}  // namespace test
