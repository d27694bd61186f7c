// Dear ImGui keeps its current context in one global. The host and the plugin
// draw through this library's copy, so every part of ImGui the host may call
// is pulled in here, never into a second copy beside it.

#include <imgui.h>

namespace tern::ui {

[[gnu::used]] extern const void* const kImGuiLinkedParts[] = {
    reinterpret_cast<const void*>(static_cast<bool (*)(const char*, const ImVec2&)>(&ImGui::Button)),
    reinterpret_cast<const void*>(&ImGui::BeginTable),
    reinterpret_cast<const void*>(&ImGui::GetForegroundDrawList),
};

}  // namespace tern::ui
