#pragma once
// The host overlay's dialog: the page state machine, every input path into it (binds, keyboard poll,
// window key events, gamepad poll), the video page with its commit and live application, and the key
// rebinding page with its key capture. The page logic runs without ImGui: RunFrame with a null io does
// everything a drawn frame does except the drawing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ui/imgui_drawer.h"
#include "runtime/ui/ui_event.h"
#include "src/settings_tables.h"

namespace tern::ui {
class Window;
}

enum class OverlayPage : int32_t {
    Closed = 0,
    QuitPrompt = 1,
    VideoSettings = 2,
    RedefineKeys = 3,
    RestartPrompt = 4,
};

enum class KeyCapturePhase : int32_t {
    Idle = 0,
    WaitForRelease = 1,
    Armed = 2,
};

// One staged change of the video page.
struct VideoChange {
    std::string key;
    std::string value;
};

// How a gamepad poll went: read, impossible in this frame (no runtime, input system or focused
// active window: the remembered buttons are forgotten), or skipped because the input mutex is busy.
enum class PadRead { Read, Unavailable, Busy };

// What the overlay reads of the world and asks of it. Each member left empty takes the runtime's own
// answer: the steady clock, the window system's key table, the window's focus, the runtime's pads,
// the restart, the window's close request and the window's UI-thread queue.
struct HostOverlayEnvironment {
    std::function<uint64_t()> now_ms;
    std::function<bool(uint32_t)> key_down;
    std::function<bool()> game_focused;
    // Fills the button words of users 0 to 3 (host byte order).
    std::function<PadRead(std::array<uint16_t, 4>&)> read_pads;
    std::function<bool()> start_restart;
    std::function<void()> close_window;
    std::function<void(std::function<void()>)> defer_to_ui;
    // The pad buttons a key (with Shift held or not) presses through the keyboard mapping.
    std::function<uint16_t(uint32_t, bool)> key_buttons;
};

class HostOverlayDialog final : public tern::ui::ImGuiDialog, public tern::ui::WindowInputListener {
  public:
    static constexpr int kVideoRowCount = 10;
    static constexpr int kKeyRowCount = 26;
    static constexpr uint64_t kDebounceMs = 80;
    static constexpr uint64_t kNoticeMs = 9000;
    static constexpr uint64_t kBindSuppressMs = 400;
    static constexpr uint64_t kReleaseWaitMs = 150;

    HostOverlayDialog(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window,
                      HostOverlayEnvironment environment = {});
    ~HostOverlayDialog() override;

    void LoadVideoSettings();
    void LoadKeybinds();

    // The two bind handlers.
    void OnSettingsBind();
    void OnQuitBind();

    void Toggle(const char* source);
    void OnEscape();
    void CloseMenu();
    void Confirm();
    void SetInputBlocked(bool blocked);
    void OnKeyDown(tern::ui::KeyEvent& event) override;
    void OnKeyUp(tern::ui::KeyEvent& event) override;

    // Video page.
    void ChangeValue(int direction);
    void CommitVideoChanges(bool apply_now);
    void ApplyVideoChangesLive(const std::vector<VideoChange>& changes);

    // Keys page.
    void CaptureKey(const std::string& name);
    void ApplyKeybind(int row);

    // One frame of the overlay; with a null io nothing is drawn.
    void RunFrame(ImGuiIO* io);

    // Shown texts, as the pages draw them.
    std::string VideoValueText(int row) const;
    std::string KeyValueText(int row) const;
    std::string KeysFooter() const;

