/*
 * Declares dialogs that are drawn through OnDraw, each holding what it was given at construction.
 * The debug overlay pulls its numbers through a callback on each draw, while the toast has events
 * pushed to it through OnAchievementEvent and counts them.
 */
#pragma once
// The framework's own dialogs, toggled by its binds: debug overlay, console,
// settings and achievements, and the achievement toast. Each shows itself on
// its drawer when made and leaves it when destroyed.

#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/ui/imgui_drawer.h"

namespace tern {
// Held here by pointer or shared_ptr, or passed by reference, so declarations are enough.
class LogCaptureSink;
class Runtime;
namespace system {
class AchievementManager;
struct AchievementEvent;
}  // namespace system
}  // namespace tern

namespace tern::ui {

class ImmediateDrawer;

// One reading, returned by value from the provider on each draw of the overlay.
struct FrameStats {
    double frames_per_second = 0.0;
    double frame_time_ms = 0.0;
    uint64_t frame_count = 0;
};
using FrameStatsProvider = std::function<FrameStats()>;

class DebugOverlayDialog final : public ImGuiDialog {
  public:
    DebugOverlayDialog(ImGuiDrawer* drawer, FrameStatsProvider provider);
    ~DebugOverlayDialog() override;
    // Takes effect at the next draw; an empty provider falls back to ImGui's own frame rate.
    void SetFrameStatsProvider(FrameStatsProvider provider) { provider_ = std::move(provider); }

  protected:
    void OnDraw(ImGuiIO& io) override;

  private:
    FrameStatsProvider provider_;
};

class ConsoleDialog final : public ImGuiDialog {
  public:
    ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<LogCaptureSink> sink);
    ~ConsoleDialog() override;
    const std::shared_ptr<LogCaptureSink>& sink() const { return sink_; }

  protected:
    void OnDraw(ImGuiIO& io) override;

  private:
    // Shared ownership: the sink lives at least as long as the dialog holds it.
    std::shared_ptr<LogCaptureSink> sink_;
};

class SettingsDialog final : public ImGuiDialog {
  public:
    SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path config_path);
    ~SettingsDialog() override;
    const std::filesystem::path& config_path() const { return config_path_; }

  protected:
    void OnDraw(ImGuiIO& io) override;

  private:
    std::filesystem::path config_path_;
};

class AchievementsOverlayDialog final : public ImGuiDialog {
  public:
    AchievementsOverlayDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer, Runtime* runtime,
                              system::AchievementManager* achievements);
    ~AchievementsOverlayDialog() override;

  protected:
    void OnDraw(ImGuiIO& io) override;

  private:
    // The three pointers are not owned: the dialog never deletes them. A null achievements_ is
    // allowed and shown as no achievements.
    ImmediateDrawer* immediate_drawer_;
    Runtime* runtime_;
    system::AchievementManager* achievements_;
};

// Shows a short notice for each achievement event it is given.
class AchievementNotificationDialog : public ImGuiDialog {
  public:
    using ImGuiDialog::ImGuiDialog;
    virtual void OnAchievementEvent(const system::AchievementEvent& event) = 0;
};

class AchievementToastDialog final : public AchievementNotificationDialog {
  public:
    AchievementToastDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer, Runtime* runtime);
    ~AchievementToastDialog() override;
    void OnAchievementEvent(const system::AchievementEvent& event) override;
    // Counts each event received, also those that come while a notice is still up.
    uint64_t event_count() const { return event_count_; }

  protected:
    void OnDraw(ImGuiIO& io) override;

  private:
    ImmediateDrawer* immediate_drawer_;
    Runtime* runtime_;
    uint64_t event_count_ = 0;
    // In SDL_GetTicks64 milliseconds; 0, or a time gone by, means hidden.
    uint64_t show_until_ms_ = 0;
};

}  // namespace tern::ui
