/*
 * Drives config::EditorModel without a window, against a settings.ini in a temporary folder. A
 * test typically puts a file there, loads a model, changes it through the calls the window would
 * make, then checks the model's values, status line and prompt. What reached the disk is read back
 * separately, either as raw bytes or through the profile API, so a mistake in the model's own
 * reading can't hide one in its writing. Load has to come before the other calls, and a key
 * capture also needs the Controls tab and a selected row.
 */
#include "tools/config/editor_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostapi/profile_ini.h"
#include "src/settings_tables.h"
#include "tests/support/settings_file_cases.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using config::CloseAnswer;
using config::EditorModel;
using config::Prompt;

// Positions in kel_settings::kKeybindRows. The model is addressed by row number, so these must
// follow if the table is reordered.
constexpr int kRowA = 0;
constexpr int kRowX = 2;
constexpr int kRowY = 3;
constexpr int kRowStart = 4;
constexpr int kRowDpadUp = 16;

// Gives each test an empty settings folder of its own. The folder exists but settings.ini does
// not, so a test that needs a file calls Put, and one that needs the folder gone removes it first.
class EditorModelTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory(folder_); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a model loads it. Binary mode keeps the bytes exactly as given.
    void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Contents() const { return test::ReadFileText(path_); }
    // Asks the file and not the model. The default "<missing>" tells an absent key from one that
    // is present but empty, and n is the length without the terminating zero.
    std::string Value(const char* section, const char* key) const {
        char buf[256];
        uint32_t n =
            hostapi::GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, path_.c_str());
        return std::string(buf, n);
    }
    // A model loaded from the folder, on the Controls tab with the given row selected.
    EditorModel Controls(int row) {
        EditorModel model(folder_);
        model.Load();
        model.ShowTab(config::kTabControls);
        // A row of -1 leaves nothing selected, which CaptureNeedsASelectionAndEndsWithTheTab
        // relies on.
        model.SelectBinding(row);
        return model;
    }

    test::TempDir temp_;
    // folder_ is built from temp_ and path_ from folder_, so these three must stay in this order.
    const std::string folder_ = temp_.path() + "/KELTalvane";
    const std::string path_ = folder_ + "/settings.ini";
};

TEST_F(EditorModelTest, SettingsFolderFollowsLocalAppData) {
    const char* saved = std::getenv("LOCALAPPDATA");
    // Copied now because a later setenv may invalidate the pointer that getenv returned.
    std::string keep = saved != nullptr ? saved : "";
    ::setenv("LOCALAPPDATA", "/some/where", 1);
    EXPECT_EQ(config::SettingsFolder(), "/some/where/KELTalvane");
    std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    ::setenv("LOCALAPPDATA", "", 1);
    // An empty variable counts as unset: the folder is then "settings" beside the running program,
    // here the test binary.
    EXPECT_EQ(config::SettingsFolder(), exeFolder + "/settings");
    ::setenv("LOCALAPPDATA", std::string(520, 'a').c_str(), 1);
    // A value of 520 characters is not used either and gives the same fallback.
    EXPECT_EQ(config::SettingsFolder(), exeFolder + "/settings");
    ::unsetenv("LOCALAPPDATA");
    EXPECT_EQ(config::SettingsFolder(), exeFolder + "/settings");
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (saved != nullptr) ::setenv("LOCALAPPDATA", keep.c_str(), 1);
}

