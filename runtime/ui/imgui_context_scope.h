#pragma once
// Each drawer owns its own Dear ImGui context; this makes one current for a
// scope and restores whichever was current before. Only .cpp files that already
// use ImGui include it.

#include <imgui.h>

namespace tern::ui {

class ImGuiContextScope {
  public:
    explicit ImGuiContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ImGuiContextScope() { ImGui::SetCurrentContext(previous_); }
    ImGuiContextScope(const ImGuiContextScope&) = delete;
    ImGuiContextScope& operator=(const ImGuiContextScope&) = delete;

  private:
    ImGuiContext* previous_;
};

}  // namespace tern::ui
