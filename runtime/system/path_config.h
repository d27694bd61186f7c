#pragma once
// The data roots and the flag-file path the framework decides at start-up and
// the title's path hook may change before the runtime is built on them.

#include <filesystem>

namespace tern {

struct PathConfig {
    std::filesystem::path game_root;
    std::filesystem::path user_root;
    std::filesystem::path update_root;
    std::filesystem::path cache_root;
    std::filesystem::path metadata_root;
    std::filesystem::path config_file;
};

}  // namespace tern
