#include "runtime/ui/imgui_drawer.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>

#include "runtime/ui/imgui_context_scope.h"
#include "runtime/ui/window.h"

namespace tern::ui {

ImGuiDrawer::ImGuiDrawer(Window* window, size_t order, FontHook font_hook, StyleHook style_hook)
    : window_(window), order_(order) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // The host keeps its own settings; ImGui writes no file of its own.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    Style style;
    if (style_hook) style_hook(ImGui::GetStyle(), style);
    if (font_hook) font_hook(*io.Fonts);
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    ImGui::SetCurrentContext(previous);
    if (window_) {
        native_handler_id_ = window_->AddNativeEventHandler([this](const SDL_Event& event) {
            if (!platform_ready_) return;
            ImGuiContextScope scope(context_);
            ImGui_ImplSDL2_ProcessEvent(&event);
        });
    }
}

ImGuiDrawer::~ImGuiDrawer() {
    SetPresenter(nullptr);
    // Dialogs still shown outlive the drawer only as owners' objects; forget them.
    dialogs_.clear();
    if (window_ && native_handler_id_) window_->RemoveNativeEventHandler(native_handler_id_);
    {
        ImGuiContextScope scope(context_);
        if (platform_ready_) ImGui_ImplSDL2_Shutdown();
    }
    if (ImGui::GetCurrentContext() == context_) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(context_);
}

ImGuiIO& ImGuiDrawer::GetIO() {
    // Read straight from the drawer's context: other threads ask for it, and
    // switching ImGui's global current context under the UI thread would break its frame.
    return context_->IO;
}

void ImGuiDrawer::SetPresenter(Presenter* presenter) {
    if (presenter_ == presenter) return;
    if (presenter_) presenter_->RemoveUIDrawerFromUIThread(this);
    presenter_ = presenter;
    if (presenter_) presenter_->AddUIDrawerFromUIThread(this, order_);
}

void ImGuiDrawer::AddDialog(ImGuiDialog* dialog) {
    if (!dialog || HasDialog(dialog)) return;
    dialogs_.push_back(dialog);
    dialog->OnShow();
}

void ImGuiDrawer::RemoveDialog(ImGuiDialog* dialog) {
    auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
    if (it == dialogs_.end()) return;
    dialogs_.erase(it);
    dialog->OnClose();
}

bool ImGuiDrawer::HasDialog(const ImGuiDialog* dialog) const {
    return std::find(dialogs_.begin(), dialogs_.end(), dialog) != dialogs_.end();
}

bool ImGuiDrawer::PrepareDraw(UIDrawContext& draw_context) {
    (void)draw_context;
    prepared_ = false;
    if (!window_ || !window_->native_handle()) return false;
    ImGuiContextScope scope(context_);
    if (!platform_ready_) platform_ready_ = ImGui_ImplSDL2_InitForOpenGL(window_->native_handle(), nullptr);
    if (!renderer_ready_) renderer_ready_ = ImGui_ImplOpenGL3_Init(nullptr);
    if (!platform_ready_ || !renderer_ready_) return false;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // A dialog may close itself or another while drawing.
    auto dialogs = dialogs_;
    for (ImGuiDialog* dialog : dialogs) {
        if (HasDialog(dialog)) dialog->Draw(io);
    }
    ImGui::Render();
    ++frame_count_;
    prepared_ = true;
    prepared_empty_ = ImGui::GetDrawData()->TotalVtxCount == 0;
    // Nothing now over what showed nothing either: the window needs no paint for it.
    return !(prepared_empty_ && drew_nothing_);
}

void ImGuiDrawer::Draw(UIDrawContext& draw_context) {
    // A presenter that asks for no preparing gets it here.
    if (!prepared_) PrepareDraw(draw_context);
    if (!prepared_) return;
    prepared_ = false;
    ImGuiContextScope scope(context_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    drew_nothing_ = prepared_empty_;
}

void ImGuiDrawer::ReleaseGraphics() {
    if (!renderer_ready_) return;
    ImGuiContextScope scope(context_);
    ImGui_ImplOpenGL3_Shutdown();
    renderer_ready_ = false;
}

ImGuiDialog::~ImGuiDialog() {
    if (imgui_drawer_) imgui_drawer_->RemoveDialog(this);
}

}  // namespace tern::ui
