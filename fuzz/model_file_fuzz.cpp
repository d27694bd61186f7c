// Feeds arbitrary bytes to the model loader as a model file. A load may fail;
// it must never crash or read outside the data. A model that loads gets its
// first mesh group bound to its materials and first skeleton, as the title
// prepares a model for instancing; deleting the model must then give back
// every block the load took.

#include <cstdint>
#include <cstdlib>

#include "fuzz/guest_world.h"
#include "generated/default/core/alloc.h"
#include "generated/default/models/model_resource.h"
#include "runtime/memory/guest_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (4u << 20)) return 0;
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    Guest& g = world.guest();
    static const uint32_t path = world.Text("fuzz.hx");
    const uint32_t data = world.Copy(bytes, size);
    if (!data) return 0;
    const uint32_t before = world.heap().bytes_in_use();

    const title::ModelResourcePtr model(title::AllocTracked(g, sizeof(title::ModelResource)));
    if (!model) {
        world.Free(data);
        return 0;
    }
    title::ConstructModelResource(g, model);
    if (title::LoadModelResource(g, model, GuestPtr<char>(path), data, uint32_t(size))) {
        const uint32_t groups = title::GetModelField288(g, model);
        if (groups && int32_t(model->meshGroupCount) > 0) {
            const title::ModelMeshGroupPtr first(groups);
            title::SetNodeRange(g, first, title::GetModelField304(g, model), model->materialCount);
            const uint32_t skeletons = title::GetModelField296(g, model);
            if (int32_t(model->skeletonCount) > 0) title::EnableNodeOverride(g, first, skeletons);
        }
    }
    // Through slot 1, as the model's creator deletes it.
    title::CallVirtual<uint32_t>(g, model.address(), 1, 1u);
    if (world.heap().bytes_in_use() > before) std::abort();
    world.Free(data);
    return 0;
}
