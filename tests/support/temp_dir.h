#pragma once
// A fresh folder for one test, removed with everything in it when the test ends; and whole-file reads.

#include <filesystem>
#include <string>

namespace test {

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(path_) / name; }

    // Writes a file below the folder (making its parent folders) and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& content) const;
    static std::string Read(const std::filesystem::path& file) { return ReadFileText(file.string()); }

  private:
    std::string path_;
};


}  // namespace test
