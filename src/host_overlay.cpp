/*
 * Drives the in-game menu as a state machine on page_, steered by bind callbacks, window key
 * events, a keyboard poll and a pad poll. F1 and the pad chord meet in Toggle, Escape in OnEscape,
 * both behind a debounce; CloseMenu commits staged video changes and may lead on to the restart
 * prompt. RunFrame polls keys, capture and pads, derives input blocking and the pause from page_,
 * draws, applies pad actions, then derives both again. Hooks in env_ take precedence over the
 * runtime and window, and pad reads and blocker changes share HostInputMutex.
 */
#include "src/host_overlay.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/input/input_system.h"
#include "runtime/input/input_types.h"
#include "runtime/logging/logging.h"
#include "runtime/runtime.h"
#include "runtime/ui/binds.h"
#include "runtime/ui/virtual_key.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowed_app_context.h"
#include "src/host_overlay_dialog.h"
#include "src/host_pause.h"
#include "src/host_restart.h"
#include "src/host_settings.h"
#include "src/live_menu.h"

namespace {

constexpr int64_t kOverlayInputOrder = 100000;
constexpr const char* kSettingsBindId = "bind_kel_host_settings";
constexpr const char* kQuitBindId = "bind_kel_host_quit";
constexpr const char* kOpenKeysMarker = "open-keys.flag";

// The debounce compares texts, so every source is one of these.
constexpr const char* kSourceF1 = "F1";
constexpr const char* kSourceChord = "Back+Start";
constexpr const char* kSourceEscape = "ESC";

constexpr uint16_t kPadStart = 0x0010;
constexpr uint16_t kPadBack = 0x0020;

class KelHostOverlayImpl final : public KelHostOverlay {
  public:
    KelHostOverlayImpl(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window)
        : dialog_(new HostOverlayDialog(drawer, window)) {
        if (drawer) drawer->AddDialog(dialog_);
    }
    ~KelHostOverlayImpl() override { delete dialog_; }
    KelHostOverlayImpl(const KelHostOverlayImpl&) = delete;
    KelHostOverlayImpl& operator=(const KelHostOverlayImpl&) = delete;

    void ReloadSettings() override {
        kel_settings::LoadSettingsIni();
        dialog_->LoadVideoSettings();
        dialog_->LoadKeybinds();
    }

  private:
    // Owned: created in the constructor and deleted in the destructor. The dialog's own destructor
    // still calls the window and the drawer, so both must outlive this object.
    HostOverlayDialog* dialog_;
};

}  // namespace

// ---- construction ----

HostOverlayDialog::HostOverlayDialog(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window,
                                     HostOverlayEnvironment environment)
    : tern::ui::ImGuiDialog(drawer), window_(window), env_(std::move(environment)) {
    // Table defaults go in first, so the rows hold defined values before the two loaders run.
    for (int i = 0; i < kel_settings::kVideoSettingCount; ++i) {
        current_[size_t(i)] = kel_settings::kVideoSettingRows[size_t(i)].defaultIndex;
    }
    for (int i = 0; i < kel_settings::kKeybindCount; ++i) {
        key_rows_[size_t(i)] = kel_settings::kKeybindRows[size_t(i)].defaultKeys;
    }
    LoadVideoSettings();
    LoadKeybinds();
    tern::ui::RegisterBind(kSettingsBindId, "F1", "Toggle Kel Talvane host video settings (Pellam-style)",
                           [this] { OnSettingsBind(); });
    tern::ui::RegisterBind(kQuitBindId, "Escape", "Open Kel Talvane quit prompt (Pellam-style)",
                           [this] { OnQuitBind(); });
    if (window_) window_->AddInputListener(this, kOverlayInputOrder);
    Note("ctor");
}

HostOverlayDialog::~HostOverlayDialog() {
    // Gives back the input blocker if this dialog holds one. The binds go next because their
    // callbacks capture this and must not fire on a destroyed dialog.
    SetInputBlocked(false);
    tern::ui::UnregisterBind(kSettingsBindId);
    tern::ui::UnregisterBind(kQuitBindId);
    if (window_) window_->RemoveInputListener(this);
    if (imgui_drawer()) imgui_drawer()->RemoveDialog(this);
}

// ---- the world ----

