/*
 * Runs the settings window: SDL supplies the window and its events, ImGui draws the tabs, and an
 * EditorModel holds the values, the current tab, the key capture and the pending prompt. RunEditor
 * loads the model and then loops, first routing the waiting events and then drawing one frame. The
 * draw functions read the model afresh in each frame and hand clicks and changes back to it, while
 * ViewState keeps the little that the view must remember between frames. The loop ends once the
 * model agrees to a close or a stop signal arrives.
 */
#include "tools/config/editor_app.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/settings_tables.h"
#include "tools/config/editor_model.h"
#include "tools/config/sdl_keys.h"

namespace config {
namespace {

using kel_settings::kKeybindCount;
using kel_settings::kKeybindRows;
using kel_settings::kVideoSettingCount;
using kel_settings::kVideoSettingRows;

// The window is created without the resizable flag, so the fixed positions in the draw functions
// are laid out for exactly this size.
constexpr int kWidth = 620;
constexpr int kHeight = 640;
constexpr const char* kTabNames[] = {"Video", "Controls", "About"};
constexpr const char* kIntro =
    "These options match the in-game F1 menu. Everything else is set automatically.";
constexpr const char* kAbout =
    "Kel Talvane settings (config.exe).\n\nF1 opens the Settings menu in-game (video + Redefine Keys); Esc "
    "opens the quit prompt (Dask Pellam Pro UX).\n\nControls writes keybind_* values to settings.ini "
    "[keybinds]. The game applies them on the next start; F1 applies changes live.";
// ImGui shows only the text before ## but uses the whole string as the id, so the two boxes share
// a title and still count as separate popups.
constexpr const char* kClosePopup = "Kel Talvane##close";
constexpr const char* kErrorPopup = "Kel Talvane##error";

// Set from a signal handler, where little more than a lock-free atomic store is allowed. The main
// loop polls it.
std::atomic<bool> g_stop{false};

void OnStopSignal(int) { g_stop.store(true); }

void InstallStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

struct ViewState {
    int forcedTab = -1;  // a tab the model chose, until the tab bar shows it
    // Set only after the model has agreed to close, whether through the Close button, a window
    // event or the answer to the save prompt.
    bool close = false;
};

// The position is relative to the ImGui window being drawn, so a call between BeginChild and
// EndChild would place the button inside the child.
bool Button(const char* label, float x, float y, float w, float h) {
    ImGui::SetCursorPos(ImVec2(x, y));
    return ImGui::Button(label, ImVec2(w, h));
}

void DrawTabBar(EditorModel& model, ViewState& view) {
    ImGui::SetCursorPos(ImVec2(10, 10));
    // EndTabBar may be called only if BeginTabBar returned true. BeginChild in DrawVideoTab
    // differs: its EndChild is always due.
    if (!ImGui::BeginTabBar("tabs")) return;
    for (int t = 0; t < 3; ++t) {
        ImGuiTabItemFlags flags = view.forcedTab == t ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(kTabNames[t], nullptr, flags)) {
            // ImGui keeps a selection of its own, and it may still show the old tab when another
            // one is forced. Until the forced tab appears, nothing is passed to the model;
            // otherwise, with tab 1 forced and tab 0 still showing, ShowTab(0) would undo the
            // model's choice. Afterwards a difference means that the user clicked.
            if (view.forcedTab >= 0) {
                if (t == view.forcedTab) view.forcedTab = -1;
            } else if (t != model.tab()) {
                model.ShowTab(t);
            }
            ImGui::EndTabItem();
        }
    }
    ImGui::EndTabBar();
}

void DrawVideoTab(EditorModel& model) {
    ImGui::SetCursorPos(ImVec2(20, 48));
    ImGui::BeginChild("video", ImVec2(560, 420), true);
    ImGui::SetCursorPos(ImVec2(8, 8));
    ImGui::PushTextWrapPos(528);
    ImGui::TextUnformatted(kIntro);
    ImGui::PopTextWrapPos();
    for (int i = 0; i < kVideoSettingCount; ++i) {
        const kel_settings::VideoSettingRow& row = kVideoSettingRows[i];
        // Rows are 36 apart, and a label starts 7 below the top of its combo box: in row 1 the
        // label is at 56 + 36 + 3 = 95 and the box at 52 + 36 = 88.
        ImGui::SetCursorPos(ImVec2(12, 56.0f + 36.0f * i + 3.0f));
        ImGui::TextUnformatted(row.label);
        ImGui::SetCursorPos(ImVec2(240, 52.0f + 36.0f * i));
        ImGui::SetNextItemWidth(290);
        // Combo writes the choice into this copy. The model hears of it only through
        // SetVideoValue, and only when the user picks an entry.
        int index = model.videoValue(i);
        // The ## hides the text, as the label is drawn separately, while the key gives each box an
        // id of its own.
        std::string id = std::string("##") + row.key;
        if (ImGui::Combo(id.c_str(), &index, row.valueLabels, row.count)) model.SetVideoValue(i, index);
    }
    ImGui::EndChild();
}

void DrawControlsTab(EditorModel& model) {
    ImGui::SetCursorPos(ImVec2(20, 48));
    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                       ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
    if (ImGui::BeginTable("keys", 3, kFlags, ImVec2(560, 400))) {
        // Keeps the header row in view while the bindings scroll.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, 210);
        ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthFixed, 165);
        ImGui::TableSetupColumn("Alternate key", ImGuiTableColumnFlags_WidthFixed, 165);
        ImGui::TableHeadersRow();
        for (int i = 0; i < kKeybindCount; ++i) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            bool selected = model.selectedBinding() == i;
            // The flag after ## is not shown but becomes part of the id, so rows with equal labels
            // would still be told apart.
            std::string label = std::string(kKeybindRows[i].label) + "##" + kKeybindRows[i].flag;
            if (ImGui::Selectable(
                    label.c_str(), selected,
                    ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
                // Selecting comes first because BeginKeyCapture is told only which of the two keys
                // to change, not which row.
                model.SelectBinding(i);
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) model.BeginKeyCapture(false);
            }
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(ShownKey(model.primaryKey(i)).c_str());
            ImGui::TableSetColumnIndex(2);
            ImGui::TextUnformatted(ShownKey(model.alternateKey(i)).c_str());
        }
        ImGui::EndTable();
    }
    if (Button("Change key", 20, 458, 100, 28)) model.BeginKeyCapture(false);
    if (Button("Change alternate", 126, 458, 120, 28)) model.BeginKeyCapture(true);
    if (Button("Clear", 252, 458, 70, 28)) model.ClearSelectedBinding();
}

