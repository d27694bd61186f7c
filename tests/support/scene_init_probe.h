#pragma once
// A scene class for scene files that stand in for a scene a title scene
// opens: it keeps the first four bytes of the init data each of its scenes
// was created with, so a test sees what the opener handed over even after the
// opener freed it.

#include <array>
#include <cstdint>
#include <vector>

namespace test {

constexpr uint32_t kInitProbeBlockSize = 160;
// Registers the class "Probe" (base "Scene") with the started UI framework;
// `block` (kInitProbeBlockSize bytes of guest memory that outlive the
// framework) holds the class record and the names.
void RegisterInitProbeClass(uint32_t block);
// Init data of every probe scene since the last clear; 0xEE bytes for none.
std::vector<std::array<uint8_t, 4>>& ProbeInits();

}  // namespace test
