// ZIP members that are not what their headers say, and disks that fill up: the import
// refuses them with the launcher's lines, names the member or file in its log, and
// leaves the game folder as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/zip_extract.h"
#include "tests/importer/importer_test_util.h"
#include "tests/importer/zip_writer.h"
#include "tools/importer/command_line.h"

namespace {

namespace fs = std::filesystem;
using importer_test::Exists;
using importer_test::FixtureBuild;
using importer_test::MakeFixtureBuild;
using importer_test::MakeGameFolder;
using importer_test::NamesIn;
using importer_test::OutputCapture;
using importer_test::TempDir;
using importer_test::TreeContents;
using importer_test::WriteFile;

// Starts from 0, zlib's initial value, and yields the same CRC-32 that ZIP headers carry, so the
// result can be put in a header as it is or spoilt on purpose.
uint32_t Crc(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Sets just the name and the data and leaves the other fields at their defaults. The tests then
// override single fields, so a member is wrong exactly where a case says so.
std::vector<zip_test::RawMember> MembersOf(const std::string& folder) {
    std::vector<zip_test::RawMember> members;
    for (const auto& [name, data] : TreeContents(folder)) members.push_back({name, data});
    return members;
}

// Returns a reference into the vector, which a later push_back may invalidate. A name that is not
// there throws, so a mistyped case cannot pass unnoticed.
zip_test::RawMember& Member(std::vector<zip_test::RawMember>& members, const std::string& name) {
    for (auto& m : members) {
        if (m.name == name) return m;
    }
    throw std::runtime_error("no member " + name);
}

class ZipIntegrityTest : public ::testing::Test {
  protected:
    // Prepares a complete new game in "src" and an old one in "games/game" that holds just an
    // index and a save. The two differ clearly, so any file the import brings over shows up in a
    // comparison.
    void SetUp() override {
        MakeGameFolder(dir / "src", fixture, 260);
        WriteFile(dir / "games/game/data.idx", "the old index");
        WriteFile(dir / "games/game/saves/slot1.sav", "an old save");
    }

    FixtureBuild fixture = MakeFixtureBuild();
    TempDir dir;
};

TEST_F(ZipIntegrityTest, MembersThatAreNotWhatTheirHeadersSayAreRefused) {
    struct Case {
        const char* what;
        // For a folder member this includes the trailing slash, as in "data.idx/", which tells it
        // apart from the file of the same name.
        std::string member;  // the member the log must name
        std::function<void(std::vector<zip_test::RawMember>&)> spoil;
    };
    const std::vector<Case> cases = {
        {"declared size far past its deflated data", "data.zip",
         [](auto& m) {
             // The declared size is 4294967280 bytes, just below 0xFFFFFFFF, which ZIP reserves to
             // announce 64-bit sizes. It is therefore taken as an ordinary, huge size.
             Member(m, "data.zip").deflate = true;
             Member(m, "data.zip").declared_size = 0xFFFFFFF0u;
         }},
        {"stored, declared one byte longer", "data.idx",
         [](auto& m) { Member(m, "data.idx").declared_size = 301; }},
        {"stored, one byte changed under the old CRC", "ArcadeInfo.xml",
         [](auto& m) {
             auto& member = Member(m, "ArcadeInfo.xml");
             // The CRC has to be taken before the next line flips a bit. The length stays the
             // same, so the checksum is what gives the change away.
             member.declared_crc = Crc(member.data);
             member.data[10] ^= 0x20;
         }},
        {"deflated, wrong CRC", "AUDIO/CROWD_LOOP1_V1.OGG",
         [](auto& m) {
             auto& member = Member(m, "AUDIO/CROWD_LOOP1_V1.OGG");
             member.deflate = true;
             // The data inflates without error to its full length, so the mismatch shows up only
             // once the CRC of the output is compared.
             member.declared_crc = Crc(member.data) ^ 1u;
         }},
        {"data cut short in the middle of the archive", "data.zip",
         [](auto& m) { Member(m, "data.zip").keep = 400; }},
        {"a folder member over a file", "data.idx/",
         [](auto& m) {
             // Added at the end, after the file of the same name, so the later member is the one
             // in conflict and the one the log has to name.
             m.push_back({"data.idx", "", false, true});
         }},
        {"a file inside a file", "game_icon.png/inner.txt",
         [](auto& m) {
             // Needs game_icon.png to be a folder, but an earlier member has already made it a
             // file.
             m.push_back({"game_icon.png/inner.txt", "inside"});
         }},
    };
    // Taken once, before the loops: each round is compared with the same starting state, so damage
    // done by one round cannot become the next one's expectation.
    const auto old_game = TreeContents(dir / "games/game");
    for (bool prepare : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (prepare ? ", prepare" : ", direct"));
            // Built anew each round, because spoil edits the members in place.
            auto members = MembersOf(dir / "src");
            c.spoil(members);
            zip_test::WriteRaw(dir / "dump.zip", members);

            OutputCapture out;
            std::vector<std::string> args = {dir / "dump.zip", dir / "games/game"};
            // The option goes in front of the source and the target. The expected lines below
            // differ with it: a fraction of 1 with it, a count out of 100 without.
            if (prepare) args.insert(args.begin(), "--prepare");
            const int code = importer::RunCommandLine(args, fixture.build);
            EXPECT_EQ(code, 3);
            const std::vector<std::string> expected =
                prepare ? std::vector<std::string>{"progress 0.0200 Checking your game source",
                                                   "progress 0.0300 Extracting ZIP",
                                                   "ERROR The ZIP could not be extracted."}
                        : std::vector<std::string>{"PROGRESS 3 100 Extracting ZIP",
                                                   "ERROR The ZIP could not be extracted."};
            // Compares the full list of lines, so a step reported after the extraction would fail
            // the test as well.
            EXPECT_EQ(out.Lines(), expected);
            EXPECT_NE(out.Log().find("member " + c.member + ":"), std::string::npos) << out.Log();
            EXPECT_EQ(TreeContents(dir / "games/game"), old_game);
            // The target's parent folder must hold nothing but the game, so a working folder left
            // beside it would be noticed.
            EXPECT_EQ(NamesIn(dir / "games"), std::vector<std::string>{"game"});
            std::cout << c.what << (prepare ? " (prepare)" : " (direct)") << ": exit " << code
                      << ", last line \"" << out.Lines().back() << "\", log: " << out.Log();
        }
    }

