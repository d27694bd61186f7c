#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/file_copy.h"
#include "tools/importer/progress.h"

namespace importer {

inline constexpr uint32_t kStfsBlockSize = 4096;
inline constexpr uint64_t kStfsMinPackageSize = 0xD000;
inline constexpr uint64_t kStfsMaxPackageSize = 0x20000000;

// True when the file opens, is at least 0xD000 bytes long, starts with "LIVE", "PIRS"
// or "CON " and carries the title identifier 4D5A31C7 at 0x360.
bool CheckStfsHeader(const std::string& package_path);

// File position of data block `block`, with the hash blocks that the package
// interleaves between the data blocks skipped.
uint64_t StfsBlockPosition(uint64_t block, uint64_t base, uint64_t hash_step);

// Text of a file-table name (single-byte Windows code page 1252) as UTF-8.
std::string StfsNameToUtf8(const uint8_t* bytes, size_t length);

// Writes the package's folders and files below `destination`, reading each file's
// blocks where they lie in the package; memory does not grow with the package. Returns
// 0, or the exit code 3, 5 or 6 after writing the matching message (some failures have
// none). Files written before a failure stay; the caller removes the folder. When
// `stop` is set, extraction ends before the next entry and returns 6 without a message.
int ExtractStfsPackage(const std::string& package_path, const std::string& destination,
                       ProgressCallback progress, const std::atomic<bool>* stop = nullptr);

// Creates the file's folder as needed and writes the file, replacing one of that name,
// from the pieces of the open package that hold its bytes, in order.
bool WriteExtractedFile(const std::string& path, int package, const std::vector<hostapi::ByteRange>& pieces);

}  // namespace importer