uint64_t HostOverlayDialog::Now() const {
    if (env_.now_ms) return env_.now_ms();
    // Milliseconds from a monotonic clock, so a change of the system time cannot upset the
    // debounce, the notice expiry or the bind suppression.
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

bool HostOverlayDialog::KeyDown(uint32_t vk) const {
    if (env_.key_down) return env_.key_down(vk);
    return tern::ui::IsVirtualKeyDown(vk);
}

bool HostOverlayDialog::GameFocused() const {
    if (env_.game_focused) return env_.game_focused();
    return window_ && window_->native_handle() && window_->HasFocus();
}

// Fills one button word per user and says whether the words may be used. With Unavailable or Busy
// from the runtime path, the array is left as the caller passed it.
PadRead HostOverlayDialog::ReadPads(std::array<uint16_t, 4>& buttons) {
    if (env_.read_pads) return env_.read_pads(buttons);
    tern::Runtime* runtime = tern::Runtime::instance();
    if (!runtime) return PadRead::Unavailable;
    tern::input::InputSystem* input = runtime->input_system();
    if (!input || !window_ || !window_->HasActiveState() || !window_->HasFocus()) return PadRead::Unavailable;
    // Only tries the lock, so a frame does not stall while another thread holds the input mutex;
    // PollGamepad then keeps its remembered state and tries again in the next frame.
    std::unique_lock lock(HostInputMutex, std::try_to_lock);
    if (!lock.owns_lock()) return PadRead::Busy;
    for (uint32_t user = 0; user < 4; ++user) {
        tern::input::X_INPUT_STATE state;
        // The result of GetStateForUI is not looked at, so the zeroed state makes a user it leaves
        // unfilled read as having no buttons down.
        std::memset(&state, 0, sizeof(state));
        input->GetStateForUI(user, &state);
        buttons[user] = state.gamepad.buttons;  // be<> gives host order
    }
    return PadRead::Read;
}

void HostOverlayDialog::AskWindowToClose() {
    if (env_.close_window) {
        env_.close_window();
        return;
    }
    if (window_ && window_->open_state() == tern::ui::Window::OpenState::kOpen) window_->RequestClose();
}

void HostOverlayDialog::Note(const std::string& text) const {
    TERN_LOG_INFO("core", "host overlay: {} mode={}", text, int(page_));
}

std::string HostOverlayDialog::PrepareSettingsIni() {
    std::error_code ec;
    std::filesystem::create_directories(kel_settings::GetSettingsFolder(), ec);
    return kel_settings::GetSettingsIniPath();
}

// ---- opening and closing ----

bool HostOverlayDialog::Debounced(const char* source) {
    const uint64_t now = Now();
    if (last_toggle_source_ && std::strcmp(last_toggle_source_, source) == 0 &&
        now - last_toggle_time_ < kDebounceMs) {
        return true;
    }
    last_toggle_source_ = source;
    last_toggle_time_ = now;
    Note(source);
    return false;
}

// One press of F1 or Escape reaches the overlay through the bind, the keyboard poll and, while a page is
// open, the key-down handler. A slow UI thread (a live settings change) can run these far apart, so a
// time window cannot tell them from a second press: the press itself is remembered until the key is up.
void HostOverlayDialog::PressF1() {
    // The flag is set before acting, so the other paths of this press return here until OnKeyUp or
    // RunFrame clears it.
    if (f1_press_acted_) return;
    f1_press_acted_ = true;
    Toggle(kSourceF1);
}

void HostOverlayDialog::PressEscape() {
    if (escape_press_acted_) return;
    escape_press_acted_ = true;
    OnEscape();
}

void HostOverlayDialog::OnSettingsBind() {
    // Binds are ignored until bind_suppression_end_; PollGamepad holds the pad chord to the same
    // limit.
    if (Now() >= bind_suppression_end_) PressF1();
}

void HostOverlayDialog::OnQuitBind() {
    if (Now() >= bind_suppression_end_) PressEscape();
}

void HostOverlayDialog::OpenVideoPage() {
    LoadVideoSettings();
    video_row_ = 0;
    video_first_ = 0;
    scale_line_logged_ = false;
    quit_armed_ = false;
    page_ = OverlayPage::VideoSettings;
}

void HostOverlayDialog::OpenKeysPage() {
    LoadKeybinds();
    keys_row_ = 0;
    keys_first_ = 0;
    ResetCapture();
    page_ = OverlayPage::RedefineKeys;
}

// Closes whatever page is open, prompts included, or opens the video page when none is. A page
// closed this way still goes through CloseMenu, so staged video changes are committed.
void HostOverlayDialog::Toggle(const char* source) {
    if (Debounced(source)) return;
    if (page_ != OverlayPage::Closed) {
        CloseMenu();
        return;
    }
    // Runs even when the marker sends the player on to the key page, because Escape there returns
    // to the video page without loading it again.
    OpenVideoPage();
    // The settings editor leaves this marker to send the player straight to the key bindings.
    std::error_code ec;
    // Called for its side effect of creating the settings folder; the returned path is not needed
    // here.
    PrepareSettingsIni();
    const std::filesystem::path marker = kel_settings::GetSettingsFolder() / kOpenKeysMarker;
    if (!std::filesystem::exists(marker, ec)) return;
    // Removed before the page opens, so the marker works for one opening only. The error_code
    // overloads keep a file system error from throwing.
    std::filesystem::remove(marker, ec);
    OpenKeysPage();
    Note("open-keys");
}

void HostOverlayDialog::OnEscape() {
    if (Debounced(kSourceEscape)) return;
    // Escape steps back one level: from no page to the quit prompt, from the key list to the video
    // page, from a single capture to the key list. The video page and both prompts go through
    // CloseMenu.
    switch (page_) {
        case OverlayPage::Closed:
            page_ = OverlayPage::QuitPrompt;
            selection_ = 0;
            break;
        case OverlayPage::RedefineKeys:
            if (capture_slot_ < 0) {
                ResetCapture();
                page_ = OverlayPage::VideoSettings;
            } else if (rebind_all_) {
                AdvanceCapture();  // skips this input, leaving it as it was
            } else {
                ResetCapture();
            }
            break;
        default:
            CloseMenu();
            break;
    }
}

// Leaves the current page. From the two settings pages the next page is RestartPrompt if at least
// one changed value needs a restart, otherwise Closed; from a prompt it is Closed.
void HostOverlayDialog::CloseMenu() {
    OverlayPage next = OverlayPage::Closed;
    if (page_ == OverlayPage::VideoSettings || page_ == OverlayPage::RedefineKeys) {
        for (int i = 0; i < kel_settings::kVideoSettingCount; ++i) {
            const kel_settings::VideoSettingRow& row = kel_settings::kVideoSettingRows[size_t(i)];
            // Compared before CommitVideoChanges runs, while the differences between the staged
            // and committed choices are still there to see. One such row is enough to decide.
            if (current_[size_t(i)] != committed_[size_t(i)] &&
                kel_settings::NeedsRestart(row.key, row.values[current_[size_t(i)]])) {
                next = OverlayPage::RestartPrompt;
                break;
            }
        }
        CommitVideoChanges(true);
    }
    page_ = next;
    selection_ = 0;
    quit_armed_ = false;
    ResetCapture();
}

// Acts on the highlighted prompt button: 0 is the left one, which keeps playing, and 1 is the
// right one, which quits or restarts.
void HostOverlayDialog::Confirm() {
    if (selection_ == 0) {
        CloseMenu();
        return;
    }
    if (!window_ && !env_.close_window) return;
    if (page_ == OverlayPage::RestartPrompt) {
        // The restart must have started before the window is asked to close. If it fails, the game
        // stays open and a notice is shown for kNoticeMs, 9 seconds.
        const bool started = env_.start_restart ? env_.start_restart() : StartKelRestart();
        if (!started) {
            CloseMenu();
            notice_ = "Restart failed. Your settings are saved for the next launch.";
            notice_expiry_ = Now() + kNoticeMs;
            return;
        }
    }
    // Pausing is shut down before the close request goes out, on the quit and the restart path
    // alike.
    kel_pause::Shutdown();
    AskWindowToClose();
}

void HostOverlayDialog::SetInputBlocked(bool blocked) {
    // RunFrame calls this up to twice a frame, so an unchanged state returns early; that keeps one
    // AddUIInputBlocker matched by one RemoveUIInputBlocker.
    if (blocked == input_blocked_) return;
    tern::Runtime* runtime = tern::Runtime::instance();
    // input_blocked_ stays as it was when there is no input system, so a later call tries again.
    if (!runtime || !runtime->input_system()) return;
    std::lock_guard lock(HostInputMutex);
    if (blocked) {
        runtime->input_system()->AddUIInputBlocker();
    } else {
        runtime->input_system()->RemoveUIInputBlocker();
    }
    input_blocked_ = blocked;
}

// ---- window key events ----

void HostOverlayDialog::OnKeyDown(tern::ui::KeyEvent& event) {
    // Repeats of a held key are dropped before the event is marked handled, so one press moves the
    // selection by one step.
    if (event.prev_state) return;  // auto-repeat
    if (page_ == OverlayPage::RedefineKeys && capture_slot_ >= 0) {
        event.handled = true;  // the capture polls the keyboard itself
        NoteKeyActed(event);
        return;
    }
    if (page_ == OverlayPage::Closed) return;
    // While a page is open, each fresh key press is consumed here, including keys the menu has no
    // use for.
    event.handled = true;
    const uint32_t vk = event.virtual_key;
    if (vk == tern::ui::kVkEscape) {
        NoteKeyActed(event);
        PressEscape();
        return;
    }
    if (vk == tern::ui::kVkF1) {
        NoteKeyActed(event);
        PressF1();
        return;
    }
    int vertical = 0;
    // Virtual key codes of letters equal their upper-case ASCII codes, so W, A, S and D can be
    // compared as characters.
    if (vk == tern::ui::kVkDown || vk == 'S') vertical = 1;
    if (vk == tern::ui::kVkUp || vk == 'W') vertical = -1;
    const bool left = vk == tern::ui::kVkLeft || vk == 'A';
    const bool right = vk == tern::ui::kVkRight || vk == 'D';
    const bool activate = vk == tern::ui::kVkSpace || vk == tern::ui::kVkReturn;
    // Only keys the menu acts on are noted, and before the action, so PollGamepad can mask the pad
    // buttons mapped to them.
    if (vertical != 0 || left || right || activate) NoteKeyActed(event);
    switch (page_) {
        case OverlayPage::VideoSettings:
            VideoKey(vertical, left, right, activate);
            break;
        case OverlayPage::RedefineKeys:
            KeysKey(vertical, left, right, activate);
            break;
        default:
            PromptKey(left, right, activate);
            break;
    }
}

void HostOverlayDialog::OnKeyUp(tern::ui::KeyEvent& event) {
    if (event.virtual_key == tern::ui::kVkF1) f1_press_acted_ = false;
    if (event.virtual_key == tern::ui::kVkEscape) escape_press_acted_ = false;
}

void HostOverlayDialog::NoteKeyActed(const tern::ui::KeyEvent& event) {
    // Bounded: a UI thread held up for long still keeps only the latest keys.
    constexpr size_t kMaxKeys = 32;
    // Drops the oldest entry once 32 are waiting.
    if (keys_acted_.size() >= kMaxKeys) keys_acted_.erase(keys_acted_.begin());
    keys_acted_.emplace_back(event.virtual_key, event.shift_pressed);
}

uint16_t HostOverlayDialog::ButtonsOfKey(uint32_t vk, bool shift) const {
    if (env_.key_buttons) return env_.key_buttons(vk, shift);
    tern::Runtime* runtime = tern::Runtime::instance();
    if (!runtime || !runtime->input_system()) return 0;
    return runtime->input_system()->ButtonsOfKey(vk, shift);
}

void HostOverlayDialog::PromptKey(bool left, bool right, bool activate) {
    if (right) {
        selection_ = 1;
    } else if (left) {
        selection_ = 0;
    }
    if (activate) Confirm();
}

// ---- the frame ----

void HostOverlayDialog::PollGamepad() {
    new_buttons_ = 0;
    std::array<uint16_t, 4> buttons{};
    const PadRead read = ReadPads(buttons);
    if (read == PadRead::Unavailable) {
        // With the remembered state cleared, a button still held when the pads become readable
        // again counts as newly pressed.
        prev_buttons_ = {};
        keys_acted_.clear();
        return;
    }
    // prev_buttons_ and keys_acted_ are kept, so a press made meanwhile, and the keys to mask, are
    // dealt with at the next successful read.
    if (read == PadRead::Busy) return;
    // A key the overlay already acted on also presses the keyboard-mapped pad (Space is A): that
    // press must not act a second time. The mapping is asked now, after any rebinding in between.
    uint16_t acted_by_keys = 0;
    for (const auto& [vk, shift] : keys_acted_) acted_by_keys |= ButtonsOfKey(vk, shift);
    keys_acted_.clear();
    bool chord = false;
    for (size_t user = 0; user < 4; ++user) {
        const uint16_t newly = uint16_t(buttons[user] & ~prev_buttons_[user] & ~acted_by_keys);
        new_buttons_ |= newly;
        // Back must already be down in the previous read. With 0x0020 before and 0x0030 now, newly
        // is 0x0010 and the chord fires; from 0 straight to 0x0030 it does not.
        if ((newly & kPadStart) && (prev_buttons_[user] & kPadBack) && (buttons[user] & kPadBack))
            chord = true;
        // Stores the unmasked word, so a button hidden by acted_by_keys does not show up as new in
        // the next frame while it is still held.
        prev_buttons_[user] = buttons[user];
    }
    if (chord && Now() >= bind_suppression_end_) {
        Toggle(kSourceChord);
        // The press that toggled the menu must not also act on the page it has just opened.
        new_buttons_ = 0;
    }
}

void HostOverlayDialog::PromptPadActions() {
    constexpr uint16_t kPadLeft = 0x0004, kPadRight = 0x0008, kPadA = 0x1000, kPadB = 0x2000;
    // Right wins when both directions arrive in the same frame, as in PromptKey.
    if (new_buttons_ & (kPadLeft | kPadRight)) selection_ = (new_buttons_ & kPadRight) ? 1 : 0;
    if (new_buttons_ & kPadA) Confirm();
    if (new_buttons_ & kPadB) CloseMenu();
}

void HostOverlayDialog::RunFrame(ImGuiIO* io) {
    const bool focused = GameFocused();

    const bool f1 = KeyDown(tern::ui::kVkF1);
    const bool escape = KeyDown(tern::ui::kVkEscape);
    // The poll sees a press on its down edge; if a bind or key event has already acted on it, the
    // call does nothing.
    if (f1 && !prev_f1_down_) PressF1();
    if (escape && !prev_escape_down_) PressEscape();
    // Cleared after the edge tests. This also covers a tap that began and ended between two
    // frames, where the poll never sees the key down.
    if (!f1) f1_press_acted_ = false;
    if (!escape) escape_press_acted_ = false;
    prev_f1_down_ = f1;
    prev_escape_down_ = escape;

    PollCapture(focused);
    PollGamepad();

    const bool open = page_ != OverlayPage::Closed;
    // Set before drawing, so a menu opened by the polls above blocks input and pauses in this same
    // frame.
    SetInputBlocked(open);
    kel_pause::Set(open);

    if (open) {
        if (io) {
            io->WantCaptureMouse = true;
            io->WantCaptureKeyboard = true;
            DrawPage(*io);
        }
        // page_ is read again because a mouse click handled in DrawPage may have changed it. Pad
        // actions come after the drawing, so their effect shows in the next frame.
        switch (page_) {
            case OverlayPage::VideoSettings:
                VideoPadActions();
                break;
            case OverlayPage::RedefineKeys:
                KeysPadActions();
                break;
            case OverlayPage::QuitPrompt:
            case OverlayPage::RestartPrompt:
                PromptPadActions();
                break;
            default:
                break;
        }
        // The page may have closed in this frame: the game gets its input and its frames back at once.
        SetInputBlocked(page_ != OverlayPage::Closed);
        kel_pause::Set(page_ != OverlayPage::Closed);
        // Tied to io rather than to the page, since DrawPage has begun an ImGui window that must
        // be ended even if the page has closed meanwhile.
        if (io) EndPage();
    } else if (!notice_.empty() && Now() <= notice_expiry_ && io) {
        DrawNotice();
    }
}

// ---- the application's interface ----

std::unique_ptr<KelHostOverlay> CreateKelHostOverlay(tern::ui::ImGuiDrawer* drawer,
                                                     tern::ui::Window* window) {
    auto overlay = std::make_unique<KelHostOverlayImpl>(drawer, window);
    return overlay;
}

void ReloadKelHostOverlaySettings(KelHostOverlay* overlay) {
    if (overlay) {
        overlay->ReloadSettings();
    } else {
        kel_settings::LoadSettingsIni();
    }
}
