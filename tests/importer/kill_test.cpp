// An import killed at any moment, over an older game folder with the same file names:
// the prepare modes leave the old folder or the new one whole, the direct mode never a
// file cut short under a game file's name, and the next import ends with the new files
// whole and nothing left beside the folder. The moments are the import's own steps (a
// member extracted, a file written, a folder renamed), where the child kills itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostapi/step_observer.h"
#include "tests/importer/importer_test_util.h"

namespace {

namespace fs = std::filesystem;
using importer_test::FixtureBuild;
using importer_test::MakeFixtureBuild;
using importer_test::MakeGameFolder;
using importer_test::NamesIn;
using importer_test::TempDir;
using importer_test::TreeContents;
using importer_test::WriteFile;
using Tree = std::vector<std::pair<std::string, std::string>>;

constexpr int kKills = 20;

// Set in the child before its import.
long g_steps_before_kill = 0;
std::FILE* g_step_record = nullptr;

void KillAtChosenStep(const char*) {
    if (--g_steps_before_kill == 0) raise(SIGKILL);
}

void RecordStep(const char* step) {
    std::fprintf(g_step_record, "%s\n", step);
    std::fflush(g_step_record);
}

std::vector<std::string> PartialFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    if (!fs::is_directory(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(".kel-partial-") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// Step numbers to kill at: the swap's renames where the run has them, the rest spread
// evenly over all of its steps.
std::vector<long> KillMoments(const std::vector<std::string>& steps) {
    std::set<long> moments;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == "old game folder set aside" || steps[i] == "new game folder in place")
            moments.insert(static_cast<long>(i + 1));
    }
    const long total = static_cast<long>(steps.size());
    const long spread = kKills - static_cast<long>(moments.size());
    for (long j = 0; j < spread; ++j) moments.insert(1 + j * (total - 1) / (spread - 1));
    for (long k = 1; static_cast<int>(moments.size()) < kKills && k <= total; ++k) moments.insert(k);
    return {moments.begin(), moments.end()};
}

struct Tally {
    int old_whole = 0;
    int old_set_aside = 0;  // of old_whole: the kill fell between the swap's renames
    int new_whole = 0;
    int mixed = 0;             // direct mode: some files old, some new, each whole
    int cut_short = 0;         // files under a game file's name that are neither version whole
    int left_by_the_kill = 0;  // kills that left a staging folder or a partial file
    int left_after_next_run = 0;
};

class KillTest : public ::testing::TestWithParam<std::tuple<bool, bool, bool>> {
  protected:
    void SetUp() override {
        MakeGameFolder(dir / "src", fixture, 260);
        new_game = TreeContents(dir / "src");
        if (same_names()) {
            for (const auto& [name, data] : new_game) {
                std::string changed = data;
                if (name != "default.xex") changed[0] = static_cast<char>(changed[0] ^ 0x01);
                WriteFile(dir / ("old/" + name), changed);
            }
        } else {
            for (int i = 0; i < 40; ++i) WriteFile(dir / ("old/legacy/part" + std::to_string(i)), "old part");
        }
        WriteFile(dir / "old/saves/slot1.sav", "an old save");  // a file the source lacks
        old_game = TreeContents(dir / "old");
        ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qr", dir / "dump.zip", "."}), 0);
    }

    bool zip() const { return std::get<0>(GetParam()); }
    bool prepare() const { return std::get<1>(GetParam()); }
    bool same_names() const { return std::get<2>(GetParam()); }
    std::string Game() const { return dir / "games/game"; }

    std::vector<std::string> Args() const {
        std::vector<std::string> args = {zip() ? dir / "dump.zip" : dir / "src", Game()};
        if (prepare()) args.insert(args.begin(), "--prepare");
        return args;
    }

    void ResetToOldGame() {
        fs::remove_all(dir / "games");
        fs::create_directories(dir / "games");
        fs::copy(dir / "old", Game(), fs::copy_options::recursive);
    }

    // What a whole import over the old folder leaves: in place, the old files the
    // source lacks stay.
    Tree ExpectedAfterImport() const {
        if (prepare()) return new_game;
        std::map<std::string, std::string> files(old_game.begin(), old_game.end());
        for (const auto& [name, data] : new_game) files[name] = data;
        return {files.begin(), files.end()};
    }