    // The same members with nothing spoilt import whole.
    zip_test::WriteRaw(dir / "dump.zip", MembersOf(dir / "src"));
    OutputCapture out;
    // Shows that the refusals above come from the spoilt fields and not from the way the archive
    // is written.
    ASSERT_EQ(importer::RunCommandLine({dir / "dump.zip", dir / "games/game"}, fixture.build), 0);
    // 260 is the number of files SetUp asks MakeGameFolder for.
    EXPECT_EQ(out.Lines().back(), "OK 260 files");
}

// The extraction stops at the member, and what it wrote of it is no longer than the
// data the member holds: no file stretched to a size its header made up.
TEST_F(ZipIntegrityTest, NothingIsWrittenPastTheDataThereIs) {
    const std::string data(70, 'x');
    // The second member is deflated from 70 bytes but declares 4294967280. A reader that sized the
    // file from the header would leave one of nearly 4 GiB.
    zip_test::WriteRaw(dir / "a.zip", {{"first.txt", "first"}, {"big.bin", data, true, false, 0xFFFFFFF0u}});
    fs::create_directories(dir / "out");
    hostapi::ZipExtractProblem problem;
    EXPECT_EQ(hostapi::ExtractZip(dir / "a.zip", dir / "out", &problem),
              hostapi::ZipExtractResult::kUnreadable);
    EXPECT_EQ(problem.member, "big.bin");
    EXPECT_FALSE(problem.reason.empty());
    // Members before the bad one stay on disk. ExtractZip does not undo them, so clearing the
    // output folder is up to its caller.
    EXPECT_EQ(importer_test::ReadFile(dir / "out/first.txt"), "first");
    // Whether a partial file remains is left open. If there is one, it may hold at most the 70
    // bytes that exist.
    if (Exists(dir / "out/big.bin")) EXPECT_LE(fs::file_size(dir / "out/big.bin"), data.size());
}

