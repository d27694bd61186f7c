// The game executable from the outside: start-up failures, a title that ends
// by itself, and a window closed while the title runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "generated/default/standin_entry.h"
#include "generated/default/title_data.h"
#include "runtime/memory/guest_layout.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowTitle = test::kGameWindowTitle;

// Each test gets its own temporary folder, which holds the game folder, the captured output and
// the settings folder with the log, so no run sees the files of another test.
class StartupTest : public ::testing::Test {
  protected:
    StartupTest() { fs::create_directories(game_); }

    // A game folder whose default.xex starts at the given entry.
    void WriteStandInGame(uint32_t entry) { test::WriteStandInGame(game_, entry); }

    // Roots the environment of the process in the temporary folder, which is why LogFile finds the
    // log below dir_.
    test::KeltalvaneProcess::Env Env() const { return test::GameTestEnv(dir_.path()); }

    // Takes the arguments by value because it appends --headless=true to them. Tests that need a
    // run without that flag, or a process they can act on while it is alive, start it themselves.
    test::ProcessResult Run(std::vector<std::string> args, fs::path program = {}) {
        args.push_back("--headless=true");
        return test::RunKeltalvane(std::move(args), dir_ / "output.txt", Env(), std::move(program));
    }

    // The log file of the run (in the settings folder).
    std::string LogFile() const {
        return test::ReadFileText((dir_ / "KELTalvane" / "logs" / "keltalvane.log").string());
    }

    // dir_ has to stay declared before game_: members are initialised in that order, and the path
    // of game_ is built from dir_.
    test::TempDir dir_;
    fs::path game_ = dir_ / "game";
};

TEST_F(StartupTest, EachStartupFailureGivesItsLineAndExitCodeOne) {
    // A path that exists but is a file gets the same "does not exist" line as a path that is
    // absent.
    fs::path file_root = dir_.Write("not-a-folder", "x");
    fs::path empty_root = dir_ / "empty";
    fs::create_directories(empty_root);
    fs::path folder_xex = dir_ / "folder-xex";
    // Makes default.xex itself a folder, so the name is there but is no file to load.
    fs::create_directories(folder_xex / "default.xex");
    fs::path refused = dir_ / "refused";
    fs::create_directories(refused);
    dir_.Write("refused/default.xex", "this is not an executable image");

    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string line;  // a regular expression
    };
    // The expected texts are regular expressions, so the parentheses and backslashes of the loader
    // line are escaped. Its status is matched as C and seven more hex digits, whichever failure
    // code the loader gives. The plugin case uses the root without an image, so the plugin's
    // failure has to be reported although the image is missing too.
    std::vector<Case> cases = {
        {"root is a file",
         {"--game_data_root=" + file_root.string()},
         "--game_data_root does not exist: " + file_root.string()},
        {"root absent",
         {"--game_data_root=" + (dir_ / "absent").string()},
         "--game_data_root does not exist: " + (dir_ / "absent").string()},
        {"entry missing",
         {"--game_data_root=" + empty_root.string()},
         "Entrypoint XEX not found: " + (empty_root / "default.xex").string()},
        {"entry is a folder",
         {"--game_data_root=" + folder_xex.string()},
         "Entrypoint XEX not found: " + (folder_xex / "default.xex").string()},
        {"entry refused by the loader",
         {"--game_data_root=" + refused.string()},
         R"(Failed to load XEX \(game:\\default\.xex\): C[0-9A-F]{7})"},
        {"GPU plugin missing",
         {"--game_data_root=" + empty_root.string(), "--gpu_plugin=nosuchplugin"},
         R"(Failed to load GPU plugin 'nosuchplugin'\. See log for details\.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcessResult result = Run(c.args);
        EXPECT_EQ(result.exit_code, 1);
        // The dot does not match a line break in this grammar, so the level, the category and the
        // message have to stand on one line of the output.
        EXPECT_TRUE(std::regex_search(result.output, std::regex("\\[error\\] \\[core\\] .*" + c.line)))
            << result.output;
    }
}