void DrawAboutTab() {
    ImGui::SetCursorPos(ImVec2(30, 60));
    ImGui::PushTextWrapPos(570);
    ImGui::TextUnformatted(kAbout);
    ImGui::PopTextWrapPos();
}

void DrawPrompts(EditorModel& model, ViewState& view) {
    // A box the model no longer asks for (a window close answered the failure box) closes first; the
    // next box opens on a later frame, not inside it.
    if (model.prompt() == Prompt::kSaveBeforeClose && !ImGui::IsPopupOpen(kClosePopup) &&
        !ImGui::IsPopupOpen(kErrorPopup)) {
        ImGui::OpenPopup(kClosePopup);
    }
    // The prompt stays set until it is answered, so the IsPopupOpen test keeps this from opening
    // the box anew in each frame.
    if (model.prompt() == Prompt::kSaveFailed && !ImGui::IsPopupOpen(kErrorPopup)) {
        ImGui::OpenPopup(kErrorPopup);
    }
    // Applies to the next window begun. The pivot of 0.5 puts the middle of the box, whatever its
    // size, at the window's centre, (310, 320).
    ImGui::SetNextWindowPos(ImVec2(kWidth / 2.0f, kHeight / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal(kClosePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("Save changes before closing?");
        // Stays -1 in frames without a click; otherwise it is the index into kAnswers, whose order
        // must match the buttons.
        int answer = -1;
        if (ImGui::Button("Yes", ImVec2(80, 0))) answer = 0;
        ImGui::SameLine();
        if (ImGui::Button("No", ImVec2(80, 0))) answer = 1;
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(80, 0))) answer = 2;
        if (answer >= 0) {
            ImGui::CloseCurrentPopup();
            constexpr CloseAnswer kAnswers[] = {CloseAnswer::kYes, CloseAnswer::kNo, CloseAnswer::kCancel};
            // The box closes on any answer, but the window closes only if the model returns true.
            // A prompt that the model raises here is picked up by the checks above in a later
            // frame.
            if (model.AnswerClosePrompt(kAnswers[answer])) view.close = true;
        }
        ImGui::EndPopup();
    }
    ImGui::SetNextWindowPos(ImVec2(kWidth / 2.0f, kHeight / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal(kErrorPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("The settings could not be saved.");
        if (model.prompt() != Prompt::kSaveFailed) {
            ImGui::CloseCurrentPopup();
        } else if (ImGui::Button("OK", ImVec2(80, 0))) {
            ImGui::CloseCurrentPopup();
            model.DismissPrompt();
        }
        ImGui::EndPopup();
    }
}

void DrawFrame(EditorModel& model, ViewState& view) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    constexpr ImGuiWindowFlags kMain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("Kel Talvane Settings", nullptr, kMain);
    DrawTabBar(model, view);
    // Read after DrawTabBar, so a click on a tab already shows its page in the same frame.
    switch (model.tab()) {
        case kTabVideo:
            DrawVideoTab(model);
            break;
        case kTabControls:
            DrawControlsTab(model);
            break;
        default:
            DrawAboutTab();
            break;
    }
    ImGui::SetCursorPos(ImVec2(10, 520));
    ImGui::PushTextWrapPos(590);
    ImGui::TextUnformatted(model.status().c_str());
    ImGui::PopTextWrapPos();
    if (Button("Reset to defaults", 10, 560, 130, 28)) model.ResetCurrentTab();
    if (Button("Save", 444, 560, 70, 28)) model.SaveSettings();
    if (Button("Close", 520, 560, 70, 28) && model.RequestClose()) view.close = true;
    // Comes after the buttons, so a prompt raised by Save or Close opens in the same frame. It
    // also has to stay between Begin and End, since ImGui derives popup ids from the current
    // window.
    DrawPrompts(model, view);
    ImGui::End();
}

}  // namespace

