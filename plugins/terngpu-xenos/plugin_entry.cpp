// Entry point the runtime's plugin loader looks up after loading this library.
extern "C" __attribute__((visibility("default"))) int TernGpuPluginVersion() { return 1; }
