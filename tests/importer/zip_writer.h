#pragma once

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

}  // namespace zip_test
