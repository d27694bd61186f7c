// The overlay's key rebinding page: the 24 pad inputs' key lists, key capture by polling the whole
// keyboard, and the rule that a key belongs to at most one input.

#include <cstdio>

#include "hostapi/profile_ini.h"
#include "hostapi/text_compare.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"
#include "runtime/ui/virtual_key.h"
#include "src/host_overlay_dialog.h"

namespace {

// Row 0 starts the rebind-all run, and the rows up to kKeysBackRow stand for the inputs, shifted
// by one: page row 1 edits key_rows_[0], page row 24 edits key_rows_[23].
constexpr int kRebindAllRow = 0;
constexpr int kKeysBackRow = 25;
constexpr const char* kKeybindsSection = "keybinds";

// Keys a capture never takes: the overlay's own keys, the window system's and the modifiers' generic
// codes (the sided ones are read instead).
bool NeverCaptured(uint32_t vk) {
    // The generic codes must be refused by name because 16 to 18 and 27 lie inside the first range
    // of Bindable. A left Shift press sets both 16 and 160, and the ascending scan in PollCapture
    // would meet 16 first and bind it at once.
    switch (vk) {
        case 16:
        case 17:
        case 18:  // generic Shift, Ctrl, Alt
        case 27:  // Escape
        case 91:
        case 92:  // system keys
        case 112:
        case 115:
        case 122:  // F1, F4, F11
        case 164:
        case 165:  // Alt
            return true;
        default:
            return false;
    }
}

// PollCapture asks this after NeverCaptured and after its own handling of sided Shift and Ctrl
// (160 to 163), which are outside these ranges. A code refused here is passed over, and the scan
// goes on to the next one.
bool Bindable(uint32_t vk) {
    return (vk >= 9 && vk <= 90) || (vk >= 96 && vk <= 135) || (vk >= 186 && vk <= 192) ||
           (vk >= 219 && vk <= 222);
}

}  // namespace

// A non-empty flag wins over settings.ini. An empty flag is ambiguous, so the file decides: a
// stored list is used, kNoKeys means the input was unbound on purpose, and no entry brings in the
// row's default keys.
void HostOverlayDialog::LoadKeybinds() {
    std::string ini;
    for (int i = 0; i < kel_settings::kKeybindCount; ++i) {
        const kel_settings::KeybindRow& row = kel_settings::kKeybindRows[size_t(i)];
        std::string list = tern::cvar::GetFlagByName(row.flag);
        if (list.empty()) {
            // The path is prepared only when the first empty flag turns up, then reused for the
            // later rows.
            if (ini.empty()) ini = PrepareSettingsIni();
            char stored[256];
            hostapi::GetPrivateProfileStringA(kKeybindsSection, row.flag, "", stored, sizeof(stored),
                                              ini.c_str());
            // A missing entry and an entry with an empty value both read as an empty string here,
            // so both give the defaults. This is why ApplyKeybind never writes an empty value.
            if (stored[0] == '\0') {
                list = row.defaultKeys;
            } else if (std::string(stored) == kel_settings::kNoKeys) {
                list.clear();
            } else {
                list = stored;
            }
        }
        key_rows_[size_t(i)] = list;
    }
}

// Takes an input index from 0, not a page row, and pushes key_rows_ to the running flag and to
// settings.ini. The two steps are independent: a rejected flag or a failed write is logged, and
// key_rows_ keeps its value either way.
void HostOverlayDialog::ApplyKeybind(int row) {
    const kel_settings::KeybindRow& bind = kel_settings::kKeybindRows[size_t(row)];
    const std::string& list = key_rows_[size_t(row)];
    if (!tern::cvar::SetFlagByName(bind.flag, list)) {
        TERN_LOG_WARN("core", "host overlay: rejected {}={}", bind.flag, list);
    }
    const std::string ini = PrepareSettingsIni();
    // An unbound input is written as the kNoKeys marker, since LoadKeybinds would take an empty
    // value for a missing one and restore the defaults.
    const char* value = list.empty() ? kel_settings::kNoKeys : list.c_str();
    if (!hostapi::WritePrivateProfileStringA(kKeybindsSection, bind.flag, value, ini.c_str())) {
        TERN_LOG_WARN("core", "host overlay: could not write {}={} to {}", bind.flag, value, ini);
    }
}

// ---- shown texts ----

