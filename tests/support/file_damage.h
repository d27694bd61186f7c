#pragma once
// Damage done to a game file as a player's copy may be damaged, for the tables
// that read each family of files damaged; and the log lines that name a file.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace test {

enum class FileDamage { Cut, Changed, Huge, Empty, Folder, LinkLoop, LinkToNothing };

const char* FileDamageName(FileDamage damage);

// What a family's files look like to the damage.
struct DamageSpec {
    size_t changed_at = 8;  // where 16 changed bytes hurt: a header, or a first element
    // A count or size of the file made huge; none for a file that holds no count or size of its own.
    std::function<std::string(const std::string&)> huge;
};

// Every damage that applies to files of this kind.
std::vector<FileDamage> DamagesFor(const DamageSpec& spec);

// Puts `original` damaged at `at` (its folders made): the bytes of a cut,
// changed, huge or emptied file, or a folder or link in the file's place.
void PutDamagedFile(const std::filesystem::path& at, const std::string& original, FileDamage damage,
                    const DamageSpec& spec);

// Bytes changed at `at` (16 of them, each XOR 0x5A, as far as the file goes).
std::string ChangedBytes(std::string bytes, size_t at);
// `with` written over the bytes at `at` (nothing when it does not fit).
std::string Overwrite(std::string bytes, size_t at, const std::string& with);

// The captured lines at info level or above whose text names `file` (its
// path in the game folder, without regard to case); `below_warning` tells
// whether one of them was below warning level.
std::vector<std::string> LinesNaming(const LogCapture& log, const std::string& file, bool* below_warning);

// A name for a parameterised case: letters and digits, the rest '_'.
std::string CaseName(std::string text);

}  // namespace test
