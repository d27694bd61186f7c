#pragma once
// Private-profile (INI) files: the single-byte read and write calls the game, the in-game overlay and
// the settings editor use on settings.ini.
//
// Section and key names match without regard to case (ASCII). Lines whose first non-blank character is
// ';' or '#' are comments: reads skip them and writes keep them, as they keep every line they do not
// edit. Every read opens the file afresh; a missing or unreadable file reads as empty.
//
// A write replaces the whole file atomically (temporary file in the same folder, flushed to disk, then
// renamed over the old one) under an advisory lock on the folder, so two programs writing the same file
// never lose each other's keys and a crash leaves either the old or the new file.
//
// A file that starts with a UTF-16 byte-order mark (what a Windows editor saves as "Unicode") is read as
// UTF-16 and written back so, mark and byte order kept; one that would not survive that unchanged (an
// odd length, a lone surrogate) is read but never written.

#include <cstdint>
#include <string>
#include <vector>

namespace hostapi {

// Copies every entry of the section as "key=value" text followed by a NUL, in file order (duplicates
// kept), then one more NUL. Returns the number of characters copied, not counting the final NUL. When
// the entries do not fit, the text is cut so that it still ends with two NULs and the result is
// size - 2. A missing section or file gives 0 and an empty list.
uint32_t GetPrivateProfileSectionA(const char* section, char* buffer, uint32_t size, const char* path);

// Copies the value of the last matching key (blanks around it removed: the game reads a section whole
// and the later of two lines wins, so every reader and writer takes that same line), or the fallback when the
// key, the section or the file is missing (a null fallback reads as ""). The text is cut at size - 1
// characters and always NUL-terminated; the result is the number of characters copied.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* fallback, char* buffer,
                                  uint32_t size, const char* path);

// The value of the key read as a leading base-10 integer (text that does not start with a number reads
// as 0); the fallback when the key is missing.
int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t fallback, const char* path);

// Sets key = value in the section: edits the last matching line in place, or adds the key at the end
// of the section, or adds the section at the end of the file, or creates the file. The folder must
// exist. Names and values that would break the line structure (line breaks, a key holding '=' or
// starting a comment or section, a section name holding ']') are refused, and so are, in a UTF-16 file,
// names and values that are not UTF-8 (they would read back as other characters). Returns false on any
// failure; the file is then unchanged and errno tells why (EILSEQ for what the file cannot hold, EIO
// when a write probe stopped it).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* path);

// A NUL inside a line ends what every read sees of it. The lines of the section that one ends early,
// each as the text before its first NUL (blanks around it removed), in file order.
std::vector<std::string> GetProfileLinesEndedByNul(const char* section, const char* path);

// Steps of a write, for tests that interrupt one.
enum class ProfileWriteStep {
    kTempCreated,      // the temporary file exists and is empty
    kTempHalfWritten,  // half of the new contents are in the temporary file
    kTempWritten,      // all of the new contents are in it
    kTempSynced,       // it is flushed to disk
    kRenamed,          // it has replaced the old file
};

// Called at each step of every write; returning false makes the write fail at that step. Null (the
// default) removes the probe. Meant for tests only.
using ProfileWriteProbe = bool (*)(ProfileWriteStep step);
void SetProfileWriteProbe(ProfileWriteProbe probe);

}  // namespace hostapi