std::string HostOverlayDialog::KeyValueText(int row) const {
    if (row == kRebindAllRow) return rebind_all_ ? "in progress" : ">";
    if (row < 1 || row > kel_settings::kKeybindCount) return "";
    // CaptureTarget counts inputs from 0 and page rows count from 1, hence row - 1. Only one row
    // can match, so the other rows go on showing their keys during a capture.
    const bool capturing_this = capture_slot_ >= 0 && CaptureTarget() == row - 1;
    if (capturing_this) {
        if (phase_ == KeyCapturePhase::WaitForRelease) return "release all keys...";
        // A rebind-all run asks for just a key because CaptureKey then replaces the whole list
        // instead of one slot.
        const char* what = rebind_all_ ? "key" : capture_slot_ == 0 ? "primary key" : "alternate key";
        return std::string("press ") + what + "...";
    }
    kel_settings::KeyPair keys = kel_settings::SplitKeyList(key_rows_[size_t(row - 1)]);
    const std::string primary = keys.primary.empty() ? kel_settings::kNoKeys : keys.primary;
    const std::string alternate = keys.alternate.empty() ? kel_settings::kNoKeys : keys.alternate;
    return "<  " + primary + " / " + alternate + "  >";
}

std::string HostOverlayDialog::KeysFooter() const {
    if (capture_slot_ < 0) return "Enter/Left = primary, Right = alternate, then press a key. Esc returns.";
    const int target = CaptureTarget();
    // The table is indexed only for a valid target; anything else shows an empty label.
    const char* label = target >= 0 && target < kel_settings::kKeybindCount
                            ? kel_settings::kKeybindRows[size_t(target)].label
                            : "";
    char text[256];
    if (rebind_all_) {
        // rebind_index_ counts from 0, so the first input reads as 1 of 24. Text longer than the
        // buffer is cut, not overrun.
        std::snprintf(text, sizeof(text), "Waiting for: %s (%d of %d).  Esc = skip, Backspace = clear.",
                      label, rebind_index_ + 1, kel_settings::kKeybindCount);
    } else {
        std::snprintf(text, sizeof(text), "Waiting for: %s (%s).  Esc = cancel, Backspace = clear.", label,
                      capture_slot_ == 0 ? "primary" : "alternate");
    }
    return text;
}

// ---- navigation ----

void HostOverlayDialog::ResetCapture() {
    // The other methods read a negative capture_slot_ as no capture running. The selected row is
    // left alone, so the highlight stays where the capture was.
    capture_slot_ = -1;
    phase_ = KeyCapturePhase::Idle;
    rebind_all_ = false;
    pending_modifier_ = 0;
}

// Slot 0 is the primary key and slot 1 the alternate. Every capture begins by waiting for release;
// otherwise the Enter or arrow press that started it could be taken as the new key.
void HostOverlayDialog::StartCapture(int slot) {
    rebind_all_ = false;
    capture_slot_ = slot;
    phase_ = KeyCapturePhase::WaitForRelease;
    release_wait_start_ = 0;
    pending_modifier_ = 0;
    prev_key_down_ = {};
}

void HostOverlayDialog::StartRebindAll() {
    // StartCapture clears rebind_all_, so the flag has to be set after this call.
    StartCapture(0);
    rebind_all_ = true;
    rebind_index_ = 0;
    // Page row 1 shows input 0; AdvanceCapture keeps the same offset between keys_row_ and
    // rebind_index_.
    keys_row_ = 1;
    Note("rebind-all start");
}

void HostOverlayDialog::KeysKey(int vertical, bool left, bool right, bool activate) {
    // Keys pressed during a capture are meant for PollCapture and must not move the selection as
    // well.
    if (capture_slot_ >= 0) return;
    if (vertical != 0) {
        // Adding kKeyRowCount keeps the remainder from going negative: moving by -1 from row 0
        // gives the last row.
        keys_row_ = (keys_row_ + vertical + kKeyRowCount) % kKeyRowCount;
        return;
    }
    if (keys_row_ == kRebindAllRow) {
        if (activate) StartRebindAll();
        return;
    }
    if (keys_row_ == kKeysBackRow) {
        if (activate) {
            ResetCapture();
            page_ = OverlayPage::VideoSettings;
        }
        return;
    }
    // Left and Enter both choose the primary key, so left wins if left and right arrive together.
    if (left || activate) {
        StartCapture(0);
    } else if (right) {
        StartCapture(1);
    }
}

