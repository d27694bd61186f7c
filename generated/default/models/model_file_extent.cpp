#include "generated/default/models/model_file_extent.h"

namespace title {

ScopedModelLoad::State& ScopedModelLoad::Current() {
    thread_local State state;
    return state;
}

ScopedModelLoad::ScopedModelLoad(ModelFileExtent extent) : previous_(Current()) {
    Current() = State{extent, true, false};
}

ScopedModelLoad::~ScopedModelLoad() { Current() = previous_; }

bool ScopedModelLoad::failed() const { return Current().failed; }

ModelFileExtent CurrentModelLoadExtent() {
    const auto& state = ScopedModelLoad::Current();
    return state.active ? state.extent : ModelFileExtent{};
}

void FailCurrentModelLoad() {
    auto& state = ScopedModelLoad::Current();
    if (state.active) state.failed = true;
}

}  // namespace title
