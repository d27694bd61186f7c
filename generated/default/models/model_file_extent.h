#pragma once
// A model file is game data and its blocks carry no sizes of their own: every
// parser of it checks what it reads against the file's extent. Registered
// entries, which only the model loader reaches, check against the extent of the
// load in progress on the calling thread and mark that load failed when a
// block runs past it.

#include <cstdint>

namespace title {

struct ModelFileExtent {
    uint32_t begin = 0;
    uint32_t end = 0;  // one past the last byte

    // Whether [address, address + size) lies inside the file.
    bool Holds(uint32_t address, uint64_t size) const {
        return address >= begin && address <= end && size <= uint64_t(end - address);
    }
};

// The extent of the load in progress (empty when none: nothing fits in it).
ModelFileExtent CurrentModelLoadExtent();
// Marks the load in progress as failed (nothing when there is none).
void FailCurrentModelLoad();

// Makes a file the load in progress on this thread for its lifetime.
class ScopedModelLoad {
  public:
    explicit ScopedModelLoad(ModelFileExtent extent);
    ~ScopedModelLoad();
    ScopedModelLoad(const ScopedModelLoad&) = delete;
    ScopedModelLoad& operator=(const ScopedModelLoad&) = delete;

    bool failed() const;

  private:
    struct State {
        ModelFileExtent extent;
        bool active = false;
        bool failed = false;
    };
    State previous_;
    friend ModelFileExtent CurrentModelLoadExtent();
    friend void FailCurrentModelLoad();
    static State& Current();
};

}  // namespace title
