#pragma once
// What the settings editor shows and edits, apart from how it is drawn: the seven video values, the two
// keys of each pad input, the key capture, the tab, the status line, the prompts, and loading and saving
// settings.ini.

#include <array>
#include <string>

#include "src/settings_tables.h"

namespace config {

inline constexpr int kTabVideo = 0;
inline constexpr int kTabControls = 1;
inline constexpr int kTabAbout = 2;

// The settings folder: "KELTalvane" in the folder named by LOCALAPPDATA, or "settings" beside the
// executable when that variable is missing, empty or 520 characters or longer.
std::string SettingsFolder();

// Writes display_mode from the older fullscreen keys when the file exists, its display_mode is empty or
// missing and its fullscreen is not.
void MigrateLegacyDisplayKeys(const std::string& path);

// A message box the window shows over everything else, titled "Kel Talvane".
enum class Prompt {
    kNone,
    kSaveBeforeClose,  // "Save changes before closing?" with Yes, No and Cancel
    kSaveFailed,       // "The settings could not be saved." with OK
};

enum class CloseAnswer { kYes, kNo, kCancel };

class EditorModel {
  public:
    explicit EditorModel(std::string folder);

    const std::string& folder() const { return folder_; }
    std::string SettingsPath() const;

    // Reads settings.ini once at start, after migrating the older display keys.
    void Load();
    // At window creation: the marker "open-controls.flag" is deleted and opens the Controls tab.
    void OnWindowCreated();

    void ShowTab(int tab);
    void ResetCurrentTab();
    // Writes every setting; true on success. A failure raises the kSaveFailed prompt and puts the file
    // and the system's reason on the status line.
    bool SaveSettings();
    void SetVideoValue(int row, int index);

    // The selected row of the key list (-1 for none).
    void SelectBinding(int row) { selected_ = row; }
    void BeginKeyCapture(bool alternate);
    // A key pressed during a capture, by virtual-key code, with whether Shift is down.
    void HandleCapturedKey(int code, bool shiftDown);
    void ClearSelectedBinding();

    // The Close button, the window's close box or a quit request: true when the window may close now;
    // with unsaved changes the kSaveBeforeClose prompt is raised instead. A kSaveFailed box showing is
    // closed first.
    bool RequestClose();
    // The answer to kSaveBeforeClose: true when the window may close now.
    bool AnswerClosePrompt(CloseAnswer answer);
    // The kSaveFailed box was acknowledged.
    void DismissPrompt() { prompt_ = Prompt::kNone; }

    int videoValue(int row) const { return video_[row]; }
    const std::string& primaryKey(int row) const { return primary_[row]; }
    const std::string& alternateKey(int row) const { return alternate_[row]; }
    bool capturing() const { return captureRow_ >= 0; }
    int captureRow() const { return captureRow_; }
    int captureSlot() const { return captureSlot_; }
    int selectedBinding() const { return selected_; }
    int tab() const { return tab_; }
    bool changed() const { return changed_; }
    const std::string& status() const { return status_; }
    Prompt prompt() const { return prompt_; }

  private:
    void SetDefaultVideo();
    void SetDefaultKeys();

    std::string folder_;
    std::array<int, kel_settings::kVideoSettingCount> video_{};
    std::array<std::string, kel_settings::kKeybindCount> primary_;
    std::array<std::string, kel_settings::kKeybindCount> alternate_;
    int captureRow_ = -1;
    int captureSlot_ = 0;
    int selected_ = 0;
    int tab_ = kTabVideo;
    bool changed_ = false;
    std::string status_;
    Prompt prompt_ = Prompt::kNone;
};

// How the key list shows one key: the name, or "(none)" when empty.
std::string ShownKey(const std::string& key);

}  // namespace config
