/*
 * Parses the UTF-8 text formats for scenes, skins and string tables, and the typed values inside
 * them. Scenes and skins share one element parser, which yields a flat list of nodes linked by
 * parent index; string tables use the same line splitter. Element values are checked for correct
 * quoting but stored raw, so whoever consumes a node decodes them with the value parsers further
 * down. A file parser stops at the first error, returns an empty result and reports a line number
 * counted from 1, or 0 when the error concerns the whole file.
 */
#include "generated/default/sdk/xui/xui_scene_file.h"

#include <cstdlib>

namespace title::xui {

namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// The allowed characters leave out space, quote, '=', ',' and ':', which the formats use as
// separators. That is why a key can end at the first '=' and a frame name at the first ':'.
bool IsName(std::string_view s) {
    if (s.empty() || s.size() > kMaxNameBytes) return false;
    for (char c : s) {
        if (!IsNameChar(c)) return false;
    }
    return true;
}

// Splits the text into lines, checking the bounds every reader shares.
bool SplitLines(std::string_view bytes, std::vector<std::string_view>& lines, FileError& error) {
    if (bytes.size() > kMaxFileBytes) {
        error = {0, "file is larger than " + std::to_string(kMaxFileBytes) + " bytes"};
        return false;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // The last line may lack a newline. A newline at the very end adds no empty line: "a\n" is
        // one line, while "a\n\nb" is three.
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Removed before the length check, so files with CRLF line ends get the same limit and the
        // same tokens as files with LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // The line is already in the list, so the list's size is its number counted from 1; the
        // errors below rely on this.
        if (lines.size() > kMaxLines) {
            error = {lines.size(), "more than " + std::to_string(kMaxLines) + " lines"};
            return false;
        }
        if (line.size() > kMaxLineBytes) {
            error = {lines.size(), "line longer than " + std::to_string(kMaxLineBytes) + " bytes"};
            return false;
        }
        // Decoded only to validate the line; the result is dropped.
        std::u16string ignored;
        if (!Utf8ToUtf16(line, ignored)) {
            error = {lines.size(), "not valid UTF-8"};
            return false;
        }
        // NUL is valid UTF-8, so the check above lets it through and it needs a test of its own.
        for (char c : line) {
            if (c == '\0') {
                error = {lines.size(), "NUL byte in line"};
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// '#' starts a comment only as the first character after the spaces. Later in a line it is
// content, as in a colour value.
bool IsBlankOrComment(std::string_view line) {
    size_t i = line.find_first_not_of(' ');
    return i == std::string_view::npos || line[i] == '#';
}

constexpr const char* kTabMessage = "tab character (indent and separate with spaces)";

// Splits a line's content into tokens at spaces outside quotes. A quote that
// is not closed by the end of the line is an error.
bool Tokenize(std::string_view text, std::vector<std::string_view>& tokens, std::string& message) {
    // Tokens keep their quotes and escapes: Text title text="a b" gives three tokens, the last one
    // being text="a b". A tab is refused only outside quotes.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t start = i;
        bool quoted = false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (quoted) {
                if (c == '\\') {
                    // A backslash at the end of the line leaves the quote open, so this ends in
                    // the error below.
                    if (i + 1 >= text.size()) break;
                    // Skips the escaped character, so \" does not close the quote. Whether the
                    // escape is a known one is left to Unquote.
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ' ') {
                break;
            } else if (c == '\t') {
                message = kTabMessage;
                return false;
            }
        }
        if (quoted) {
            message = "quote not closed";
            return false;
        }
        tokens.push_back(text.substr(start, i - start));
    }
    return true;
}

// `<class> <identifier> key=value ...` after the indentation.
bool ParseElementLine(std::string_view content, SceneNodeDesc& node, std::string& message) {
    std::vector<std::string_view> tokens;
    if (!Tokenize(content, tokens, message)) return false;
    if (tokens.size() < 2) {
        message = "expected a class name and an identifier";
        return false;
    }
    if (!IsName(tokens[0])) {
        message = "bad class name";
        return false;
    }
    if (!IsName(tokens[1])) {
        message = "bad identifier";
        return false;
    }
    node.class_name = std::string(tokens[0]);
    node.identifier = std::string(tokens[1]);
    for (size_t t = 2; t < tokens.size(); ++t) {
        // Splits at the first '=', so the value may contain more of them. An empty value is
        // accepted.
        size_t eq = tokens[t].find('=');
        if (eq == std::string_view::npos) {
            message = "expected key=value";
            return false;
        }
        std::string_view key = tokens[t].substr(0, eq);
        std::string_view raw = tokens[t].substr(eq + 1);
        if (!IsName(key)) {
            message = "bad key name";
            return false;
        }
        if (raw.find('"') != std::string_view::npos) {
            // A quoted text, or a list of them; a quote anywhere else is a mistake.
            std::string text;
            std::vector<std::string> items;
            // The first character is tested separately because Unquote accepts bare text as it
            // stands and would let ab"c pass. A single text is tried first; "a","b" fails there,
            // since its first closing quote is not the last character, and then passes as a list.
            if (raw.front() != '"' || (!Unquote(raw, text) && !ParseQuotedList(raw, items, kMaxListItems))) {
                message = "bad quoted value (escape, length or text after the quote)";
                return false;
            }
        }
        // Stores the raw value, quotes included. A repeated key is kept as a further entry, in
        // line order.
        node.keys.emplace_back(std::string(key), std::string(raw));
    }
    return true;
}

// With nested set, the lines form one tree with a single root. Without it, each element stands at
// depth 0 with parent -1, and a file without elements is valid.
SceneFileDesc ParseElements(std::string_view bytes, FileError& error, bool nested) {
    SceneFileDesc desc;
    std::vector<std::string_view> lines;
    if (!SplitLines(bytes, lines, error)) return {};
    std::vector<int> open;  // open[d]: the node at depth d that later lines may nest under
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (IsBlankOrComment(line)) continue;
        size_t indent = line.find_first_not_of(' ');
        auto fail = [&](std::string message) {
            error = {n + 1, std::move(message)};
            return SceneFileDesc{};
        };
        // A tab in the indentation would otherwise read as a shallower line.
        if (line[indent] == '\t') return fail(kTabMessage);
        if (indent % 2 != 0) return fail("indentation is not a multiple of two spaces");
        size_t depth = indent / 2;
        if (!nested && depth != 0) return fail("skin lines are not nested");
        if (depth > kMaxDepth) return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // Once the root is read, open is never empty again: later lines have depth 1 or more, so
        // the resize below keeps the root's entry.
        if (depth == 0 && !open.empty() && nested) return fail("a second root element");
        // With nodes open at depths 0 and 1, depth 2 is allowed and depth 3 is not. For the first
        // element open is empty, so it must stand at depth 0. This check also keeps the parent
        // lookup below in range.
        if (depth > open.size()) return fail("indented more than one level below its parent");
        if (desc.nodes.size() >= kMaxElements)
            return fail("more than " + std::to_string(kMaxElements) + " elements");
        SceneNodeDesc node;
        node.line = n + 1;
        std::string message;
        if (!ParseElementLine(line.substr(indent), node, message)) return fail(message);
        // Closes the nodes at this depth and deeper. If nodes 0, 1 and 2 are open at depths 0, 1
        // and 2, a new line at depth 1 cuts the list to node 0, which becomes its parent; the new
        // node 3 then leaves 0 and 3 open. Parents thus come before their children in the list.
        open.resize(depth);
        node.parent = depth == 0 ? -1 : open[depth - 1];
        desc.nodes.push_back(std::move(node));
        if (nested) open.push_back(int(desc.nodes.size() - 1));
    }
    if (nested && desc.nodes.empty()) {
        error = {0, "no root element"};
        return {};
    }
    return desc;
}

// The lead byte carries the length mark and the top bits, and each following byte carries six
// more: U+20AC becomes E2 82 AC. Surrogates must be replaced before the call, since they are not
// checked here.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Strict decoding: stray continuation bytes, cut sequences, overlong forms, surrogates and values
// above U+10FFFF all give false. Any earlier content of the output is discarded.
bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        auto byte = [&](size_t k) { return uint8_t(in[k]); };
        uint8_t b = byte(i);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        // Must come before the loop, which reads the continuation bytes without checking the end.
        if (i + len > in.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest code point that needs each length, indexed by that length. C0 80 decodes to
        // 0, which is below 0x80 for two bytes, so this overlong form is refused.
        static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose top ten
            // bits give D83D and low ten bits DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += len;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        // Joins a high surrogate with the low one after it and consumes both. A surrogate without
        // its partner becomes U+FFFD, so the output stays valid UTF-8.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Text that does not start with a quote is returned unchanged, without the length check. Quoted
// text may use only the escapes \n, \" and \\, and any other fails.
bool Unquote(std::string_view raw, std::string& out) {
    out.clear();
    if (raw.empty() || raw.front() != '"') {
        out = std::string(raw);
        return true;
    }
    size_t i = 1;
    for (; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"') break;
        if (c == '\\') {
            if (++i >= raw.size()) return false;
            char e = raw[i];
            if (e == 'n') {
                out += '\n';
            } else if (e == '"' || e == '\\') {
                out += e;
            } else {
                return false;
            }
        } else {
            out += c;
        }
    }
    // The loop must have stopped on the last character. For "ab"c it stops at index 3 while the
    // last index is 4; for an unclosed text it runs on to the size.
    if (i != raw.size() - 1) return false;  // unclosed, or something after the closing quote
    std::u16string wide;
    // The limit counts UTF-16 units, so a character outside the basic plane counts as two.
    return Utf8ToUtf16(out, wide) && wide.size() <= kMaxTextChars;
}

SceneFileDesc ParseSceneFile(std::string_view bytes, FileError& error) {
    return ParseElements(bytes, error, true);
}

SceneFileDesc ParseSkinFile(std::string_view bytes, FileError& error) {
    return ParseElements(bytes, error, false);
}

// Entries keep file order, and a repeated key is added again rather than replaced or refused.
// Unlike element lines, spaces around the '=' are allowed here.
std::vector<std::pair<std::string, std::u16string>> ParseStringTable(std::string_view bytes,
                                                                     FileError& error) {
    std::vector<std::pair<std::string, std::u16string>> table;
    std::vector<std::string_view> lines;
    if (!SplitLines(bytes, lines, error)) return {};
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (IsBlankOrComment(line)) continue;
        auto fail = [&](const char* message) {
            error = {n + 1, message};
            return std::vector<std::pair<std::string, std::u16string>>{};
        };
        size_t start = line.find_first_not_of(' ');
        size_t eq = line.find('=', start);
        if (eq == std::string_view::npos) return fail("expected key = \"text\"");
        std::string_view key = line.substr(start, eq - start);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        if (!IsName(key)) return fail("bad key name");
        std::string_view rest = line.substr(eq + 1);
        size_t q = rest.find_first_not_of(' ');
        // The opening quote is required here because Unquote would accept bare text. Trailing
        // spaces are then trimmed, since Unquote wants the closing quote to be the last character.
        if (q == std::string_view::npos || rest[q] != '"') return fail("expected a quoted text");
        rest = rest.substr(q);
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        std::string text;
        if (!Unquote(rest, text)) return fail("bad quoted text (quote not closed, bad escape or too long)");
        if (table.size() >= kMaxStrings) return fail("too many strings");
        std::u16string wide;
        Utf8ToUtf16(text, wide);
        table.emplace_back(std::string(key), std::move(wide));
    }
    return table;
}

// Takes exactly '#' and eight hex digits in either case, alpha first: #80FF0000 gives 0x80FF0000.
// On failure argb keeps its old value.
bool ParseColor(std::string_view text, uint32_t& argb) {
    if (text.size() != 9 || text[0] != '#') return false;
    uint32_t value = 0;
    for (char c : text.substr(1)) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = (value << 4) | uint32_t(digit);
    }
    argb = value;
    return true;
}

// Accepts decimal numbers separated by single commas, without spaces or a plus sign. An empty part
// fails, so "1,,2", "1," and an empty text are refused whatever the minimum count.
bool ParseIntList(std::string_view text, std::vector<int32_t>& values, size_t min_count, size_t max_count) {
    values.clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        // Eleven characters are just enough for -2147483648. The cap also keeps the 64-bit sum
        // below from overflowing before the range check.
        if (part.empty() || part.size() > 11) return false;
        size_t k = part[0] == '-' ? 1 : 0;
        if (k == part.size()) return false;
        int64_t v = 0;
        for (; k < part.size(); ++k) {
            if (part[k] < '0' || part[k] > '9') return false;
            v = v * 10 + (part[k] - '0');
        }
        if (part[0] == '-') v = -v;
        if (v < INT32_MIN || v > INT32_MAX) return false;
        values.push_back(int32_t(v));
        // Checked after each number, so an overlong list is given up early.
        if (values.size() > max_count) return false;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return values.size() >= min_count;
}

// Only these four spellings count, in lower case; for anything else value is left as it was.
bool ParseBool(std::string_view text, bool& value) {
    if (text == "1" || text == "true") {
        value = true;
        return true;
    }
    if (text == "0" || text == "false") {
        value = false;
        return true;
    }
    return false;
}

// Finds the closing quote of each item and hands exactly that piece to Unquote, so commas inside
// quotes do not split: "a,b","c" gives two items. Spaces around the separating commas are refused.
bool ParseQuotedList(std::string_view text, std::vector<std::string>& items, size_t max_count) {
    items.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') return false;
        size_t j = i + 1;
        for (; j < text.size(); ++j) {
            if (text[j] == '\\') {
                // Steps over the escaped character, so \" does not end the item. A backslash at
                // the very end pushes the index past the text, and the check below refuses it.
                ++j;
            } else if (text[j] == '"') {
                break;
            }
        }
        if (j >= text.size()) return false;
        std::string item;
        if (!Unquote(text.substr(i, j - i + 1), item)) return false;
        items.push_back(std::move(item));
        if (items.size() > max_count) return false;
        i = j + 1;
        if (i < text.size()) {
            if (text[i] != ',') return false;
            ++i;
            // A comma must be followed by another item, so a trailing one is refused.
            if (i >= text.size()) return false;
        }
    }
    // An empty text never enters the loop and fails here.
    return !items.empty();
}

// Reads name:frame pairs separated by commas: open:0,close:30 gives two entries in that order.
// Names are not checked for duplicates.
bool ParseNamedFrames(std::string_view text, std::vector<std::pair<std::string, int32_t>>& frames) {
    frames.clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        size_t colon = part.find(':');
        if (colon == std::string_view::npos) return false;
        std::string_view name = part.substr(0, colon);
        std::vector<int32_t> index;
        // The integer parser is asked for exactly one number. It also refuses a second colon,
        // because everything after the first one is passed to it. Negative frames are refused
        // separately, as that parser allows a minus sign.
        if (!IsName(name) || !ParseIntList(part.substr(colon + 1), index, 1, 1) || index[0] < 0) return false;
        frames.emplace_back(std::string(name), index[0]);
        if (frames.size() > kMaxNamedFrames) return false;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return true;
}

}  // namespace title::xui
