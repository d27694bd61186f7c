/*
 * Checks the cleanup done around a game folder path. It goes by the process id at the end of
 * sibling folder names and of partial files inside the game folder to tell stopped work from
 * running work. Each test builds names with the id of an ended process, runs the cleanup, then
 * compares what is left on disk and what was logged.
 */
#include "tools/importer/leftovers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/importer/importer_test_util.h"

namespace {

using importer_test::Exists;
using importer_test::OutputCapture;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::WriteFile;

// The id of a process that has ended.
pid_t EndedProcess() {
    pid_t pid = fork();
    // _exit ends the child at once, without running the exit handlers or flushing the output
    // buffers it copied from the parent.
    if (pid == 0) _exit(0);
    // An ended child stays a zombie, whose id still exists, until it is waited for. The id is
    // therefore handed out only after this wait.
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(RemoveLeftovers, OnlyNamesOfStoppedImportsGo) {
    TempDir dir;
    OutputCapture out;
    const std::string dead = std::to_string(EndedProcess());
    const std::string game = dir / "game";
    // With a file in it the game folder counts as present, so the .old- folder is deleted here and
    // not put back.
    WriteFile(game + "/data.idx", "index");
    const std::vector<std::string> removed = {
        game + ".stage-" + dead,
        game + ".zip-stage-" + dead,
        game + ".stfs-stage-" + dead,
        game + ".old-" + dead,
        game + ".stage-" + dead + ".zip-stage-" + dead,
    };
    // A running import's own (process 1 always runs), and names that are not the importer's.
    const std::vector<std::string> kept = {
        game + ".zip-stage-1", game + ".old-",         game + ".old-12a",
        game + ".backup",      game + ".copy-" + dead, dir / ("other.stage-" + dead),
    };
    for (const std::string& folder : removed) WriteFile(folder + "/x", "x");
    for (const std::string& folder : kept) WriteFile(folder + "/x", "x");
    WriteFile(game + "/AUDIO/a.ogg.kel-partial-" + dead, "half");
    WriteFile(game + "/AUDIO/a.ogg.kel-partial-1", "still being written");
    WriteFile(game + "/notes.kel-partial-later", "not ours");

    // The slash at the end must not get into the sibling names, which are game + ".old-" and the
    // like.
    importer::RemoveLeftovers(game + "/");
    for (const std::string& folder : removed) EXPECT_FALSE(Exists(folder)) << folder;
    for (const std::string& folder : kept) EXPECT_TRUE(Exists(folder)) << folder;
    EXPECT_FALSE(Exists(game + "/AUDIO/a.ogg.kel-partial-" + dead));
    EXPECT_TRUE(Exists(game + "/AUDIO/a.ogg.kel-partial-1"));
    EXPECT_TRUE(Exists(game + "/notes.kel-partial-later"));
    EXPECT_EQ(ReadFile(game + "/data.idx"), "index");
    EXPECT_NE(out.Log().find("Removed " + game + ".old-" + dead), std::string::npos);
}

TEST(RemoveLeftovers, TheSetAsideFolderComesBackWhenNoGameFolderIsLeft) {
    for (bool empty_folder_in_its_place : {false, true}) {
        SCOPED_TRACE(empty_folder_in_its_place ? "an empty folder in its place" : "nothing in its place");
        TempDir dir;
        OutputCapture out;
        const std::string dead = std::to_string(EndedProcess());
        const std::string game = dir / "game";
        if (empty_folder_in_its_place) std::filesystem::create_directories(game);
        WriteFile(game + ".old-" + dead + "/data.idx", "the old index");
        // The staged folder may be incomplete, so the set-aside one has to win even though both
        // are there.
        WriteFile(game + ".stage-" + dead + "/data.idx", "a new index, maybe not all of it");
        importer::RemoveLeftovers(game);
        EXPECT_EQ(ReadFile(game + "/data.idx"), "the old index");
        EXPECT_FALSE(Exists(game + ".old-" + dead));
        EXPECT_FALSE(Exists(game + ".stage-" + dead));
        EXPECT_NE(out.Log().find("Put back the game folder " + game), std::string::npos);
    }
}

}  // namespace
