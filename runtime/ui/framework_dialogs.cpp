/*
 * Draws the framework's windows with ImGui. Each constructor hands the new dialog to its drawer,
 * and OnDraw then builds the window anew from the dialog's current fields. The toast alone has a
 * timer: an achievement event sets its deadline, and OnDraw shows nothing once that has passed.
 */
#include "runtime/ui/framework_dialogs.h"

#include <SDL2/SDL_timer.h>

namespace tern::ui {

namespace {
// With these flags a window has no title bar, fits its text and takes neither focus when it
// appears nor keyboard or gamepad navigation. The debug overlay and the toast share them.
constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
constexpr uint64_t kToastMs = 5000;
}  // namespace

DebugOverlayDialog::DebugOverlayDialog(ImGuiDrawer* drawer, FrameStatsProvider provider)
    : ImGuiDialog(drawer), provider_(std::move(provider)) {
    drawer->AddDialog(this);
}

DebugOverlayDialog::~DebugOverlayDialog() = default;

void DebugOverlayDialog::OnDraw(ImGuiIO& io) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    if (ImGui::Begin("Debug overlay", nullptr, kOverlayFlags)) {
        if (provider_) {
            FrameStats stats = provider_();
            ImGui::Text("%.1f FPS  %.2f ms  frame %llu", stats.frames_per_second, stats.frame_time_ms,
                        static_cast<unsigned long long>(stats.frame_count));
        } else {
            // Without a provider the rate is ImGui's own average, which counts UI frames.
            ImGui::Text("%.1f FPS (UI)", io.Framerate);
        }
    }
    // ImGui wants an End for each Begin, even one that returned false for a collapsed or clipped
    // window; hence it stands outside the if, here and in the other dialogs.
    ImGui::End();
}

ConsoleDialog::ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<LogCaptureSink> sink)
    : ImGuiDialog(drawer), sink_(std::move(sink)) {
    drawer->AddDialog(this);
}

ConsoleDialog::~ConsoleDialog() = default;

void ConsoleDialog::OnDraw(ImGuiIO&) {
    // Only a starting size: FirstUseEver leaves later resizing by the user alone.
    ImGui::SetNextWindowSize(ImVec2(640, 320), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::TextUnformatted(sink_ ? "Log capture attached." : "No log capture.");
    }
    ImGui::End();
}

SettingsDialog::SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path config_path)
    : ImGuiDialog(drawer), config_path_(std::move(config_path)) {
    drawer->AddDialog(this);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::OnDraw(ImGuiIO&) {
    if (ImGui::Begin("Settings", nullptr,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("Configuration: %s", config_path_.string().c_str());
    }
    ImGui::End();
}

AchievementsOverlayDialog::AchievementsOverlayDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer,
                                                     Runtime* runtime,
                                                     system::AchievementManager* achievements)
    : ImGuiDialog(drawer),
      immediate_drawer_(immediate_drawer),
      runtime_(runtime),
      achievements_(achievements) {
    drawer->AddDialog(this);
}

AchievementsOverlayDialog::~AchievementsOverlayDialog() = default;

void AchievementsOverlayDialog::OnDraw(ImGuiIO&) {
    if (ImGui::Begin("Achievements", nullptr,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(achievements_ ? "Achievements of this title." : "No achievements.");
    }
    ImGui::End();
}

AchievementToastDialog::AchievementToastDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer,
                                               Runtime* runtime)
    : AchievementNotificationDialog(drawer), immediate_drawer_(immediate_drawer), runtime_(runtime) {
    drawer->AddDialog(this);
}

AchievementToastDialog::~AchievementToastDialog() = default;

void AchievementToastDialog::OnAchievementEvent(const system::AchievementEvent&) {
    ++event_count_;
    // A further event moves the one deadline instead of queuing a second notice: events at 12000
    // and 15000 ms keep it up until 20000.
    show_until_ms_ = SDL_GetTicks64() + kToastMs;
}

void AchievementToastDialog::OnDraw(ImGuiIO& io) {
    // The deadline starts at 0, so nothing is drawn before the first event.
    if (SDL_GetTicks64() >= show_until_ms_) return;
    // The pivot (0.5, 1) puts the window's bottom centre at this point: on a 1280x720 display, at
    // (640, 672).
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 48), ImGuiCond_Always,
                            ImVec2(0.5f, 1.0f));
    if (ImGui::Begin("##achievement_toast", nullptr, kOverlayFlags))
        ImGui::TextUnformatted("Achievement unlocked");
    ImGui::End();
}

}  // namespace tern::ui
