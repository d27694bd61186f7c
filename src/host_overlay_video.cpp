// The overlay's video page: staged values, their commit to settings.ini and their live application.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "hostapi/profile_ini.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowed_app_context.h"
#include "src/host_overlay_dialog.h"
#include "src/host_pause.h"
#include "src/host_settings.h"

// A live change of a display mode or a render size can hold the UI thread for half a second; tests make
// every live change that slow to show that the overlay's input does not depend on the frame time.
TERN_DEFINE_int32(kel_test_live_apply_stall_ms, 0, "Kel Talvane",
                  "Testing: hold the UI thread this many milliseconds after each live settings change");

namespace {

// These action rows must not be less than kVideoSettingCount, because ChangeValue treats every row
// below that count as a setting.
constexpr int kRedefineKeysRow = 7;
constexpr int kCloseMenuRow = 8;
constexpr int kQuitGameRow = 9;

const kel_settings::VideoSettingRow& VideoRow(int index) {
    return kel_settings::kVideoSettingRows[size_t(index)];
}

// The older full-screen keys become display_mode before the first write adds a display_mode of its
// own, so that the choice they stood for is not lost. False when the write failed.
bool MigrateLegacyDisplayMode(const std::string& ini) {
    std::error_code ec;
    // Without a settings.ini there is nothing to carry over, which counts as success.
    if (!std::filesystem::exists(ini, ec)) return true;
    char mode[16], fullscreen[16], exclusive[16];
    hostapi::GetPrivateProfileStringA("display", "display_mode", "", mode, sizeof(mode), ini.c_str());
    hostapi::GetPrivateProfileStringA("display", "fullscreen", "", fullscreen, sizeof(fullscreen),
                                      ini.c_str());
    // An existing display_mode always wins, so the conversion has no effect once one has been
    // written.
    if (mode[0] != '\0' || fullscreen[0] == '\0') return true;
    hostapi::GetPrivateProfileStringA("display", "fullscreen_exclusive", "", exclusive, sizeof(exclusive),
                                      ini.c_str());
    return hostapi::WritePrivateProfileStringA(
        "display", "display_mode", kel_settings::DisplayModeFromLegacy(fullscreen, exclusive), ini.c_str());
}

}  // namespace

void HostOverlayDialog::LoadVideoSettings() {
    // current_ holds, for each setting, an index into that row's values. Copying it to committed_
    // marks everything as unchanged, so a commit straight after loading writes nothing.
    for (int i = 0; i < kel_settings::kVideoSettingCount; ++i) {
        current_[size_t(i)] =
            kel_settings::MatchVideoValue(VideoRow(i), kel_settings::GetSettingValue(VideoRow(i).key));
    }
    committed_ = current_;
}

std::string HostOverlayDialog::VideoValueText(int row) const {
    if (row >= 0 && row < kel_settings::kVideoSettingCount) {
        const kel_settings::VideoSettingRow& setting = VideoRow(row);
        const int index = current_[size_t(row)];
        std::string text = std::string("<  ") + setting.valueLabels[index] + "  >";
        // Judged by the staged value, so the mark appears while the user is still choosing.
        if (kel_settings::NeedsRestart(setting.key, setting.values[index])) text += "  (restart)";
        return text;
    }
    if (row == kRedefineKeysRow) return ">";
    if (row == kQuitGameRow && quit_armed_) return "press again to quit";
    return "";
}

// Handles one action per call, with vertical movement first. Enter reaches ChangeValue as
// direction 0.
void HostOverlayDialog::VideoKey(int vertical, bool left, bool right, bool activate) {
    if (vertical != 0) {
        video_row_ = (video_row_ + vertical + kVideoRowCount) % kVideoRowCount;
        // Leaving the row disarms quitting, so the two presses must come without a move between
        // them.
        quit_armed_ = false;
    } else if (left) {
        ChangeValue(-1);
    } else if (right) {
        ChangeValue(1);
    } else if (activate) {
        ChangeValue(0);
    }
}

void HostOverlayDialog::VideoPadActions() {
    constexpr uint16_t kUp = 0x0001, kDown = 0x0002, kLeft = 0x0004, kRight = 0x0008, kA = 0x1000,
                       kB = 0x2000;
    if (new_buttons_ & kUp) VideoKey(-1, false, false, false);
    if (new_buttons_ & kDown) VideoKey(1, false, false, false);
    // Left and Right are dropped on the action rows; the row is read after Up and Down have moved
    // it.
    if (video_row_ < kel_settings::kVideoSettingCount) {
        if (new_buttons_ & kLeft) ChangeValue(-1);
        if (new_buttons_ & kRight) ChangeValue(1);
    }
    if (page_ == OverlayPage::VideoSettings && (new_buttons_ & kA)) ChangeValue(0);
    // A may just have left this page, and B must not then close the menu as well.
    if (page_ == OverlayPage::VideoSettings && (new_buttons_ & kB)) CloseMenu();
}

