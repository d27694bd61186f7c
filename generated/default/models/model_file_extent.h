#pragma once
// A model file is game data and its blocks carry no sizes of their own: every
// parser of it checks what it reads against the file's extent. Registered
// entries, which only the model loader reaches, check against the extent of the
// load in progress on the calling thread and mark that load failed when a
// block runs past it.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>

#include "runtime/logging/logging.h"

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

// The path of the file the load in progress reads ("a model file" when the
// loader was not told it, or no load is in progress).
const char* CurrentModelFileName();

// One warning at a time about the file the load in progress reads, naming it
// first; a file is named once, whatever else is wrong with it and however often the
// title asks for that file again.
void WarnAboutModelFileText(const std::string& text);
// The same for a model file named here, outside its load.
void WarnAboutNamedModelFile(const std::string& name, const std::string& text);
template <class... A>
void WarnAboutModelFile(fmt::format_string<A...> format, A&&... args) {
    WarnAboutModelFileText(fmt::format(format, std::forward<A>(args)...));
}

// Warns that a block of the file runs past its end (`address` a guest address
// in the load in progress) and answers false, which refuses the model.
bool RefuseModelPastEnd(const char* what, uint64_t address);

// Makes a file the load in progress on this thread for its lifetime.
class ScopedModelLoad {
  public:
    explicit ScopedModelLoad(ModelFileExtent extent, std::string name = {});
    ~ScopedModelLoad();
    ScopedModelLoad(const ScopedModelLoad&) = delete;
    ScopedModelLoad& operator=(const ScopedModelLoad&) = delete;

    bool failed() const;

  private:
    struct State {
        ModelFileExtent extent;
        std::string name;
        bool active = false;
        bool failed = false;
    };
    State previous_;
    friend ModelFileExtent CurrentModelLoadExtent();
    friend void FailCurrentModelLoad();
    friend const char* CurrentModelFileName();
    static State& Current();
};

}  // namespace title
