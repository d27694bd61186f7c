#pragma once
// Folders for fuzz targets that write files. Each process gets a temporary
// folder of its own (removed at exit); an extraction target runs each input
// into a fresh scratch folder inside a fence folder and then checks that
// nothing appeared outside the scratch folder.

#include <filesystem>
#include <string>

namespace fuzz {

// A new empty folder `name` inside this process's temporary folder.
std::filesystem::path MakeProcessFolder(const std::string& name);

class ScratchFolder {
  public:
    ScratchFolder();
    // Checks containment (aborting the process on a breach) and removes everything.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Where the extraction writes; it exists and is empty.
    const std::filesystem::path& folder() const { return folder_; }
    // A path beside the fence for the input file; it does not count as a breach.
    const std::filesystem::path& input_file() const { return input_; }

  private:
    std::filesystem::path fence_;
    std::filesystem::path folder_;
    std::filesystem::path input_;
};

}  // namespace fuzz
