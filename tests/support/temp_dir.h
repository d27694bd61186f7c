#pragma once
// A fresh folder for one test, removed with everything in it when the test ends; and whole-file reads.

#include <string>

namespace test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace test
