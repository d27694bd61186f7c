/*
 * Replaces a file with a damaged version of itself and finds the log lines that name it
 * afterwards. The damages that fit a family are listed from its spec, and the same spec then tells
 * the writer where to change bytes or how to enlarge a count. Byte damages share one write at the
 * end, while folders and links return before it.
 */
#include "tests/support/file_damage.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace test {

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string text) {
    // Taken as unsigned char because tolower is undefined for negative values, which plain char
    // can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
}  // namespace

const char* FileDamageName(FileDamage damage) {
    switch (damage) {
        case FileDamage::Cut:
            return "cut to half";
        case FileDamage::Changed:
            return "16 bytes changed";
        case FileDamage::Huge:
            return "a count or size huge";
        case FileDamage::Empty:
            return "emptied";
        case FileDamage::Folder:
            return "a folder";
        case FileDamage::LinkLoop:
            return "a link loop";
        case FileDamage::LinkToNothing:
            return "a link to nothing";
    }
    return "?";
}

std::vector<FileDamage> DamagesFor(const DamageSpec& spec) {
    std::vector<FileDamage> damages;
    for (FileDamage d : {FileDamage::Cut, FileDamage::Changed, FileDamage::Huge, FileDamage::Empty,
                         FileDamage::Folder, FileDamage::LinkLoop, FileDamage::LinkToNothing}) {
        // Huge needs the spec's function; calling an empty one in PutDamagedFile would throw.
        if (d != FileDamage::Huge || spec.huge) damages.push_back(d);
    }
    return damages;
}

std::string ChangedBytes(std::string bytes, size_t at) {
    // XOR with a non-zero value changes every byte it touches, whatever it held.
    for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    return bytes;
}

std::string Overwrite(std::string bytes, size_t at, const std::string& with) {
    if (at + with.size() <= bytes.size()) bytes.replace(at, with.size(), with);
    return bytes;
}

void PutDamagedFile(const fs::path& at, const std::string& original, FileDamage damage,
                    const DamageSpec& spec) {
    fs::create_directories(at.parent_path());
    // Clears a folder or link left by an earlier damage; writing through a leftover link would
    // fail or create its target instead.
    fs::remove_all(at);
    std::string bytes;
    switch (damage) {
        case FileDamage::Cut:
            bytes = original.substr(0, original.size() / 2);
            break;
        // With the default offset 8, a 10-byte file is changed from byte 5 to its end.
        case FileDamage::Changed:
            // A short file is changed inside it all the same.
            bytes = ChangedBytes(original, std::min(spec.changed_at, original.size() / 2));
            break;
        case FileDamage::Huge:
            bytes = spec.huge(original);
            break;
        case FileDamage::Empty:
            break;
        case FileDamage::Folder:
            fs::create_directories(at / "inside");
            return;
        case FileDamage::LinkLoop:
            // The relative target is the link's own name, so resolving it leads back to itself
            // without end.
            fs::create_symlink(at.filename(), at);
            return;
        case FileDamage::LinkToNothing:
            fs::create_symlink("nothing_here.bin", at);
            return;
    }
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller reads the file.
    std::ofstream(at, std::ios::binary) << bytes;
}

std::vector<std::string> LinesNaming(const LogCapture& log, const std::string& file, bool* below_warning) {
    std::vector<std::string> naming;
    if (below_warning) *below_warning = false;
    const std::string wanted = Lower(file);
    for (const CapturedLine& line : log.lines()) {
        if (line.level < spdlog::level::info || Lower(line.text).find(wanted) == std::string::npos) continue;
        naming.push_back(line.text);
        // Once set it stays set, even when later lines are warnings.
        if (below_warning && line.level < spdlog::level::warn) *below_warning = true;
    }
    return naming;
}

std::string CaseName(std::string text) {
    for (char& c : text) {
        // Different texts can end up with the same name, as "a b" and "a-b" both give "a_b".
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return text;
}

}  // namespace test