TEST_F(StartupTest, MissingGameFilesBesideTheProgramEndStartupBeforeAnyWindow) {
    // A program folder of its own, without a game folder beside the program.
    fs::path program = dir_ / "bin" / "keltalvane";
    // The folder has to exist first, because copy_file does not create the parents of its target.
    fs::create_directories(program.parent_path());
    fs::copy_file(test::KeltalvanePath(), program);
    // No --game_data_root is given, so the program falls back to the game folder beside itself,
    // and the copy has none there.
    test::ProcessResult result = Run({}, program);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(std::regex_search(
        result.output,
        std::regex(
            R"(\[error\] \[core\] .*Startup: game files missing \(expected game/default\.xex beside the executable\))")))
        << result.output;
    // The failure has to come before the runtime is set up, not merely end with the right code.
    EXPECT_EQ(result.output.find("Startup: runtime initialized"), std::string::npos);
}

// On a desktop the same failure shows the error box with the game-file text, and the process
// still ends with code 1 once the player has closed it.
TEST_F(StartupTest, MissingGameFilesShowTheErrorBoxOnTheDesktop) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    fs::path program = dir_ / "bin" / "keltalvane";
    fs::create_directories(program.parent_path());
    fs::copy_file(test::KeltalvanePath(), program);
    test::KeltalvaneProcess::Env env = Env();
    env["CI"] = std::nullopt;  // an unattended run would write the box to standard error instead
    // An empty optional takes the variable out of the environment, so SDL chooses its video driver
    // itself and can reach the real display.
    env["SDL_VIDEODRIVER"] = std::nullopt;
    // Started directly and not through Run: the box needs a run without --headless=true, and the
    // process has to stay alive while the box is looked at.
    test::KeltalvaneProcess process({}, dir_ / "output.txt", env, program);

    const unsigned long box = test::FindWindowByTitle("Kel Talvane", -1, std::chrono::seconds(60));
    ASSERT_NE(box, 0ul) << "no error box appeared\n" << test::ReadFileText((dir_ / "output.txt").string());
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(test::WindowScreenRect(box, x, y, w, h));
    // Kept beside the build for whoever wants to see it.
    const fs::path shot = fs::path(KEL_BUILD_DIR) / "test-screenshots" / "startup_error_box.png";
    fs::create_directories(shot.parent_path());
    EXPECT_EQ(test::RunProgram({"import", "-window", std::to_string(box), shot.string()}), 0);
    std::vector<test::Pixel> pixels;
    ASSERT_TRUE(test::ScreenArea(x, y, w, h, pixels));
    std::set<int> colours;
    // Packs the three channels into one number, so (255, 0, 0) becomes 0xFF0000, and the set then
    // counts distinct colours. A blank box would give a single one; text on a background gives at
    // least two.
    for (const test::Pixel& p : pixels) colours.insert(p.r << 16 | p.g << 8 | p.b);
    EXPECT_GE(colours.size(), 2u) << "the box shows no text";
    EXPECT_TRUE(process.Running()) << "the process waits for the player to close the box";

    ASSERT_TRUE(test::RequestWindowClose(box));
    // Only after the box is closed can the process end, so the wait comes after the close request
    // and has its own limit.
    test::ProcessResult result = process.Wait(std::chrono::seconds(30));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("Startup: game files missing"), std::string::npos) << result.output;
}

