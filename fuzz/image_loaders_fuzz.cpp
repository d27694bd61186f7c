// Feeds arbitrary bytes to the image loaders as a PNG, a JPEG or a DDS file.
// The first byte chooses the name the image is loaded under (and so the
// decoder); the rest is the file. A load may fail; it must never crash, read
// outside the data or end the process.

#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/guest_world.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/image_resource.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/users/resource_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1 || size > (16u << 20)) return 0;
    Guest& g = fuzz::GuestWorld::Get().guest();
    static const char* kNames[] = {"fuzz.png", "fuzz.jpg", "fuzz.dds"};
    const char* name = kNames[bytes[0] % 3];
    const uint32_t length = uint32_t(size - 1);

    const uint32_t data = title::crt::Malloc(length ? length : 1);
    const uint32_t object = title::crt::Malloc(sizeof(title::RenderTarget));
    if (!data || !object) return 0;
    std::memcpy(GuestToHost(data), bytes + 1, length);
    std::memset(GuestToHost(object), 0, sizeof(title::RenderTarget));
    GuestPtr<title::RenderTarget> image(object);
    image->vtable = title::kRenderTargetVtable;
    image->flags = (bytes[0] & 4) ? 2u : 0u;
    std::strcpy(image->name, name);
    title::LoadImageResource(g, image, GuestPtr<char>(object + 12), data, length,
                             Load32(title::core_data::kCurrentTitleHeap));
    title::DestroyRenderTarget(g, image);
    title::crt::Free(object);
    title::crt::Free(data);
    return 0;
}
