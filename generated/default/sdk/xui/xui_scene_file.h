#pragma once
// Readers of the UI framework's own text files: scene files, skins and string
// tables (the format is described in scene_file_format.md beside this file).
// They take the file's bytes and give back a description or the first error
// with its line; they never create anything, so a broken file leaves no trace.
// Everything in a file is data: no text is ever used as a format.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace title::xui {

// Bounds of what a file may hold; anything past them is an error.
constexpr size_t kMaxFileBytes = 256 * 1024;
constexpr size_t kMaxLines = 4096;
constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxNameBytes = 64;   // class names, identifiers, keys, frame names
constexpr size_t kMaxTextChars = 512;  // one quoted text, in UTF-16 units
constexpr size_t kMaxDepth = 16;       // nesting levels below the root
constexpr size_t kMaxElements = 1024;  // element lines of one scene file
constexpr size_t kMaxListItems = 256;
constexpr size_t kMaxNamedFrames = 64;
constexpr int32_t kMaxTextSource = 15;  // text kinds a presenter may ask its control for
constexpr size_t kMaxStrings = 4096;    // entries of one string table

struct FileError {
    size_t line = 0;  // 1-based; 0 for the file as a whole
    std::string message;
};

struct SceneNodeDesc {
    std::string class_name;
    std::string identifier;
    // Keys in file order, values as written (quotes and escapes still in).
    std::vector<std::pair<std::string, std::string>> keys;
    int parent = -1;  // index into the node list, -1 for the root
    size_t line = 0;
};

struct SceneFileDesc {
    std::vector<SceneNodeDesc> nodes;  // file order: a parent before its children
};

// One scene file: exactly one root line at indentation 0. On failure `error`
// says why and where, and the result is empty.
SceneFileDesc ParseSceneFile(std::string_view bytes, FileError& error);

// A skin: lines `<class> <identifier> key=value ...` at indentation 0, no
// nesting; each gives default keys for elements of that class.
SceneFileDesc ParseSkinFile(std::string_view bytes, FileError& error);

// A string table: `key = "text"` lines. Texts come back as UTF-16.
std::vector<std::pair<std::string, std::u16string>> ParseStringTable(std::string_view bytes,
                                                                     FileError& error);

// Decodes UTF-8; false for malformed input (overlongs, surrogates, past U+10FFFF).
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view in);

// A value as written: a quoted text loses its quotes and has its escapes
// (\" \\ \n) resolved; anything else is taken as it stands.
bool Unquote(std::string_view raw, std::string& out);

// Parsers of single key values used when building elements; false when malformed.
bool ParseColor(std::string_view text, uint32_t& argb);
bool ParseIntList(std::string_view text, std::vector<int32_t>& values, size_t min_count, size_t max_count);
bool ParseBool(std::string_view text, bool& value);
// "a","b",... (quoted texts separated by commas) — the list items key.
bool ParseQuotedList(std::string_view text, std::vector<std::string>& items, size_t max_count);
// name:index,name:index — the named frames key.
bool ParseNamedFrames(std::string_view text, std::vector<std::pair<std::string, int32_t>>& frames);

}  // namespace title::xui