TEST_F(StartupTest, HelpListsEveryFlagWithItsDefaultAndDescriptionAndExitsZero) {
    // Run is not used because it would add --headless=true, and --help has to work as the only
    // argument.
    test::ProcessResult result =
        test::RunKeltalvane({"--help"}, dir_ / "output.txt", Env());  // no display needed, no window made
    EXPECT_EQ(result.exit_code, 0) << result.output;
    const std::string& out = result.output;
    // The usage line has to be the very first output; position 0 lets the search match nowhere
    // else.
    EXPECT_EQ(out.rfind("usage: keltalvane [--flag=value ...]\n", 0), 0u) << out;
    // Entries with two lines also fix that the description follows directly below its flag. The
    // vsync entry stops before the default, so only its name and type are checked.
    for (const char* line : {
             "  --headless=<bool>  (default: \"false\")\n",
             "  --kel_disable_live_menu=<bool>  (default: \"true\")\n"
             "      Force XamUserGetSigninState=0 (defense-in-depth for LIVE menu)\n",
             "  --game_data_root=<text>  (default: \"\")\n",
             "  --vsync=<bool>",  // declared by the GPU plugin
             "\nKel Talvane:\n",
         }) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    EXPECT_EQ(out.find("Startup"), std::string::npos) << "the game did not start";
    EXPECT_FALSE(fs::exists(dir_ / "KELTalvane" / "logs")) << "nor did its logging";
}