void HostOverlayDialog::KeysPadActions() {
    constexpr uint16_t kUp = 0x0001, kDown = 0x0002, kLeft = 0x0004, kRight = 0x0008, kA = 0x1000,
                       kB = 0x2000;
    if (capture_slot_ >= 0) {
        // B abandons the entire capture, including the rest of a rebind-all run. Keys already
        // bound in that run stay bound, because CaptureKey applies each one at once.
        if (new_buttons_ & kB) ResetCapture();
        return;
    }
    if (new_buttons_ & kUp) KeysKey(-1, false, false, false);
    if (new_buttons_ & kDown) KeysKey(1, false, false, false);
    // Evaluated after Up and Down, so Left or Right in the same poll acts on the newly selected
    // row.
    const bool input_row = keys_row_ >= 1 && keys_row_ <= kel_settings::kKeybindCount;
    if (input_row && (new_buttons_ & kLeft)) {
        StartCapture(0);
    } else if (input_row && (new_buttons_ & kRight)) {
        StartCapture(1);
    }
    // Left or Right above may just have started a capture, so the slot is tested again before A
    // acts.
    if (capture_slot_ < 0 && (new_buttons_ & kA)) KeysKey(0, false, false, true);
    // A may in turn have started a capture or left the page, so both are checked before B goes
    // back.
    if (capture_slot_ < 0 && page_ == OverlayPage::RedefineKeys && (new_buttons_ & kB)) {
        ResetCapture();
        page_ = OverlayPage::VideoSettings;
    }
}

// ---- capture ----

int HostOverlayDialog::CaptureTarget() const { return rebind_all_ ? rebind_index_ : keys_row_ - 1; }

// Runs one step of the capture per call. WaitForRelease lasts until no key has been held for
// kReleaseWaitMs; Armed then takes the first key that goes down. Binding or clearing a key goes
// through AdvanceCapture, which ends the capture or returns to WaitForRelease for the next input.
void HostOverlayDialog::PollCapture(bool focused) {
    if (page_ != OverlayPage::RedefineKeys || capture_slot_ < 0) {
        phase_ = KeyCapturePhase::Idle;
        return;
    }
    std::array<bool, 256> down{};
    bool any_held = false;
    // Codes below 8 are mostly mouse buttons and are not polled, so they can neither be bound nor
    // hold up the release wait.
    for (uint32_t vk = 8; vk < 256; ++vk) {
        down[vk] = KeyDown(vk);
        // The generic modifier codes are left out here; a held Shift still counts through its
        // sided code 160 or 161.
        if (down[vk] && vk != 16 && vk != 17 && vk != 18) any_held = true;
    }
    const uint64_t now = Now();
    if (phase_ == KeyCapturePhase::WaitForRelease) {
        if (any_held) {
            // Any held key restarts the quiet period, so kReleaseWaitMs has to pass without
            // interruption.
            release_wait_start_ = 0;
        } else if (release_wait_start_ == 0) {
            // A clock at 0 would read as "not started"; 1 ms early costs nothing.
            release_wait_start_ = now == 0 ? 1 : now;
        } else if (now - release_wait_start_ >= kReleaseWaitMs) {
            phase_ = KeyCapturePhase::Armed;
            pending_modifier_ = 0;
        }
    } else if (phase_ == KeyCapturePhase::Armed && focused) {
        // A press is a key that is down now and was up at the previous poll; holding a key does
        // not repeat it.
        auto pressed = [&](uint32_t vk) { return down[vk] && !prev_key_down_[vk]; };
        // Backspace is code 8 and the scan below starts at 9, so it clears the binding and can
        // never become one.
        if (pressed(tern::ui::kVkBack)) {
            ClearCapturedKey();
        } else {
            bool taken = false;
            for (uint32_t vk = 9; vk < 256 && !taken; ++vk) {
                if (!pressed(vk) || NeverCaptured(vk)) continue;
                // Shift and Ctrl are only remembered on the way down, because another key may
                // follow while they are held. Tapping left Shift sets pending_modifier_ to 16, and
                // the first later poll with both 160 and 161 up binds "Shift".
                if (vk == 160 || vk == 161) {
                    pending_modifier_ = 16;
                    continue;
                }
                if (vk == 162 || vk == 163) {
                    pending_modifier_ = 17;
                    continue;
                }
                if (!Bindable(vk)) continue;
                // Shift alone affects the name; a key pressed with Ctrl held is named as if Ctrl
                // were up.
                const bool shift = down[160] || down[161];
                const std::string name = kel_settings::KeyNameFromVirtualKey(int(vk), shift);
                // A key without a name is not bound, yet it ends this poll's scan, and the capture
                // stays armed for another press.
                if (!name.empty()) CaptureKey(name);
                taken = true;
            }
            // Skipped when another key was taken in this poll, so that one poll never binds twice.
            if (!taken && pending_modifier_ != 0) {
                const bool still_down =
                    pending_modifier_ == 16 ? (down[160] || down[161]) : (down[162] || down[163]);
                if (!still_down) {
                    const char* name = pending_modifier_ == 16 ? "Shift" : "Ctrl";
                    pending_modifier_ = 0;
                    CaptureKey(name);
                }
            }
        }
    }
    // Updated without focus too, so a key pressed in another window and still held when focus
    // returns does not count as a new press.
    prev_key_down_ = down;
}