TEST_F(EditorModelTest, LoadWithoutFileGivesDefaultsAndWritesNothing) {
    EditorModel model(folder_);
    model.Load();
    // videoValue returns an index into the row's values, not the value itself: 1 in row 0 is
    // "borderless", and 3 in row 4 is "msaa2x".
    EXPECT_EQ(model.videoValue(0), 1);
    EXPECT_EQ(model.videoValue(4), 3);
    EXPECT_EQ(model.primaryKey(kRowStart), "2");
    EXPECT_EQ(model.alternateKey(kRowStart), "X,Return");
    EXPECT_FALSE(model.changed());
    // Load must not create the file; only a save or a migration of older keys writes one.
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(EditorModelTest, GarbageOrUnreadableFileLoadsDefaultsAndStaysUntilSave) {
    // Each make function puts something at path_ that yields no settings. Load has to treat all
    // three like a missing file, and closing without saving has to leave them in place.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"binary garbage",
         [](const std::string& path) {
             // The explicit length lets zero bytes into the string. Without it the constructor
             // would stop at the first zero, and the case would test much less.
             std::ofstream(path, std::ios::binary)
                 << std::string("\x00\xff[disp\x00lay]\n=\n\x01\x02", 16) << std::string(5000, '\xfe');
         }},
        {"a folder in its place", [](const std::string& path) { fs::create_directory(path); }},
        {"a link that points at itself",
         [](const std::string& path) { fs::create_symlink(fs::path(path).filename(), path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left a file, folder or link at path_, which would get in the way of the
        // next make.
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        c.make(path_);
        // symlink_status describes the link itself. Following a link that points at itself would
        // end in an error.
        auto before = fs::symlink_status(path_).type();
        std::string bytes = Contents();
        EditorModel model(folder_);
        model.Load();
        model.OnWindowCreated();
        for (int i = 0; i < kel_settings::kVideoSettingCount; ++i)
            EXPECT_EQ(model.videoValue(i), kel_settings::kVideoSettingRows[i].defaultIndex) << i;
        EXPECT_EQ(model.primaryKey(kRowStart), "2");
        EXPECT_EQ(model.alternateKey(kRowStart), "X,Return");
        EXPECT_FALSE(model.changed());
        model.SetVideoValue(2, 1);
        // The answer is only given once RequestClose has returned false, since there is no prompt
        // to answer before that. kNo then drops the vsync change made above.
        EXPECT_TRUE(model.RequestClose() == false && model.AnswerClosePrompt(CloseAnswer::kNo));
        // Nothing was written: the file is what it was.
        EXPECT_EQ(fs::symlink_status(path_).type(), before);
        EXPECT_EQ(Contents(), bytes);
        // A single entry means that no temporary or backup file was left beside settings.ini
        // either.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    }
}

TEST_F(EditorModelTest, LoadMatchesValuesAndKeyLists) {
    // Mixes the ways a value can miss the table: other letter case, a number between two choices,
    // a word that is no number and a number above the range. The key lists cover empty, "(none)",
    // three keys and "(NONE)".
    Put("[display]\ndisplay_mode=BORDERLESS\nframe_rate=45\nvsync=maybe\nanisotropic_override=8\n"
        "[keybinds]\nkeybind_x=\nkeybind_y=(none)\nkeybind_a=Q,W,E\nkeybind_b=(NONE)\n");
    EditorModel model(folder_);
    model.Load();
    EXPECT_EQ(model.videoValue(0), 1);                               // borderless
    // 45 is 15 away from both 30 and 60, and a tie goes to the earlier value.
    EXPECT_EQ(model.videoValue(1), 0);                               // 30
    EXPECT_EQ(model.videoValue(2), 0);                               // default false
    // 8 is compared with the stored values, not with the labels. The nearest is 5, at index 4.
    EXPECT_EQ(model.videoValue(5), 4);                               // 16x
    // The model holds an empty string for no key; ShownKey turns that into "(none)" for display.
    EXPECT_EQ(config::ShownKey(model.primaryKey(kRowX)), "(none)");  // present but empty
    EXPECT_EQ(config::ShownKey(model.alternateKey(kRowX)), "(none)");
    EXPECT_EQ(model.primaryKey(kRowY), "");
    EXPECT_EQ(model.primaryKey(kRowA), "Q");
    // Only the first comma splits the list, so everything after Q stays together as the alternate.
    EXPECT_EQ(model.alternateKey(kRowA), "W,E");
    EXPECT_EQ(model.primaryKey(1), "(NONE)");  // only the exact lower-case word means no key
}

TEST_F(EditorModelTest, LegacyKeysAreMigratedAtStart) {
    // With both older flags set, the exclusive one decides, so the mode becomes "exclusive" and
    // not "borderless".
    Put("[display]\nfullscreen=true\nfullscreen_exclusive=true\n");
    EditorModel model(folder_);
    model.Load();
    // No save has run yet: Load itself writes the migrated key to the file.
    EXPECT_EQ(Value("display", "display_mode"), "exclusive");
    EXPECT_EQ(model.videoValue(0), 2);
    EXPECT_EQ(Value("display", "fullscreen"), "true");  // the older keys stay
}

TEST_F(EditorModelTest, SaveKeepsUnknownKeysAndComments) {
    // Foreign lines stand before, between and after the known keys, so a save that rebuilt the
    // file or a section from the table would lose at least one of them.
    Put("; my notes\n[display]\nlog_level=debug\nvsync=true\n# tuned by hand\n\n[keybinds]\nkeybind_x=\n"
        "custom=1\n\n[elsewhere]\nkeep=me\n");
    EditorModel model(folder_);
    model.Load();
    model.SetVideoValue(2, 0);  // vsync off
    EXPECT_TRUE(model.changed());
    ASSERT_TRUE(model.SaveSettings());
    EXPECT_FALSE(model.changed());
    EXPECT_EQ(model.status(),
              "Saved. The game reads %LOCALAPPDATA%\\KELTalvane\\settings.ini when it starts.");

    // Searched as raw text because comments can't be read through the profile API.
    std::string text = Contents();
    for (const char* kept :
         {"; my notes", "log_level=debug", "# tuned by hand", "custom=1", "[elsewhere]", "keep=me"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }
    EXPECT_EQ(Value("display", "schema"), "2");
    EXPECT_EQ(Value("display", "vsync"), "false");
    // display_mode was not in the file. A save also writes settings that still have their default,
    // so the file afterwards states what the editor showed.
    EXPECT_EQ(Value("display", "display_mode"), "borderless");
    EXPECT_EQ(Value("display", "anisotropic_override"), "3");
    // The empty keybind_x= is written back as the explicit word, which loads as no key again.
    EXPECT_EQ(Value("keybinds", "keybind_x"), "(none)");
    EXPECT_EQ(Value("keybinds", "keybind_start"), "2,X,Return");
    // schema comes before the other display keys that a save adds.
    EXPECT_LT(text.find("schema=2"), text.find("display_mode="));

    // Loading what was saved gives the same model back.
    EditorModel again(folder_);
    again.Load();
    for (int i = 0; i < kel_settings::kVideoSettingCount; ++i)
        EXPECT_EQ(again.videoValue(i), model.videoValue(i));
    for (int i = 0; i < kel_settings::kKeybindCount; ++i) {
        EXPECT_EQ(again.primaryKey(i), model.primaryKey(i));
        EXPECT_EQ(again.alternateKey(i), model.alternateKey(i));
    }
}

TEST_F(EditorModelTest, SaveCreatesTheFolder) {
    // Undoes SetUp so that SaveSettings has to make the folder before it can write.
    fs::remove_all(folder_);
    EditorModel model(folder_);
    model.Load();
    ASSERT_TRUE(model.SaveSettings());
    EXPECT_EQ(Value("display", "present_letterbox"), "true");
}

TEST_F(EditorModelTest, FailedSaveKeepsChangesAndShowsTheError) {
    EditorModel model(folder_);
    model.Load();
    model.SetVideoValue(0, 0);
    // Made after Load, so the model started from defaults and only the save meets the obstacle.
    fs::create_directory(path_);  // something that is no settings file stands in the way
    EXPECT_FALSE(model.SaveSettings());
    EXPECT_EQ(model.prompt(), Prompt::kSaveFailed);
    EXPECT_EQ(model.status(), "Could not save " + path_ + ": Is a directory.");
    // The change must survive a failed save, or a later close would drop it without asking.
    EXPECT_TRUE(model.changed());
    model.DismissPrompt();
    EXPECT_EQ(model.prompt(), Prompt::kNone);
}

TEST_F(EditorModelTest, FailedSaveNamesTheSystemsReason) {
    fs::remove_all(folder_);
    // A plain file takes the folder's name, so the path to settings.ini runs through something
    // that is no directory. The reason shown therefore differs from the test above.
    temp_.Write("KELTalvane", "a file where the settings folder belongs");
    EditorModel model(folder_);
    model.Load();
    // Nothing was changed, yet the save still tries to write and reports the failure.
    EXPECT_FALSE(model.SaveSettings());
    EXPECT_EQ(model.status(), "Could not save " + path_ + ": Not a directory.");
}

// Closing the window while the failure box shows closes the box, then asks about the unsaved changes.
TEST_F(EditorModelTest, CloseWhileTheFailureBoxShowsAsksToSave) {
    EditorModel model(folder_);
    model.Load();
    model.SetVideoValue(0, 0);
    fs::create_directory(path_);
    ASSERT_FALSE(model.SaveSettings());
    EXPECT_FALSE(model.RequestClose());
    // The close request replaces the kSaveFailed prompt; the two are never shown together because
    // the model holds one prompt at a time.
    EXPECT_EQ(model.prompt(), Prompt::kSaveBeforeClose);
    EXPECT_FALSE(model.AnswerClosePrompt(CloseAnswer::kYes));  // the save fails again: the window stays
    EXPECT_EQ(model.prompt(), Prompt::kSaveFailed);
    // Asking again and answering kNo is the way out when saving can't succeed, so the user is not
    // stuck in the window.
    EXPECT_FALSE(model.RequestClose());
    EXPECT_TRUE(model.AnswerClosePrompt(CloseAnswer::kNo));
}

// Runs one key through a capture per case. Refused keys leave the capture open and the row
// untouched, Escape ends it without a change, and accepted keys end it and replace just the half
// of the row that was asked for.
TEST_F(EditorModelTest, KeyCapture) {
    struct Case {
        const char* name;
        int row;
        bool alternate;
        // A virtual-key code, as VirtualKeyFromScancode produces it: 77 is M and 115 is F4.
        int code;
        bool shift;
        bool stillCapturing;
        const char* status;
        const char* primary;  // of the row afterwards
        const char* alternateKey;
    } cases[] = {
        {"F4 is the host's", kRowStart, false, 115, false, true,
         "F4 is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.", "2",
         "X,Return"},
        {"Alt is the host's", kRowStart, false, 18, false, true,
         "Alt is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.", "2",
         "X,Return"},
        {"the left Windows key is the host's", kRowStart, false, 91, true, true,
         "Key91 is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.", "2",
         "X,Return"},
        {"F1, F11 and the sided Alt keys too", kRowStart, false, 112, false, true,
         "F1 is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.", "2",
         "X,Return"},
        {"F11", kRowStart, false, 122, false, true,
         "F11 is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.", "2",
         "X,Return"},
        {"right Alt", kRowStart, false, 165, false, true,
         "Alt is used by the host (F1 Settings, Esc quit, F4 SDK, Alt+Enter) and can't be assigned.", "2",
         "X,Return"},
        {"a key without a name", kRowStart, false, 0, false, true, "That key can't be mapped.", "2",
         "X,Return"},
        {"Escape cancels", kRowStart, false, 27, false, false, "Cancelled.", "2", "X,Return"},
        {"a new key", kRowY, false, 77, false, false, "\"Y\" is now M.", "M", ""},
        {"a new alternate replaces the whole rest", kRowStart, true, 77, false, false, "\"Start\" is now M.",
         "2", "M"},
        {"Shift alone", kRowY, false, 16, true, false, "\"Y\" is now Shift.", "Shift", ""},
        {"Shift held with Up", kRowY, true, 38, true, false, "Shift+Up was moved here.", "P", "Shift+Up"},
        {"Ctrl is not reserved", kRowY, false, 17, false, false, "\"Y\" is now Ctrl.", "Ctrl", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is saved here, so each case starts again from the default keys.
        EditorModel model = Controls(c.row);
        model.BeginKeyCapture(c.alternate);
        ASSERT_TRUE(model.capturing());
        model.HandleCapturedKey(c.code, c.shift);
        EXPECT_EQ(model.capturing(), c.stillCapturing);
        EXPECT_EQ(model.status(), c.status);
        EXPECT_EQ(model.primaryKey(c.row), c.primary);
        EXPECT_EQ(model.alternateKey(c.row), c.alternateKey);
        // A change is expected exactly when the capture ended with a key other than Escape, code
        // 27.
        EXPECT_EQ(model.changed(), !c.stillCapturing && c.code != 27);
    }
}

TEST_F(EditorModelTest, CapturedKeyMovesFromOtherInputs) {
    EditorModel model = Controls(kRowStart);
    model.BeginKeyCapture(false);
    EXPECT_EQ(model.status(), "Press the new key for \"Start\"  (Esc cancels).");
    model.HandleCapturedKey(32, false);  // Space, bound to "A (confirm)"
    EXPECT_EQ(model.status(), "Space was moved here.");
    EXPECT_EQ(model.primaryKey(kRowStart), "Space");
    EXPECT_EQ(model.alternateKey(kRowStart), "X,Return");
    // Space leaves a gap: Semicolon stays the alternate and does not move up to primary.
    EXPECT_EQ(config::ShownKey(model.primaryKey(kRowA)), "(none)");
    EXPECT_EQ(model.alternateKey(kRowA), "Semicolon");
    ASSERT_TRUE(model.SaveSettings());
    // The gap can't be stored, since joining an empty primary gives just "Semicolon". The next
    // load would read that as the primary key.
    EXPECT_EQ(Value("keybinds", "keybind_a"), "Semicolon");
    EXPECT_EQ(Value("keybinds", "keybind_start"), "Space,X,Return");

    // Shift+Up leaves "D-pad up" with no key at all.
    model.SelectBinding(kRowX);
    model.BeginKeyCapture(true);
    EXPECT_EQ(model.status(), "Press the new alternate key for \"X\"  (Esc cancels).");
    model.HandleCapturedKey(38, true);
    EXPECT_EQ(model.primaryKey(kRowDpadUp), "");
    ASSERT_TRUE(model.SaveSettings());
    // "D-pad up" had Shift+Up as its only key. After the move its list is empty and is saved as
    // the word for no key.
    EXPECT_EQ(Value("keybinds", "keybind_dpad_up"), "(none)");
    EXPECT_EQ(Value("keybinds", "keybind_x"), "L,Shift+Up");
}

TEST_F(EditorModelTest, CaptureNeedsASelectionAndEndsWithTheTab) {
    // With no row selected, starting a capture and clearing a binding are both refused with the
    // same message.
    EditorModel model = Controls(-1);
    model.BeginKeyCapture(false);
    EXPECT_FALSE(model.capturing());
    EXPECT_EQ(model.status(), "Select an action in the list first.");
    model.ClearSelectedBinding();
    EXPECT_EQ(model.status(), "Select an action in the list first.");

    model.SelectBinding(kRowY);
    model.BeginKeyCapture(false);
    ASSERT_TRUE(model.capturing());
    // Leaving the tab ends the capture without assigning anything; otherwise the next key pressed
    // on the Video tab would still be taken as a binding.
    model.ShowTab(config::kTabVideo);
    EXPECT_FALSE(model.capturing());
    EXPECT_EQ(model.primaryKey(kRowY), "P");
    EXPECT_FALSE(model.changed());
}

TEST_F(EditorModelTest, ClearAndReset) {
    EditorModel model = Controls(kRowA);
    model.ClearSelectedBinding();
    EXPECT_EQ(model.primaryKey(kRowA), "");
    EXPECT_EQ(model.alternateKey(kRowA), "");
    EXPECT_EQ(model.status(), "Cleared. Click Save to keep the change.");
    // Reset acts on the tab that is showing: keys here, video values further down, and nothing on
    // the About tab.
    model.ResetCurrentTab();
    EXPECT_EQ(model.primaryKey(kRowA), "Space");
    EXPECT_EQ(model.status(), "Default keys restored. Click Save to keep them.");

    model.ShowTab(config::kTabVideo);
    model.SetVideoValue(4, 0);
    model.ResetCurrentTab();
    EXPECT_EQ(model.videoValue(4), 3);
    EXPECT_EQ(model.status(), "Default video settings restored. Click Save to keep them.");

    model.ShowTab(config::kTabAbout);
    EXPECT_EQ(model.status(), "About: Kel Talvane settings.");
    model.ResetCurrentTab();
    EXPECT_EQ(model.status(), "Nothing to reset on this tab.");
}

TEST_F(EditorModelTest, ClosingWithUnsavedChanges) {
    Put("[display]\nvsync=true\n");
    const std::string before = Contents();
    struct Case {
        CloseAnswer answer;
        bool closes;
        const char* vsyncAfter;
    } cases[] = {
        {CloseAnswer::kCancel, false, "true"},
        {CloseAnswer::kNo, true, "true"},
        {CloseAnswer::kYes, true, "false"},
    };
    for (const Case& c : cases) {
        // Rewritten for each answer, since kYes changes the file and every case must start with
        // vsync=true.
        Put(before);
        EditorModel model(folder_);
        model.Load();
        EXPECT_TRUE(model.RequestClose());  // nothing changed: closes at once
        // vsync=true loads as index 1, so 0 is a real change. Without one, the next RequestClose
        // would close at once.
        model.SetVideoValue(2, 0);
        EXPECT_FALSE(model.RequestClose());
        EXPECT_EQ(model.prompt(), Prompt::kSaveBeforeClose);
        EXPECT_EQ(model.AnswerClosePrompt(c.answer), c.closes);
        EXPECT_EQ(model.prompt(), Prompt::kNone);
        // Read from the file: only kYes may have turned it to "false".
        EXPECT_EQ(Value("display", "vsync"), c.vsyncAfter);
        if (c.answer == CloseAnswer::kCancel) {
            EXPECT_TRUE(model.changed());
            EXPECT_EQ(Contents(), before);
        }
    }
}

TEST_F(EditorModelTest, MarkerOpensTheControlsTabOnce) {
    // The marker counts by being there; it is created empty.
    std::ofstream(folder_ + "/open-controls.flag") << "";
    EditorModel model(folder_);
    model.Load();
    model.OnWindowCreated();
    EXPECT_EQ(model.tab(), config::kTabControls);
    // OnWindowCreated must delete the marker after using it, or each later start would open on
    // Controls too.
    EXPECT_FALSE(fs::exists(folder_ + "/open-controls.flag"));

    EditorModel next(folder_);
    next.Load();
    next.OnWindowCreated();
    EXPECT_EQ(next.tab(), config::kTabVideo);
    EXPECT_EQ(next.status(),
              "Video: the same options as the in-game F1 menu. Click Save; they apply the next time the game "
              "starts.");
}

}  // namespace

namespace {

// The table the game's tests read too: both programs take the same value from the same file.
TEST_F(EditorModelTest, SharedCasesGiveTheEditorTheirValue) {
    constexpr int kVsyncRow = 2;
    const kel_settings::VideoSettingRow& row = kel_settings::kVideoSettingRows[kVsyncRow];
    // Guards the fixed row number: if the table is reordered, the test stops here and does not
    // compare another setting's values.
    ASSERT_STREQ(row.key, "vsync");
    for (const test::SettingsFileCase& c : test::SettingsFileCases()) {
        SCOPED_TRACE(c.name);
        Put(c.content);
        EditorModel model(folder_);
        model.Load();
        // Turns the index back into the text that stands in the file, so both checks can use the
        // same expected string.
        EXPECT_STREQ(row.values[model.videoValue(kVsyncRow)], c.editor_vsync);
        // Save writes the value shown, so the file then says what the game took from it.
        ASSERT_TRUE(model.SaveSettings());
        EXPECT_EQ(Value("display", "vsync"), c.editor_vsync);
    }
}

}  // namespace
