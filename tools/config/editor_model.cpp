#include "tools/config/editor_model.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hostapi/profile_ini.h"
#include "hostapi/text_compare.h"

namespace config {
namespace {

using kel_settings::kKeybindCount;
using kel_settings::kKeybindRows;
using kel_settings::kVideoSettingCount;
using kel_settings::kVideoSettingRows;

constexpr const char* kDisplay = "display";
constexpr const char* kKeybinds = "keybinds";

std::string ExeFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n > 0 && static_cast<size_t>(n) < sizeof buf) {
        std::string exe(buf, static_cast<size_t>(n));
        size_t slash = exe.find_last_of('/');
        if (slash != std::string::npos) return slash == 0 ? "/" : exe.substr(0, slash);
    }
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

std::string ReadString(const std::string& path, const char* section, const char* key, const char* fallback,
                       uint32_t size) {
    std::string buf(size, '\0');
    uint32_t n = hostapi::GetPrivateProfileStringA(section, key, fallback, buf.data(), size, path.c_str());
    buf.resize(n);
    return buf;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string SettingsFolder() {
    const char* base = std::getenv("LOCALAPPDATA");
    if (base != nullptr && *base != '\0' && std::strlen(base) < 520) return std::string(base) + "/KELTalvane";
    return ExeFolder() + "/settings";
}

void MigrateLegacyDisplayKeys(const std::string& path) {
    if (!FileExists(path)) return;
    if (!ReadString(path, kDisplay, "display_mode", "", 16).empty()) return;
    std::string fullscreen = ReadString(path, kDisplay, "fullscreen", "", 16);
    if (fullscreen.empty()) return;
    std::string exclusive = ReadString(path, kDisplay, "fullscreen_exclusive", "", 16);
    hostapi::WritePrivateProfileStringA(
        kDisplay, "display_mode", kel_settings::DisplayModeFromLegacy(fullscreen, exclusive), path.c_str());
}

std::string ShownKey(const std::string& key) { return key.empty() ? kel_settings::kNoKeys : key; }

EditorModel::EditorModel(std::string folder) : folder_(std::move(folder)) {
    SetDefaultVideo();
    SetDefaultKeys();
}

std::string EditorModel::SettingsPath() const { return folder_ + "/settings.ini"; }

void EditorModel::SetDefaultVideo() {
    for (int i = 0; i < kVideoSettingCount; ++i) video_[i] = kVideoSettingRows[i].defaultIndex;
}

void EditorModel::SetDefaultKeys() {
    for (int i = 0; i < kKeybindCount; ++i) {
        kel_settings::KeyPair pair = kel_settings::SplitKeyList(kKeybindRows[i].defaultKeys);
        primary_[i] = std::move(pair.primary);
        alternate_[i] = std::move(pair.alternate);
    }
}

void EditorModel::Load() {
    std::string path = SettingsPath();
    MigrateLegacyDisplayKeys(path);
    for (int i = 0; i < kVideoSettingCount; ++i) {
        const kel_settings::VideoSettingRow& row = kVideoSettingRows[i];
        std::string text = ReadString(path, kDisplay, row.key, row.values[row.defaultIndex], 256);
        video_[i] = kel_settings::MatchVideoValue(row, text);
    }
    for (int i = 0; i < kKeybindCount; ++i) {
        std::string list =
            ReadString(path, kKeybinds, kKeybindRows[i].flag, kKeybindRows[i].defaultKeys, 192);
        if (list == kel_settings::kNoKeys) list.clear();
        kel_settings::KeyPair pair = kel_settings::SplitKeyList(list);
        primary_[i] = std::move(pair.primary);
        alternate_[i] = std::move(pair.alternate);
    }
}

void EditorModel::OnWindowCreated() {
    std::string marker = folder_ + "/open-controls.flag";
    if (FileExists(marker)) {
        ::unlink(marker.c_str());
        ShowTab(kTabControls);
    } else {
        ShowTab(kTabVideo);
    }
}

void EditorModel::ShowTab(int tab) {
    tab_ = tab;
    captureRow_ = -1;
    switch (tab) {
        case kTabVideo:
            status_ =
                "Video: the same options as the in-game F1 menu. Click Save; they apply the next time the "
                "game starts.";
            break;
        case kTabControls:
            status_ =
                "Controls: select an action, click Change key (or double-click), then press the key you "
                "want.";
            break;
        default:
            status_ = "About: Kel Talvane settings.";
            break;
    }
}

void EditorModel::ResetCurrentTab() {
    if (tab_ == kTabVideo) {
        SetDefaultVideo();
        status_ = "Default video settings restored. Click Save to keep them.";
        changed_ = true;
    } else if (tab_ == kTabControls) {
        SetDefaultKeys();
        captureRow_ = -1;
        status_ = "Default keys restored. Click Save to keep them.";
        changed_ = true;
    } else {
        status_ = "Nothing to reset on this tab.";
    }
}

bool EditorModel::SaveSettings() {
    std::string path = SettingsPath();
    ::mkdir(folder_.c_str(), 0755);  // already there is fine; any other failure shows in the writes
    MigrateLegacyDisplayKeys(path);
    // Every key gets the value the editor shows, so a text it could not read is replaced by the value the
    // game takes from it too.
    bool ok = hostapi::WritePrivateProfileStringA(kDisplay, "schema", "2", path.c_str());
    for (int i = 0; ok && i < kVideoSettingCount; ++i) {
        const kel_settings::VideoSettingRow& row = kVideoSettingRows[i];
        ok = hostapi::WritePrivateProfileStringA(kDisplay, row.key, row.values[video_[i]], path.c_str());
    }
    for (int i = 0; ok && i < kKeybindCount; ++i) {
        std::string list = kel_settings::JoinKeyList(primary_[i], alternate_[i]);
        if (list.empty()) list = kel_settings::kNoKeys;
        ok = hostapi::WritePrivateProfileStringA(kKeybinds, kKeybindRows[i].flag, list.c_str(), path.c_str());
    }
    if (!ok) {
        const int reason = errno;
        status_ = "Could not save " + path + ": " + std::strerror(reason) + ".";
        prompt_ = Prompt::kSaveFailed;
        return false;
    }
    changed_ = false;
    status_ = "Saved. The game reads %LOCALAPPDATA%\\KELTalvane\\settings.ini when it starts.";
    return true;
}

void EditorModel::SetVideoValue(int row, int index) {
    if (row < 0 || row >= kVideoSettingCount || index < 0 || index >= kVideoSettingRows[row].count) return;
    if (video_[row] == index) return;
    video_[row] = index;
    changed_ = true;
}

void EditorModel::BeginKeyCapture(bool alternate) {
    if (selected_ < 0 || selected_ >= kKeybindCount) {
        status_ = "Select an action in the list first.";
        return;
    }
    captureRow_ = selected_;
    captureSlot_ = alternate ? 1 : 0;
    char text[200];
    std::snprintf(text, sizeof text, "Press the new %s for \"%s\"  (Esc cancels).",
                  alternate ? "alternate key" : "key", kKeybindRows[selected_].label);
    status_ = text;
}

void EditorModel::HandleCapturedKey(int code, bool shiftDown) {
    if (captureRow_ < 0) return;
    if (code == 27) {
        captureRow_ = -1;
        status_ = "Cancelled.";
        return;
    }
    switch (code) {
        case 18:
        case 91:
        case 92:
        case 112:
        case 115:
        case 122:
        case 164:
        case 165:
            status_ =
                kel_settings::KeyNameFromVirtualKey(code, false) +
                " is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.";
            return;
        default:
            break;
    }
    std::string name = kel_settings::KeyNameFromVirtualKey(code, shiftDown);
    if (name.empty()) {
        status_ = "That key can't be mapped.";
        return;
    }
    // A key is bound to one input at most: take it away from the others.
    bool moved = false;
    auto same = [&](const std::string& key) { return hostapi::EqualsIgnoreCase(key, name); };
    for (int i = 0; i < kKeybindCount; ++i) {
        if (i == captureRow_) continue;
        if (same(primary_[i])) {
            primary_[i].clear();
            moved = true;
        }
        if (same(alternate_[i])) {
            alternate_[i].clear();
            moved = true;
        }
    }
    if (captureSlot_ == 0) {
        primary_[captureRow_] = name.substr(0, kel_settings::kPrimaryKeyMax);
    } else {
        alternate_[captureRow_] = name.substr(0, kel_settings::kAlternateKeyMax);
    }
    if (moved) {
        status_ = name + " was moved here.";
    } else {
        char text[220];
        std::snprintf(text, sizeof text, "\"%s\" is now %s.", kKeybindRows[captureRow_].label, name.c_str());
        status_ = text;
    }
    captureRow_ = -1;
    changed_ = true;
}

void EditorModel::ClearSelectedBinding() {
    if (selected_ < 0 || selected_ >= kKeybindCount) {
        status_ = "Select an action in the list first.";
        return;
    }
    primary_[selected_].clear();
    alternate_[selected_].clear();
    changed_ = true;
    status_ = "Cleared. Click Save to keep the change.";
}

bool EditorModel::RequestClose() {
    // A close while the failure box shows answers the box first; the changes are still unsaved.
    if (prompt_ == Prompt::kSaveFailed) prompt_ = Prompt::kNone;
    if (prompt_ != Prompt::kNone) return false;
    if (!changed_) return true;
    prompt_ = Prompt::kSaveBeforeClose;
    return false;
}

bool EditorModel::AnswerClosePrompt(CloseAnswer answer) {
    prompt_ = Prompt::kNone;
    switch (answer) {
        case CloseAnswer::kYes:
            return SaveSettings();
        case CloseAnswer::kNo:
            return true;
        case CloseAnswer::kCancel:
            return false;
    }
    return false;
}

}  // namespace config