    // State, for the drawing and for tests.
    OverlayPage page() const { return page_; }
    int selection() const { return selection_; }
    int video_row() const { return video_row_; }
    int keys_row() const { return keys_row_; }
    int capture_slot() const { return capture_slot_; }
    bool rebind_all() const { return rebind_all_; }
    int rebind_index() const { return rebind_index_; }
    KeyCapturePhase phase() const { return phase_; }
    bool quit_armed() const { return quit_armed_; }
    bool input_blocked() const { return input_blocked_; }
    const std::string& notice() const { return notice_; }
    uint64_t notice_expiry() const { return notice_expiry_; }
    uint64_t bind_suppression_end() const { return bind_suppression_end_; }
    const std::string& key_row(int row) const { return key_rows_[size_t(row)]; }
    int current_value(int row) const { return current_[size_t(row)]; }
    int committed_value(int row) const { return committed_[size_t(row)]; }
    void set_video_row(int row) { video_row_ = row; }
    void set_keys_row(int row) { keys_row_ = row; }

  protected:
    void OnDraw(ImGuiIO& io) override { RunFrame(&io); }

  private:
    uint64_t Now() const;
    bool KeyDown(uint32_t vk) const;
    bool GameFocused() const;
    PadRead ReadPads(std::array<uint16_t, 4>& buttons);
    void AskWindowToClose();
    void Note(const std::string& text) const;
    // settings.ini in the settings folder, which is created when missing.
    static std::string PrepareSettingsIni();
    bool Debounced(const char* source);
    // F1 and Escape, from any of their paths: only the first path of one physical press acts.
    void PressF1();
    void PressEscape();
    // Remembers a key the overlay acted on, so the pad poll does not take its mapped buttons again.
    void NoteKeyActed(const tern::ui::KeyEvent& event);
    uint16_t ButtonsOfKey(uint32_t vk, bool shift) const;

    void OpenVideoPage();
    void OpenKeysPage();
    void ResetCapture();
    void StartCapture(int slot);
    void StartRebindAll();
    void AdvanceCapture();
    void ClearCapturedKey();
    int CaptureTarget() const;
    void PollCapture(bool focused);
    void PollGamepad();

    void VideoKey(int vertical, bool left, bool right, bool activate);
    void KeysKey(int vertical, bool left, bool right, bool activate);
    void PromptKey(bool left, bool right, bool activate);
    void VideoPadActions();
    void KeysPadActions();
    void PromptPadActions();
    void BuildNotice();

    void DrawPage(ImGuiIO& io);
    void DrawNotice();
    void EndPage();

    tern::ui::Window* window_;
    HostOverlayEnvironment env_;
    OverlayPage page_ = OverlayPage::Closed;
    int selection_ = 0;
    int video_row_ = 0;
    int video_first_ = 0;
    int keys_row_ = 0;
    int keys_first_ = 0;
    int capture_slot_ = -1;
    bool rebind_all_ = false;
    int rebind_index_ = 0;
    KeyCapturePhase phase_ = KeyCapturePhase::Idle;
    uint64_t release_wait_start_ = 0;
    uint32_t pending_modifier_ = 0;
    std::array<bool, 256> prev_key_down_{};
    float row_height_ = 22.0f;
    bool scale_line_logged_ = false;
    bool quit_armed_ = false;
    std::array<uint16_t, 4> prev_buttons_{};
    uint16_t new_buttons_ = 0;
    bool input_blocked_ = false;
    bool prev_f1_down_ = false;
    bool prev_escape_down_ = false;
    // Set when a path acted on the current press; cleared when the key is seen up.
    bool f1_press_acted_ = false;
    bool escape_press_acted_ = false;
    // Keys the overlay acted on since the last pad poll (virtual key, Shift held).
    std::vector<std::pair<uint32_t, bool>> keys_acted_;
    const char* last_toggle_source_ = nullptr;
    uint64_t last_toggle_time_ = 0;
    std::array<int, kel_settings::kVideoSettingCount> current_{};
    std::array<int, kel_settings::kVideoSettingCount> committed_{};
    bool save_failed_ = false;
    std::string notice_;
    uint64_t notice_expiry_ = 0;
    uint64_t bind_suppression_end_ = 0;
    std::array<std::string, kel_settings::kKeybindCount> key_rows_;
    // Expires with the dialog, so a live application queued to the UI thread never outlives it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
