#pragma once
// What the title fuzz targets share: one guest world per process (guest memory,
// a guest heap that is also the title's C heap, a guest thread, the title's
// function table and constants) and a game folder the title's file functions
// resolve ("game:\..." paths), in a temporary folder of its own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "generated/default/title_function.h"

namespace tern::kernel {
class GuestThreadState;
}
namespace tern::memory {
class GuestHeap;
class Memory;
}  // namespace tern::memory

namespace fuzz {

class GuestWorld {
  public:
    // The world of this process, made on first use.
    static GuestWorld& Get();

    Guest& guest() { return guest_; }
    tern::memory::Memory& memory() { return *memory_; }
    tern::memory::GuestHeap& heap() { return *heap_; }

    // A zeroed guest block, or 0; given back with Free.
    uint32_t Alloc(uint32_t size);
    void Free(uint32_t address);
    // A guest copy of the bytes with a NUL after them (the way the title loads
    // a file with a terminator), or 0.
    uint32_t Copy(const uint8_t* bytes, size_t size);
    // A guest copy of a text, NUL-terminated.
    uint32_t Text(const std::string& text);

    const std::filesystem::path& game_folder() const { return game_folder_; }
    // Writes a file into the game folder (creating its folders).
    void WriteGameFile(const std::string& relative, const uint8_t* bytes, size_t size);

  private:
    GuestWorld();
    ~GuestWorld();

    std::unique_ptr<tern::memory::Memory> memory_;
    std::unique_ptr<tern::memory::GuestHeap> heap_;
    std::unique_ptr<tern::kernel::GuestThreadState> thread_;
    Guest guest_;
    std::filesystem::path game_folder_;
};

}  // namespace fuzz
