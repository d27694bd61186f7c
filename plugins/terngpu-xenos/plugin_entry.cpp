// Entry points the runtime's plugin loader looks up after loading this library.

#include "plugins/terngpu-xenos/gl_graphics_system.h"
#include "runtime/system/gpu_plugin.h"

extern "C" __attribute__((visibility("default"))) int TernGpuPluginVersion() {
    return tern::system::kGpuPluginApiVersion;
}

extern "C" __attribute__((visibility("default"))) tern::system::IGraphicsSystem* TernGpuCreateGraphicsSystem(
    const char* variant) {
    return new tern::gpu::GLGraphicsSystem(variant ? variant : "any");
}