// A tmpfs of a fixed size mounted for the test where the system allows it.
class SmallDisk {
  public:
    SmallDisk(const std::string& path, const char* size) : path_(path) {
        fs::create_directories(path);
        const std::string options = std::string("size=") + size;
        // Mounting needs privileges that a test run often lacks. A failure is recorded rather than
        // thrown, and the caller has to ask mounted() before relying on the size.
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree at once, even if a file on it is still open,
        // so the folder below can be removed afterwards.
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

    // Takes every free block, so the next write that needs one fails.
    void Fill() {
        // The filler lies at the top of the disk, outside the "games" folder that the test lists
        // at the end.
        std::ofstream filler(path_ + "/filler", std::ios::binary);
        const std::string block(64 * 1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        // The failed write left an error state in which further writes do nothing. It has to be
        // cleared before the smaller writes can use up what a 64 KiB block no longer fitted into.
        filler.clear();
        const std::string byte(1, 'f');
        // Flushing after each byte brings the error out here. Otherwise the stream's buffer would
        // go on accepting bytes after the disk is full.
        while (filler.write(byte.data(), 1) && filler.flush()) {
        }
    }

  private:
    std::string path_;
    bool mounted_ = false;
};

// A disk that fills up (a small tmpfs where one can be mounted, and always a limit on
// the size of any file written, which fails a write part-way just the same): the ZIP
// fails in its extraction (3), a folder in the copy (6), the old game folder stays
// whole and nothing is left beside it or inside it.
TEST_F(ZipIntegrityTest, AFullDiskFailsTheImportAndKeepsTheOldFolder) {
    // Packs "." from inside the source, so the names in the archive start at the game's files with
    // no folder around them. The archive is made once and read in each ZIP round.
    ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qr", dir / "dump.zip", "."}), 0);

    struct Disk {
        const char* what;
        bool tmpfs;
    };
    for (const Disk& disk : {Disk{"tmpfs filled up", true}, Disk{"limit on a file's size", false}}) {
        for (bool zip : {false, true}) {
            for (bool prepare : {false, true}) {
                SCOPED_TRACE(std::string(disk.what) + (zip ? ", ZIP" : ", folder") +
                             (prepare ? ", prepare" : ", direct"));
                TempDir place;
                // Declared after the temporary folder and so destroyed before it: the disk is
                // unmounted before the folder that holds it is removed.
                std::optional<SmallDisk> small;
                // emplace builds the object in place. Assigning a temporary instead would unmount
                // the disk when the temporary is destroyed.
                if (disk.tmpfs) small.emplace(place / "disk", "2m");
                if (disk.tmpfs && !small->mounted()) {
                    std::cout << "no tmpfs can be mounted here; the size limit stands in for it\n";
                    // Leaves just the innermost loop, so the mount is tried again for the other
                    // kind of source before the size limit gets its turn.
                    break;
                }
                const std::string games = place / "disk/games";
                MakeGameFolder(games + "/game", fixture, 260);
                WriteFile(games + "/game/saves/slot1.sav", "an old save");
                // The old game differs from the new one in every file.
                for (const auto& [name, data] : TreeContents(games + "/game")) {
                    // rfind with position 0 tests for a prefix: it returns 0 just for names that
                    // start with "saves/". Those and the executable stay as written.
                    if (name != "default.xex" && name.rfind("saves/", 0) != 0) {
                        std::string changed = data;
                        // Flipping one bit keeps the file's length, so old and new differ in
                        // content alone. The file must not be empty.
                        changed[0] = static_cast<char>(changed[0] ^ 0x01);
                        WriteFile(games + "/game/" + name, changed);
                    }
                }
                const auto old_game = TreeContents(games + "/game");
                // Filled only after the old game is in place and its snapshot taken, as nothing
                // more could be written to this disk afterwards.
                if (disk.tmpfs) small->Fill();

                std::vector<std::string> args = {zip ? dir / "dump.zip" : dir / "src", games + "/game"};
                if (prepare) args.insert(args.begin(), "--prepare");
                auto run = importer_test::RunImportInChild(args, fixture.build, [&] {
                    if (disk.tmpfs) return;
                    // By default this signal ends the process at the limit. Ignored, it lets the
                    // write fail with an error that the import can report.
                    signal(SIGXFSZ, SIG_IGN);
                    // Both the soft and the hard limit are 512 bytes, so a larger file breaks off
                    // after its first 512. An unprivileged process cannot raise the hard limit
                    // again, which is why it must not be set in the test process itself.
                    struct rlimit limit = {512, 512};
                    setrlimit(RLIMIT_FSIZE, &limit);
                });
                const std::vector<std::string> lines = importer_test::Lines(run.out);
                // Has to stop the test here, because back() on an empty list is undefined.
                ASSERT_FALSE(lines.empty());
                if (zip) {
                    EXPECT_EQ(run.exit_code, 3);
                    EXPECT_EQ(lines.back(), "ERROR The ZIP could not be extracted.");
                } else {
                    EXPECT_EQ(run.exit_code, 6);
                    EXPECT_EQ(lines.back(), "ERROR Could not write the game files.");
                }
                // These are the system's texts for ENOSPC and EFBIG. They show that the import
                // failed for the intended reason and that the log passes the cause on.
                EXPECT_NE(run.log.find(disk.tmpfs ? "No space left on device" : "File too large"),
                          std::string::npos)
                    << run.log;
                const auto now = TreeContents(games + "/game");
                // A ZIP fails before anything is copied, and a prepared import does not touch the
                // game folder, so the old game must be unchanged. Only a direct import from a
                // folder writes in place.
                if (zip || prepare) {
                    EXPECT_EQ(now, old_game);
                } else {
                    // In place, the files before the one it stopped at are new and whole.
                    const auto new_game = TreeContents(dir / "src");
                    // Equal counts mean that no file was lost and no partial one was added. It
                    // also keeps the index into old_game below within range.
                    ASSERT_EQ(now.size(), old_game.size());
                    for (size_t i = 0; i < now.size(); ++i) {
                        // Compares name and content together. A file cut off part-way matches
                        // neither the old pair nor any new one, and so fails the check below.
                        const bool whole_old = now[i] == old_game[i];
                        const bool whole_new =
                            std::find(new_game.begin(), new_game.end(), now[i]) != new_game.end();
                        EXPECT_TRUE(whole_old || whole_new) << now[i].first;
                    }
                    // The log must give the full path of a file in the target folder, so the user
                    // can tell where the copy stopped.
                    EXPECT_NE(run.log.find("Could not write " + games + "/game/"), std::string::npos)
                        << run.log;
                }
                std::vector<std::string> beside = NamesIn(games);
                // Checked for both ways of importing, since a failed run must also clear away
                // anything it had set up next to the game.
                EXPECT_EQ(beside, std::vector<std::string>{"game"});
                std::cout << disk.what << (zip ? ", ZIP" : ", folder") << (prepare ? ", prepare" : ", direct")
                          << ": exit " << run.exit_code << ", last line \"" << lines.back()
                          << "\", log: " << run.log;
            }
        }
    }
}

}  // namespace
