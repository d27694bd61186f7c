/*
 * Keeps the latest submitted list under a mutex and, at a paint, copies it and turns its
 * rectangles and texts into draw calls of a private ImGui context, scaled from guest frame pixels
 * to the window. The OpenGL renderer of that context starts with the first paint that has a list
 * and ends with ReleaseGraphics, after which a later paint starts it again.
 */
#include "runtime/ui/ui_list_drawer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "runtime/ui/imgui_context_scope.h"

namespace tern::ui {

struct UiListDrawer::Backend {
    ImGuiContext* context = nullptr;
    bool renderer_ready = false;
};

namespace {

// IM_COL32 takes red, green, blue, alpha, while alpha is the top byte here: 0x80FF0000 becomes
// (255, 0, 0, 128), a half-transparent red.
ImU32 ToImColor(uint32_t argb) {
    return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

}  // namespace

UiListDrawer::UiListDrawer() : backend_(std::make_unique<Backend>()) {
    // GetIO works on the current context, so the new one is current during the setup and the
    // caller's is put back at the end.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    backend_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(backend_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.Fonts->AddFontDefault();
    ImGui::SetCurrentContext(previous);
}

// Once a paint has started the renderer, ReleaseGraphics has to come first: only the context is
// destroyed here.
UiListDrawer::~UiListDrawer() {
    if (ImGui::GetCurrentContext() == backend_->context) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(backend_->context);
}

void UiListDrawer::Submit(UiDrawList list) {
    std::lock_guard lock(mutex_);
    list_ = std::move(list);
    ++submitted_;
}

uint64_t UiListDrawer::submitted_count() const {
    std::lock_guard lock(mutex_);
    return submitted_;
}

// Counts paints, not lists: one list painted three times gives 1 submitted and 3 drawn.
uint64_t UiListDrawer::drawn_count() const {
    std::lock_guard lock(mutex_);
    return drawn_;
}

void UiListDrawer::Draw(UIDrawContext& draw_context) {
    UiDrawList list;
    {
        // Copied so that Submit does not wait while the list is drawn.
        std::lock_guard lock(mutex_);
        if (submitted_ == 0) return;
        list = list_;
    }
    ImGuiContextScope scope(backend_->context);
    // A failed start is tried again at the next paint.
    if (!backend_->renderer_ready) backend_->renderer_ready = ImGui_ImplOpenGL3_Init(nullptr);
    if (!backend_->renderer_ready || draw_context.width == 0 || draw_context.height == 0) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(draw_context.width), float(draw_context.height));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    // The list is in guest frame pixels; the window may be larger or smaller.
    GuestFrame frame = draw_context.presenter.guest_frame();
    // A 1280 wide guest frame in a 1920 wide window gives 1.5, so x 100 lands at 150; an unknown
    // frame size leaves coordinates as they are.
    float sx = frame.width ? float(draw_context.width) / float(frame.width) : 1.0f;
    float sy = frame.height ? float(draw_context.height) / float(frame.height) : 1.0f;
    ImDrawList* out = ImGui::GetBackgroundDrawList();
    for (const UiDrawItem& item : list.items) {
        ImVec2 a(item.x0 * sx, item.y0 * sy), b(item.x1 * sx, item.y1 * sy);
        switch (item.kind) {
            case UiDrawItem::Kind::kRect:
                out->AddRectFilled(a, b, ToImColor(item.argb));
                break;
            case UiDrawItem::Kind::kText:
                out->AddText(ImGui::GetFont(), item.text_size * sy, a, ToImColor(item.argb), item.text.data(),
                             item.text.data() + item.text.size());
                break;
            case UiDrawItem::Kind::kImage:
                // Guest textures have no host copy yet; the frame is only recorded.
                break;
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    std::lock_guard lock(mutex_);
    ++drawn_;
}

void UiListDrawer::ReleaseGraphics() {
    if (!backend_->renderer_ready) return;
    ImGuiContextScope scope(backend_->context);
    ImGui_ImplOpenGL3_Shutdown();
    backend_->renderer_ready = false;
}

}  // namespace tern::ui