    void CheckRightAfterKill(pid_t pid, Tally& tally) {
        if (prepare()) {
            if (!fs::exists(Game())) {
                // Between the swap's two renames: the old folder is whole under its other name.
                const std::string aside = Game() + ".old-" + std::to_string(pid);
                ASSERT_TRUE(fs::is_directory(aside));
                EXPECT_EQ(TreeContents(aside), old_game);
                ++tally.old_whole;
                ++tally.old_set_aside;
                return;
            }
            const Tree now = TreeContents(Game());
            if (now == old_game) {
                ++tally.old_whole;
            } else if (now == new_game) {
                ++tally.new_whole;
            } else {
                ADD_FAILURE() << "a mix of old and new files in a prepare import";
                ++tally.mixed;
            }
            return;
        }
        std::map<std::string, std::string> old_files(old_game.begin(), old_game.end());
        std::map<std::string, std::string> new_files(new_game.begin(), new_game.end());
        Tree whole_files;
        for (const auto& [name, data] : TreeContents(Game())) {
            if (name.find(".kel-partial-") != std::string::npos) continue;
            whole_files.emplace_back(name, data);
            const bool is_old = old_files.count(name) && old_files[name] == data;
            const bool is_new = new_files.count(name) && new_files[name] == data;
            if (!is_old && !is_new) {
                ADD_FAILURE() << name << " is cut short or changed";
                ++tally.cut_short;
            }
        }
        if (whole_files == old_game) {
            ++tally.old_whole;
        } else if (whole_files == ExpectedAfterImport()) {
            ++tally.new_whole;
        } else {
            ++tally.mixed;
        }
    }

    FixtureBuild fixture = MakeFixtureBuild();
    TempDir dir;
    Tree new_game, old_game;
};

TEST_P(KillTest, EachModeKeepsItsPromiseAfterAKill) {
    // A whole run first, to learn the steps this import passes.
    ResetToOldGame();
    const std::string record = dir / "steps.txt";
    auto whole = importer_test::RunImportInChild(Args(), fixture.build, [&] {
        g_step_record = std::fopen(record.c_str(), "w");
        hostapi::SetStepObserver(RecordStep);
    });
    ASSERT_EQ(whole.exit_code, 0) << whole.out;
    EXPECT_EQ(TreeContents(Game()), ExpectedAfterImport());
    const std::vector<long> moments = KillMoments(importer_test::Lines(importer_test::ReadFile(record)));
    ASSERT_EQ(moments.size(), static_cast<size_t>(kKills));

    Tally tally;
    for (long moment : moments) {
        SCOPED_TRACE("killed at step " + std::to_string(moment));
        ResetToOldGame();
        auto killed = importer_test::RunImportInChild(Args(), fixture.build, [&] {
            g_steps_before_kill = moment;
            hostapi::SetStepObserver(KillAtChosenStep);
        });
        ASSERT_EQ(killed.signal, SIGKILL);
        CheckRightAfterKill(killed.pid, tally);
        if (NamesIn(dir / "games").size() != 1 || !PartialFilesIn(Game()).empty()) ++tally.left_by_the_kill;

        auto next = importer_test::RunImportInChild(Args(), fixture.build);
        EXPECT_EQ(next.exit_code, 0) << next.out << next.log;
        EXPECT_EQ(TreeContents(Game()), ExpectedAfterImport());
        const std::vector<std::string> beside = NamesIn(dir / "games");
        const std::vector<std::string> partial = PartialFilesIn(Game());
        EXPECT_EQ(beside, std::vector<std::string>{"game"});
        EXPECT_TRUE(partial.empty()) << partial.front();
        tally.left_after_next_run += static_cast<int>(beside.size()) - 1 + static_cast<int>(partial.size());
    }
    std::cout << "kills: " << kKills << (zip() ? " ZIP" : " folder") << (prepare() ? " prepare" : " direct")
              << (same_names() ? ", old folder of the same names" : ", old folder of other names")
              << ": old whole " << tally.old_whole << " (set aside " << tally.old_set_aside << "), new whole "
              << tally.new_whole << ", each file whole but old and new mixed " << tally.mixed
              << ", files cut short " << tally.cut_short << ", kills that left something beside or partial "
              << tally.left_by_the_kill << ", left beside after the next run " << tally.left_after_next_run
              << "\n";
}

INSTANTIATE_TEST_SUITE_P(SourcesAndModes, KillTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Values(true)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Zip" : "Folder") +
                                    (std::get<1>(info.param) ? "Prepare" : "Direct");
                         });

// The swap does not depend on the names; one source and mode over other names is enough.
INSTANTIATE_TEST_SUITE_P(OtherNames, KillTest, ::testing::Values(std::make_tuple(false, true, false)),
                         [](const auto&) { return std::string("FolderPrepare"); });

}  // namespace