// Returns whether ImGui should see the event too. While a key is being captured, key presses and
// text go to the model or nowhere, so that a captured Tab or arrow key does not also move around
// the window. Close events get through even then. The close flag is only ever set here, not
// cleared.
bool RouteEditorEvent(const SDL_Event& event, EditorModel& model, bool& close) {
    if (model.capturing()) {
        if (event.type == SDL_KEYDOWN) {
            // The automatic repeats of a held key are not captured, but they are still kept from
            // ImGui.
            if (event.key.repeat == 0) {
                bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
                model.HandleCapturedKey(VirtualKeyFromScancode(event.key.keysym.scancode), shift);
            }
            return false;
        }
        if (event.type == SDL_TEXTINPUT) return false;
    }
    // When the last window is closed, SDL sends both the window event and SDL_QUIT, so one click
    // can lead to two RequestClose calls.
    bool closing = event.type == SDL_QUIT ||
                   (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (closing && model.RequestClose()) close = true;
    return true;
}

namespace {

// A variable that is set but empty counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without an X or Wayland display SDL falls back to drivers that open nothing a person sees and never
// deliver a close, so the editor would run on unseen. A video driver named outright is taken as meant.
bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER"); }

}  // namespace

// Returns 1 if no window could be opened, and 0 once the loop has ended. A stop signal ends the
// loop without asking the model, so no save prompt appears in that case.
int RunEditor() {
    if (!HasDisplay()) {
        std::fprintf(stderr, "config: no display to open the settings window on (DISPLAY is not set)\n");
        return 1;
    }
    EditorModel model(SettingsFolder());
    model.Load();

    InstallStopHandlers();
    // Must be set before SDL_Init. Otherwise SDL may install its own handlers for SIGINT and
    // SIGTERM and turn those signals into SDL_QUIT events, which can end in a save prompt.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "config: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    // Attributes count only for windows and contexts created after them. OpenGL 3.0 is the version
    // that goes with the GLSL 130 shaders requested below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Kel Talvane Settings", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    // Covers both failures, as gl is also null when there is no window; hence the separate window
    // test before it is destroyed.
    if (gl == nullptr) {
        std::fprintf(stderr, "config: cannot open a window: %s\n", SDL_GetError());
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Stops ImGui from writing its layout to an imgui.ini in the working directory.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 130");

    model.OnWindowCreated();
    ViewState view;
    // ImGui would begin on the first tab, and DrawTabBar would take that for a click. Forcing the
    // model's tab keeps its choice.
    view.forcedTab = model.tab();

    while (!view.close && !g_stop.load()) {
        SDL_Event event;
        // Sleeps until an event comes, but for 50 ms at most, so a stop signal is noticed even
        // when there is no input. The inner loop then empties the queue, and one frame answers all
        // the waiting events.
        bool have = SDL_WaitEventTimeout(&event, 50) != 0;
        while (have) {
            if (RouteEditorEvent(event, model, view.close)) ImGui_ImplSDL2_ProcessEvent(&event);
            have = SDL_PollEvent(&event) != 0;
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        DrawFrame(model, view);
        ImGui::Render();
        int w = 0, h = 0;
        // glViewport needs pixels, and the drawable size is given in pixels where the window size
        // may not be.
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
    }

    // Taken down in reverse order: the ImGui backends still need the ImGui context and the OpenGL
    // context, and the latter goes before its window.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace config