TEST_F(StartupTest, FlagsThatSetNothingGetOneWarningEachAndTheGameStillStarts) {
    WriteStandInGame(title::kStandInEntryReturn);
    // The four bad arguments are a misspelling with a close match, a name close to nothing, a
    // known flag without its value, and a misspelling that also differs in case.
    test::ProcessResult result = Run({"--game_data_root=" + game_.string(), "--log_levl=debug", "--zzqqxxw=1",
                                      "--fullscreen", "--Kel_Frame_Limt=30"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("Startup: loaded game executable"), std::string::npos) << result.output;
    // The last text ends after the suggestion, so what follows it on that line is left open.
    const std::vector<std::string> warnings = {
        "Unknown flag --log_levl (did you mean --log_level?); it is ignored. keltalvane --help lists the "
        "flags",
        "Unknown flag --zzqqxxw; it is ignored. keltalvane --help lists the flags",
        "Flag --fullscreen needs a value (--fullscreen=VALUE); it is ignored",
        "Unknown flag --Kel_Frame_Limt (did you mean --kel_frame_limit?)",
    };
    for (const std::string& warning : warnings) {
        // Puts a backslash before each character that has a meaning in a regular expression, since
        // the warnings are plain text: "(did you mean --log_level?)" becomes "\(did you mean
        // --log_level\?\)". In the replacement, $& stands for the characters matched.
        const std::regex line("\\[warning\\] \\[core\\] .*" +
                              std::regex_replace(warning, std::regex(R"([.?()\[\]+])"), R"(\$&)"));
        // The iterator keeps a pointer to the expression and positions in the output, so both have
        // to be named objects that outlive it. Counting the matches, rather than searching once,
        // also catches a warning given twice.
        auto found = std::sregex_iterator(result.output.begin(), result.output.end(), line);
        EXPECT_EQ(std::distance(found, std::sregex_iterator()), 1) << warning << "\n" << result.output;
    }
    // Flags that were given correctly in the same run must not be warned about.
    EXPECT_EQ(result.output.find("Unknown flag --game_data_root"), std::string::npos);
    EXPECT_EQ(result.output.find("Unknown flag --headless"), std::string::npos);
}

TEST_F(StartupTest, TitleThatEndsByItselfQuitsTheLoopAndTearsDown) {
    WriteStandInGame(title::kStandInEntryReturn);
    test::ProcessResult result =
        Run({"--game_data_root=" + game_.string(), "--gpu_plugin=terngpu-xenos", "--log_level=debug"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("Startup: loaded game executable (title=4D5A31C7, media=2B7E6A10)"),
              std::string::npos);
    EXPECT_NE(
        result.output.find("Startup: runtime initialized (headless=true, renderer=terngpu-xenos, input=sdl)"),
        std::string::npos);
    EXPECT_NE(result.output.find("Initializing shader storage for title 4D5A31C7..."), std::string::npos);
    EXPECT_NE(result.output.find("Game profile: resolution="), std::string::npos);
    size_t complete = result.output.find("Execution complete");
    size_t shutdown = result.output.find("keltalvane shutting down");
    // Both positions are checked before they are compared: npos is the largest size_t, so a
    // missing shutdown line would otherwise pass as coming after the completion line.
    ASSERT_NE(complete, std::string::npos) << result.output;
    ASSERT_NE(shutdown, std::string::npos) << result.output;
    EXPECT_LT(complete, shutdown);
    // A title that returns from its entry takes the normal tear-down, not the path of a closed
    // window.
    EXPECT_EQ(result.output.find("Window closing"), std::string::npos);
}

// A game folder copied from a system that gave the image's name in capitals:
// found as every other game path is, without regard to case.
TEST_F(StartupTest, AnImageNamedInCapitalsIsFoundAndStarts) {
    WriteStandInGame(title::kStandInEntryReturn);
    // Renaming leaves only the name in capitals in the folder, so a lookup that respects case
    // would find nothing.
    fs::rename(game_ / "default.xex", game_ / "DEFAULT.XEX");
    test::ProcessResult result = Run({"--game_data_root=" + game_.string(), "--gpu_plugin=terngpu-xenos"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find("Entrypoint XEX not found"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Startup: loaded game executable"), std::string::npos) << result.output;
}

TEST_F(StartupTest, TitleEntryReadsTheTableValuesOfOurRegionFilledAtLaunch) {
    WriteStandInGame(title::kStandInEntryReadTitleData);
    test::ProcessResult result = Run({"--game_data_root=" + game_.string()});
    EXPECT_EQ(result.exit_code, 0) << result.output;

    size_t own = 0;
    // Counts the data that lie in our region, which is the number the launch has to report. The
    // first comparison keeps the subtraction from going below zero. The second works on the
    // offset, so no end address has to be formed: an offset of kTitleDataSize is the first one
    // outside.
    for (const title::TitleDatum* d : title::AllTitleData()) {
        if (d->address >= tern::memory::kTitleDataBase &&
            d->address - tern::memory::kTitleDataBase < tern::memory::kTitleDataSize)
            ++own;
    }
    size_t written = result.output.find("Title data: " + std::to_string(own) +
                                        " values written to our region at 84000000");
    ASSERT_NE(written, std::string::npos) << result.output;

    std::smatch read;
    // The raw string has the delimiter re because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain one. The groups are the text, the float and the
    // eight hex digits. The match refers into result.output, which must stay unchanged while read
    // is used.
    ASSERT_TRUE(std::regex_search(result.output, read,
                                  std::regex(R"re(Stand-in title read "([^"]*)", (\S+), ([0-9A-F]{8}))re")))
        << result.output;
    // The region has to be filled before the title's code reads from it.
    EXPECT_LT(written, size_t(read.position(0)));
    const title::TitleDatum* text = title::FindTitleDatum("gfx: texture creation failed message");
    const title::TitleDatum* factor = title::FindTitleDatum("effects: sine curve factor");
    const title::TitleDatum* slot = title::FindTitleDatum("StreamedSound vtable: destroy");
    // The three lookups are checked here because the lines below dereference them.
    ASSERT_TRUE(text && factor && slot);
    EXPECT_EQ(read[1].str(), text->text);
    // Compared exactly, so the title has to print enough digits for the same float to come back;
    // nine significant digits are enough for any float.
    EXPECT_EQ(std::stof(read[2].str()), factor->f32);
    // Read as an unsigned number in base 16, since addresses such as 84000000 do not fit a signed
    // 32-bit value.
    EXPECT_EQ(uint32_t(std::stoul(read[3].str(), nullptr, 16)), slot->u32);
    // Without this, a slot left at zero on both sides would also count as equal.
    EXPECT_NE(slot->u32, 0u);
}

TEST_F(StartupTest, WindowThatCannotBeMadeEndsStartupUnlessHeadless) {
    WriteStandInGame(title::kStandInEntryReturn);
    test::KeltalvaneProcess::Env env = Env();
    env["SDL_VIDEODRIVER"] = "dummy";  // makes no native window
    std::string root = "--game_data_root=" + game_.string();

    // The same environment is used for both runs, so the headless flag alone decides between
    // ending with code 1 and running the title to its end.
    test::ProcessResult windowed = test::RunKeltalvane({root}, dir_ / "output.txt", env);
    EXPECT_EQ(windowed.exit_code, 1) << windowed.output;
    EXPECT_TRUE(
        std::regex_search(windowed.output, std::regex(R"(\[error\] \[core\] .*Failed to create window)")))
        << windowed.output;
    EXPECT_EQ(windowed.output.find("Execution complete"), std::string::npos) << windowed.output;

    test::ProcessResult headless = test::RunKeltalvane({root, "--headless=true"}, dir_ / "output.txt", env);
    EXPECT_EQ(headless.exit_code, 0) << headless.output;
    EXPECT_EQ(headless.output.find("Failed to create window"), std::string::npos) << headless.output;
    EXPECT_NE(headless.output.find("Execution complete"), std::string::npos) << headless.output;
}

// Without a display to show the window on the game says so in one line and ends with code 1; only a
// video driver named outright or the headless flag runs it without a window anyone sees.
TEST_F(StartupTest, WithoutADisplaySaysSoUnlessAWindowlessRunIsChosen) {
    WriteStandInGame(title::kStandInEntryReturn);
    const std::string root = "--game_data_root=" + game_.string();
    // An empty display or driver means the variable is not set at all, which differs from being
    // set to an empty text.
    struct Case {
        const char* name;
        std::optional<std::string> display;
        std::optional<std::string> driver;
        bool headless;
        int exit_code;
        const char* line;  // the one line on standard error; null: none of it
    } cases[] = {
        {"no_display", std::nullopt, std::nullopt, false, 1,
         "keltalvane: no display to show the game window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
        {"display_that_answers_nothing", ":9999", std::nullopt, false, 1,
         "keltalvane: no display to show the game window on (SDL found no X or Wayland display and fell back "
         "to its "},
        {"headless_chosen", std::nullopt, std::nullopt, true, 0, nullptr},
        {"driver_named", std::nullopt, "dummy", true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::KeltalvaneProcess::Env env = Env();
        env["DISPLAY"] = c.display;
        // Cleared in all the cases, since a Wayland session on the testing machine would otherwise
        // count as a display.
        env["WAYLAND_DISPLAY"] = std::nullopt;
        env["SDL_VIDEODRIVER"] = c.driver;
        std::vector<std::string> args{root};
        if (c.headless) args.push_back("--headless=true");
        test::ProcessResult result = test::RunKeltalvane(args, dir_ / "output.txt", env);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
        const std::string said = "no display to show the game window on";
        const size_t at = result.output.find(said);
        if (c.line == nullptr) {
            EXPECT_EQ(at, std::string::npos) << result.output;
            EXPECT_NE(result.output.find("Execution complete"), std::string::npos) << result.output;
        } else {
            EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
            // Searches on from just behind the first find for a second one. If there was no first,
            // at + 1 wraps to 0 and the whole output is searched, which finds nothing either; the
            // check above has then already failed.
            EXPECT_EQ(result.output.find(said, at + 1), std::string::npos) << "said once\n" << result.output;
            EXPECT_EQ(result.output.find("Execution complete"), std::string::npos) << result.output;
        }
    }
}

TEST_F(StartupTest, ClosingTheWindowWhileTheTitleRunsExitsAtOnceWithCodeZero) {
    WriteStandInGame(title::kStandInEntryIdle);
    // Not started through Run, which waits for the end of the process; here the window has to be
    // closed while the title runs. The headless flag still leaves a window that can be found by
    // its title.
    test::KeltalvaneProcess process(
        {"--game_data_root=" + game_.string(), "--headless=true", "--log_level=debug"}, dir_ / "output.txt",
        Env());
    unsigned long window = test::FindWindowByTitle(kWindowTitle, process.pid(), std::chrono::seconds(30));
    ASSERT_NE(window, 0ul) << "no window titled " << kWindowTitle;
    // The title is launched: its main thread idles until it is terminated.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return test::ReadFileText((dir_ / "output.txt").string()).find("Game profile:") !=
                       std::string::npos ||
                   !process.Running();
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(process.Running());
    ASSERT_TRUE(test::RequestWindowClose(window));
    test::ProcessResult result = process.Wait(std::chrono::seconds(30));
    EXPECT_EQ(result.exit_code, 0) << result.output;
    size_t closing = result.output.find("Window closing, shutting down...");
    size_t terminated = result.output.find("Title terminated; hard-exiting process.");
    ASSERT_NE(closing, std::string::npos) << result.output;
    ASSERT_NE(terminated, std::string::npos) << result.output;
    EXPECT_LT(closing, terminated);
    // Closing the window ends the process hard after the title is terminated, so the regular
    // tear-down line seen when a title ends by itself must be missing.
    EXPECT_EQ(result.output.find("keltalvane shutting down"), std::string::npos) << "OnDestroy ran";
    // The log file got everything before the process ended.
    std::string log = LogFile();
    EXPECT_NE(log.find("Window closing, shutting down..."), std::string::npos) << log;
    EXPECT_NE(log.find("Title terminated; hard-exiting process."), std::string::npos) << log;
}

TEST_F(StartupTest, MalformedRestartHandoffExitsBeforeTheApplicationExists) {
    // Each value would slip through a loose number parser: 12x has a number in front, a leading
    // blank is commonly skipped, and 0 and -3 are numbers but not accepted as handles.
    for (std::string handle : {"12x", "0", "-3", " 7"}) {
        SCOPED_TRACE(handle);
        // The trace level shows the most output, so the missing lines below mean that start-up did
        // not get that far.
        test::ProcessResult result = Run({"--kel_restart_wait_handle=" + handle, "--log_level=trace"});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.output.find("Build:"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("starting"), std::string::npos) << result.output;
    }
}

TEST_F(StartupTest, RestartChildWaitsForTheOldInstanceThenStartsUp) {
    // The old instance: a short-lived process, handed over as an inherited process descriptor.
    pid_t old = fork();
    if (old == 0) {
        // A new program, not a copy of this one with its threads' locks.
        execl("/bin/sleep", "sleep", "0.3", nullptr);
        // Reached only if the program could not be started. _exit leaves without running the exit
        // handlers copied from the test process.
        _exit(127);
    }
    // The descriptor becomes readable when the process ends, even before it is reaped, so the game
    // can wait on it although it is not the parent.
    int handle = int(syscall(SYS_pidfd_open, old, 0));
    ASSERT_GE(handle, 0);
    // A process descriptor is opened with close-on-exec set. Clearing the flag keeps it open in
    // the game under the same number, which is what the argument passes on.
    ASSERT_EQ(fcntl(handle, F_SETFD, 0), 0);  // inherited by the child
    // The clock starts a little after the sleep of 300 ms does, so the check below asks for 250 ms
    // and leaves 50 ms for the steps in between.
    auto started = std::chrono::steady_clock::now();
    test::ProcessResult result = Run({"--kel_restart_wait_handle=" + std::to_string(handle),
                                      "--game_data_root=" + (dir_ / "absent").string()});
    close(handle);
    int status;
    // Reaps the ended process, which would otherwise stay as a zombie of the test program.
    waitpid(old, &status, 0);
    // It waited for the old instance, then went on to start (and stopped at the missing game root).
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("--game_data_root does not exist"), std::string::npos) << result.output;
}

TEST_F(StartupTest, RestartHandleThatIsNotAProcessDescriptorIsRefused) {
    // Opened without O_CLOEXEC so that it survives into the game. Its number is well formed,
    // unlike those of the malformed cases, so the refusal has to come from what the descriptor
    // refers to.
    int file = open(dir_.Write("plain", "x").c_str(), O_RDONLY);  // inherited, but not a process
    ASSERT_GE(file, 0);
    test::ProcessResult result =
        Run({"--kel_restart_wait_handle=" + std::to_string(file), "--log_level=trace"});
    close(file);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output.find("Build:"), std::string::npos) << result.output;
}

}  // namespace
