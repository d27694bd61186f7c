#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes ZIP archives with whatever member names and kinds a test needs, including
// ones no well-behaved tool would write.
namespace zip_test {

struct Member {
    enum class Kind { kFile, kFolder, kLink };
    Member(std::string name, std::string data, Kind kind = Kind::kFile)
        : name(std::move(name)), data(std::move(data)), kind(kind) {}
    std::string name;
    std::string data;  // file contents, or a link's target
    Kind kind;
};

void Write(const std::string& path, const std::vector<Member>& members);

// A member written byte by byte, whose headers may say what its data is not.
struct RawMember {
    std::string name;
    std::string data;  // the member's real contents
    bool deflate = false;
    bool folder = false;
    std::optional<uint32_t> declared_size;  // uncompressed size in both headers; default the data's
    std::optional<uint32_t> declared_crc;   // CRC-32 in both headers; default the data's
    size_t keep = std::string::npos;        // bytes of the (compressed) data written; the headers declare all
};

void WriteRaw(const std::string& path, const std::vector<RawMember>& members);

}  // namespace zip_test