// Steps a setting, where 0 (Enter or A) counts as one step forward, or runs an action row.
// Settings are only staged in current_; nothing is saved or applied until CommitVideoChanges.
void HostOverlayDialog::ChangeValue(int direction) {
    if (video_row_ < kel_settings::kVideoSettingCount) {
        const int count = VideoRow(video_row_).count;
        const int step = direction == 0 ? 1 : direction;
        int& index = current_[size_t(video_row_)];
        // Adding count makes the step wrap at both ends: index 0 of 3 with step -1 gives 2.
        index = (index + step + count) % count;
        quit_armed_ = false;
        return;
    }
    if (direction != 0) return;
    switch (video_row_) {
        case kRedefineKeysRow:
            OpenKeysPage();
            break;
        case kCloseMenuRow:
            CloseMenu();
            break;
        case kQuitGameRow:
            // The first press only arms quitting, which VideoValueText shows as a prompt; the
            // second press carries it out.
            if (!quit_armed_) {
                quit_armed_ = true;
                break;
            }
            // Staged changes are saved before the window is asked to close, but not applied to a
            // game that is ending.
            CommitVideoChanges(false);
            kel_pause::Shutdown();
            AskWindowToClose();
            break;
        default:
            break;
    }
}

// Writes the settings that differ from the last commit, then, if asked, applies them on the UI
// thread. The file is written immediately, while the live change may run later.
void HostOverlayDialog::CommitVideoChanges(bool apply_now) {
    std::vector<VideoChange> changes;
    bool saved = true;
    for (int i = 0; i < kel_settings::kVideoSettingCount; ++i) {
        // A setting changed and then changed back compares equal and is not written.
        if (current_[size_t(i)] == committed_[size_t(i)]) continue;
        const kel_settings::VideoSettingRow& row = VideoRow(i);
        const char* value = row.values[current_[size_t(i)]];
        changes.push_back({row.key, value});
        const std::string ini = PrepareSettingsIni();
        // Must run before the write of row.key, which may itself be display_mode and would then
        // hide the older keys from the conversion.
        bool written = MigrateLegacyDisplayMode(ini);
        // The write stands to the left of && so that it is still attempted after an earlier
        // failure.
        written = hostapi::WritePrivateProfileStringA("display", "schema", "2", ini.c_str()) && written;
        written = hostapi::WritePrivateProfileStringA("display", row.key, value, ini.c_str()) && written;
        if (!written) {
            TERN_LOG_WARN("core", "host overlay: could not write {}={} to {}", row.key, value, ini);
            saved = false;
        }
    }
    // Taken over even if a write failed, since the values still hold for this session;
    // save_failed_ makes BuildNotice say that they were not saved.
    committed_ = current_;
    save_failed_ = !saved;
    if (!apply_now || changes.empty()) return;
    // The deferred call holds a bare this pointer and may run after the dialog is gone. The weak
    // pointer lets it notice that and do nothing.
    std::weak_ptr<int> alive = alive_;
    auto apply = [this, alive, changes = std::move(changes)] {
        if (alive.lock()) ApplyVideoChangesLive(changes);
    };
    // A supplied defer_to_ui takes precedence over the window; with neither, the changes are
    // applied before this method returns.
    if (env_.defer_to_ui) {
        env_.defer_to_ui(std::move(apply));
    } else if (window_) {
        window_->app_context().CallInUIThreadDeferred(std::move(apply));
    } else {
        apply();
    }
}

void HostOverlayDialog::ApplyVideoChangesLive(const std::vector<VideoChange>& changes) {
    for (const VideoChange& change : changes) {
        // True means that the value only takes effect after a restart.
        const bool restart = kel_settings::ApplyVideoSettingLive(change.key, change.value);
        char line[160];
        std::snprintf(line, sizeof(line), "apply %s=%s -> %s", change.key.c_str(), change.value.c_str(),
                      restart ? "restart required" : "live");
        Note(line);
        TERN_LOG_INFO("core", "settings: {}", line);
    }
    if (!changes.empty() && changes.back().key == "resolution_scale") scale_line_logged_ = false;
    const int stall_ms = FLAGS_kel_test_live_apply_stall_ms_storage_().load();
    // Capped at five seconds, whatever the flag says.
    if (stall_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(stall_ms, 5000)));
    BuildNotice();
    // Counted from the end of the changes, so a slow one does not use up the suppression time.
    bind_suppression_end_ = Now() + kBindSuppressMs;
}

// Looks at every setting's current value, not just the latest changes, so a restart still owed
// from an earlier commit stays in the list.
void HostOverlayDialog::BuildNotice() {
    std::string list;
    for (int i = 0; i < kel_settings::kVideoSettingCount; ++i) {
        const kel_settings::VideoSettingRow& row = VideoRow(i);
        if (!kel_settings::NeedsRestart(row.key, row.values[current_[size_t(i)]])) continue;
        if (!list.empty()) list += ", ";
        list += row.label;
    }
    // A restart would start from what settings.ini holds, so a failed write must not promise it.
    if (save_failed_) {
        notice_ = "Settings could not be saved; they last until the game closes.";
    } else if (!list.empty()) {
        notice_ = "Restart required for: " + list;
    } else {
        notice_.clear();
    }
    // Set even for an empty notice; only a notice with text is logged.
    notice_expiry_ = Now() + kNoticeMs;
    if (!notice_.empty()) TERN_LOG_INFO("core", "settings: {}", notice_);
}
