/*
 * Keeps one load state per thread, so parsers can ask for the file's extent and name, or fail the
 * load, without being handed either. ScopedModelLoad puts its state in place and restores the
 * former one when it ends, which lets loads nest.
 */
#include "generated/default/models/model_file_extent.h"

#include "runtime/logging/damaged_file.h"

namespace title {

ScopedModelLoad::State& ScopedModelLoad::Current() {
    thread_local State state;
    return state;
}

ScopedModelLoad::ScopedModelLoad(ModelFileExtent extent, std::string name) : previous_(Current()) {
    Current() = State{extent, std::move(name), true, false};
}

// Restoring drops this load's failed flag, so failed() has to be read while the object lives; an
// outer load keeps its own flag.
ScopedModelLoad::~ScopedModelLoad() { Current() = previous_; }

bool ScopedModelLoad::failed() const { return Current().failed; }

ModelFileExtent CurrentModelLoadExtent() {
    const auto& state = ScopedModelLoad::Current();
    return state.active ? state.extent : ModelFileExtent{};
}

const char* CurrentModelFileName() {
    const auto& state = ScopedModelLoad::Current();
    return state.active && !state.name.empty() ? state.name.c_str() : "a model file";
}

void WarnAboutModelFileText(const std::string& text) {
    WarnAboutNamedModelFile(CurrentModelFileName(), text);
}

void WarnAboutNamedModelFile(const std::string& name, const std::string& text) {
    tern::NameDamagedFile("models", name, text);
}

bool RefuseModelPastEnd(const char* what, uint64_t address) {
    const ModelFileExtent file = CurrentModelLoadExtent();
    // An offset needs a non-empty extent and an address not before it: begin 1000 and address 1040
    // give offset 40.
    if (file.end > file.begin && address >= file.begin)
        WarnAboutModelFile("{} at offset {} runs past the end of the file ({} bytes); the model is refused",
                           what, address - file.begin, file.end - file.begin);
    else
        WarnAboutModelFile("{} runs past the end of the file; the model is refused", what);
    return false;
}

void FailCurrentModelLoad() {
    auto& state = ScopedModelLoad::Current();
    if (state.active) state.failed = true;
}

}  // namespace title