// Called once a key has been bound or cleared. A single capture ends here, while a rebind-all run
// moves on to the next input until the last one is done.
void HostOverlayDialog::AdvanceCapture() {
    if (!rebind_all_) {
        ResetCapture();
        return;
    }
    const int finished = rebind_index_++;
    // With 24 inputs, finishing index 22 moves on to index 23, and finishing 23 ends the run.
    if (finished < kel_settings::kKeybindCount - 1) {
        keys_row_ = rebind_index_ + 1;
        capture_slot_ = 0;
        // Waiting for release again keeps the key just bound, which is probably still down, from
        // being taken for the next input too.
        phase_ = KeyCapturePhase::WaitForRelease;
        release_wait_start_ = 0;
        pending_modifier_ = 0;
        prev_key_down_ = {};
        return;
    }
    Note("rebind-all done");
    keys_row_ = 0;
    ResetCapture();
}

// Takes the key away from every other input first, then gives it to the target, so that no two
// inputs share it. Each changed list is applied and saved at once.
void HostOverlayDialog::CaptureKey(const std::string& name) {
    const int target = CaptureTarget();
    if (target < 0 || target >= kel_settings::kKeybindCount) {
        ResetCapture();
        return;
    }
    for (int i = 0; i < kel_settings::kKeybindCount; ++i) {
        if (i == target) continue;
        kel_settings::KeyPair keys = kel_settings::SplitKeyList(key_rows_[size_t(i)]);
        bool dropped = false;
        if (!keys.primary.empty() && hostapi::EqualsIgnoreCase(keys.primary, name)) {
            keys.primary.clear();
            dropped = true;
        }
        // Tested separately from the primary slot, since a list loaded from settings.ini may name
        // the same key twice.
        if (!keys.alternate.empty() && hostapi::EqualsIgnoreCase(keys.alternate, name)) {
            keys.alternate.clear();
            dropped = true;
        }
        // Inputs that did not hold the key are not rewritten.
        if (!dropped) continue;
        key_rows_[size_t(i)] = kel_settings::JoinKeyList(keys.primary, keys.alternate);
        ApplyKeybind(i);
    }
    // A rebind-all run replaces the whole list, so an old alternate key is dropped; a single
    // capture keeps the slot that was not chosen.
    if (rebind_all_) {
        key_rows_[size_t(target)] = name;
    } else {
        kel_settings::KeyPair keys = kel_settings::SplitKeyList(key_rows_[size_t(target)]);
        (capture_slot_ == 1 ? keys.alternate : keys.primary) = name;
        key_rows_[size_t(target)] = kel_settings::JoinKeyList(keys.primary, keys.alternate);
    }
    ApplyKeybind(target);
    char line[192];
    std::snprintf(line, sizeof(line), "bound %s <- %s", kel_settings::kKeybindRows[size_t(target)].flag,
                  name.c_str());
    Note(line);
    // Has to come last, as it changes the capture_slot_ and rebind_index_ that the steps above
    // rely on.
    AdvanceCapture();
}

// Backspace empties both slots in a rebind-all run but only the chosen slot in a single capture.
// It then advances just as a bound key does.
void HostOverlayDialog::ClearCapturedKey() {
    const int target = CaptureTarget();
    if (target < 0 || target >= kel_settings::kKeybindCount) {
        ResetCapture();
        return;
    }
    kel_settings::KeyPair keys = kel_settings::SplitKeyList(key_rows_[size_t(target)]);
    if (rebind_all_) {
        keys = {};
    } else if (capture_slot_ == 1) {
        keys.alternate.clear();
    } else {
        keys.primary.clear();
    }
    key_rows_[size_t(target)] = kel_settings::JoinKeyList(keys.primary, keys.alternate);
    ApplyKeybind(target);
    AdvanceCapture();
}
