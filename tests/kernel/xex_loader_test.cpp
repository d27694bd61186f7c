/*
 * Builds small title images with the demo game's writer, damages some of them, and checks that the
 * loader maps the good ones and refuses the bad ones with a reason. The fixture's tests go through
 * the whole runtime: an image is placed in the host's game folder, loaded by its guest path, and
 * judged by status, guest memory and the lines logged. The guest path rules are tested beside
 * this, since loading depends on them. The last test calls the loader directly with bytes in
 * memory, which lets it try many damaged headers without touching the disk.
 */
#include "runtime/xex/xex_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "generated/default/image_info.h"
#include "runtime/kernel/kernel.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/runtime.h"
#include "tests/kernel/runtime_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/demo_game/xex_writer.h"

namespace {

namespace fs = std::filesystem;
using demo_game::XexImageSpec;
using tern::StatusFailed;

class XexLoaderTest : public test::RuntimeFixture {
  protected:
    // A fatal gtest assertion cannot be used in a constructor, so a failed set-up is recorded here
    // and the test body still runs.
    XexLoaderTest() { EXPECT_EQ(SetupDefault(), tern::kStatusSuccess); }
    // Writes the bytes to the host file behind the guest path and loads that path, so path lookup
    // and file reading are exercised along with parsing.
    tern::Status Load(const std::vector<uint8_t>& file) {
        demo_game::WriteXexFile(root_ / "game" / "default.xex", file);
        return runtime_->LoadXexImage("game:\\default.xex");
    }
    // The loader's lines in the kernel category.
    std::vector<std::string> KernelLines() const { return log_.Texts("krnl"); }

    // Lines pile up for the whole test, so checks compare the number of lines before and after a
    // load.
    test::LogCapture log_;
};

TEST_F(XexLoaderTest, RawImageIsMappedAtItsBase) {
    // The same image is stored in two forms, and both must give the same guest memory.
    for (uint16_t compression : {uint16_t(0), uint16_t(1)}) {
        XexImageSpec spec;
        spec.compression_type = compression;
        spec.entry_point = 0x82000100;
        // The words sit at the first address, at the entry point and in the last four bytes before
        // 0x82010000, with zeros between them that the loader must still provide.
        spec.Word(0x82000000, 0x11223344).Word(0x82000100, 0x7C0802A6).Word(0x8200FFFC, 0xCAFEF00D);
        ASSERT_EQ(Load(demo_game::BuildXex(spec)), tern::kStatusSuccess) << compression;
        EXPECT_EQ(Load32(0x82000000), 0x11223344u);
        EXPECT_EQ(Load32(0x82000100), 0x7C0802A6u);
        EXPECT_EQ(Load32(0x82000104), 0u);  // a zero run left out of the file
        EXPECT_EQ(Load32(0x8200FFFC), 0xCAFEF00Du);
        ASSERT_TRUE(runtime_->loaded_image());
        EXPECT_EQ(runtime_->loaded_image()->base, 0x82000000u);
        EXPECT_EQ(runtime_->loaded_image()->entry_point, 0x82000100u);
        EXPECT_EQ(runtime_->kernel_state()->title_id(), spec.title_id);
    }
}

TEST_F(XexLoaderTest, BadImagesAreRefusedWithAReason) {
    // A case can go wrong in two ways: `spec` changes the description before the file is built,
    // and `garble` damages the finished bytes. `reason` must be found in the line the loader logs,
    // which shows that the intended check refused the file and not some other one.
    struct Case {
        const char* name;
        std::function<void(XexImageSpec&)> spec;
        std::function<void(std::vector<uint8_t>&, const demo_game::XexLayout&)> garble;
        const char* reason;  // part of the log line
    };
    auto none = [](std::vector<uint8_t>&, const demo_game::XexLayout&) {};
    auto keep = [](XexImageSpec&) {};
    // Garbled words are stored big-endian, as the file holds them. For the format info, 0x18 + 2 *
    // 8 + 4 is byte 0x2C, the second word of the third eight-byte entry in the table at 0x18.
    std::vector<Case> cases = {
        {"encrypted", [](XexImageSpec& s) { s.encryption_type = 1; }, none, "encrypted"},
        {"compressed", [](XexImageSpec& s) { s.compression_type = 2; }, none, "compressed"},
        {"delta compressed", [](XexImageSpec& s) { s.compression_type = 3; }, none, "compressed"},
        {"patch", [](XexImageSpec& s) { s.module_flags = 0x20; }, none, "patch"},
        {"wrong magic", keep, [](auto& f, auto&) { f[3] = '1'; }, "magic"},
        {"empty file", keep, [](auto& f, auto&) { f.clear(); }, "too short"},
        {"truncated header", [](XexImageSpec& s) { s.truncate_to = 0x40; }, none, "truncated"},
        {"truncated data", [](XexImageSpec& s) { s.Word(0x8200F000, 1); },
         [](auto& f, auto&) { f.resize(f.size() - 2); }, "truncated"},
        {"uncompressed data cut short", [](XexImageSpec& s) { s.compression_type = 0; },
         [](auto& f, auto&) { f.resize(f.size() - 0x100); }, "truncated"},
        {"optional headers past the header", keep,
         [](auto& f, auto& l) { StoreBE<uint32_t>(&f[l.header_count_offset], 0x10000000); },
         "optional headers"},
        {"security info outside", keep, [](auto& f, auto&) { StoreBE<uint32_t>(&f[0x10], 0xFFFFFF00); },
         "security info"},
        {"format info pointing away", keep,
         [](auto& f, auto&) {
             // The third optional header (file format info) points past the file.
             StoreBE<uint32_t>(&f[0x18 + 2 * 8 + 4], 0x7FFFFFF0);
         },
         "points outside"},
        {"block table larger than the image", keep,
         [](auto& f, auto& l) { StoreBE<uint32_t>(&f[l.format_info_offset + 12], 0x7FFFFFFF); },
         "more than its image"},
        {"entry outside the image", [](XexImageSpec& s) { s.entry_point = 0x82100000; }, none, "entry point"},
        {"image in the null guard",
         [](XexImageSpec& s) {
             s.base = 0x1000;
             // The entry moves along with the base, so it stays inside the image and the address
             // itself is what gets refused.
             s.entry_point = 0x1000;
             s.image_base_header = false;
         },
         none, "address space"},
        {"image overlapping the lookup table",
         [](XexImageSpec& s) {
             s.base = 0x82530000;
             s.entry_point = 0x82530000;
             // The image covers 0x82530000 up to 0x82550000 and has to run into the lookup table,
             // so these numbers must follow if the table moves.
             s.image_size = 0x20000;
         },
         none, "lookup table"},
        {"image beyond the title's range",
         [](XexImageSpec& s) {
             s.base = 0x90000000;
             s.entry_point = 0x90000000;
         },
         none, "image range"},
        {"image base differs from load address", keep,
         [](auto& f, auto& l) { StoreBE<uint32_t>(&f[l.security_offset + 0x110], 0x82010000); }, "differs"},
        {"zero image size", keep, [](auto& f, auto& l) { StoreBE<uint32_t>(&f[l.security_offset + 4], 0); },
         "image size is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XexImageSpec spec;
        spec.Word(0x8200000C, 0xAABBCCDD);
        c.spec(spec);
        // The word stored above lies at 0x8200000C, outside an image with another base, so it is
        // dropped before the file is built.
        if (spec.base != 0x82000000) spec.bytes.clear();
        demo_game::XexLayout layout;
        // The layout reports where the writer put each structure, so the garble functions need no
        // fixed offsets for those.
        std::vector<uint8_t> file = demo_game::BuildXex(spec, &layout);
        c.garble(file, layout);
        size_t before = KernelLines().size();
        tern::Status status = Load(file);
        EXPECT_TRUE(StatusFailed(status)) << std::hex << status;
        std::vector<std::string> lines = KernelLines();
        // Exactly one new line is expected: a refusal must be logged, and must not be reported
        // twice.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find("game:\\default.xex"), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find(c.reason), std::string::npos) << lines.back();
        EXPECT_FALSE(runtime_->loaded_image());
    }
}

TEST_F(XexLoaderTest, MissingFileAndPathsOffTheGameDeviceAreRefused) {
    // No image has been written in this test, so this path is valid but leads to no file.
    EXPECT_TRUE(StatusFailed(runtime_->LoadXexImage("game:\\default.xex")));
    EXPECT_TRUE(StatusFailed(runtime_->LoadXexImage("cache:\\default.xex")));
    EXPECT_TRUE(StatusFailed(runtime_->LoadXexImage("game:\\..\\default.xex")));
    // Here d: leads to the same folder as game:, and the device name is matched in either case.
    EXPECT_EQ(runtime_->ResolveGamePath("d:\\media\\a.xex"), root_ / "game" / "media" / "a.xex");
    EXPECT_EQ(runtime_->ResolveGamePath("GAME:\\x.xex"), root_ / "game" / "x.xex");
    // The path goes down one folder and up two, which would leave the game folder, so the answer
    // is an empty path.
    EXPECT_TRUE(runtime_->ResolveGamePath("game:\\a\\..\\..\\b").empty());
}

TEST_F(XexLoaderTest, ATitleImageThatIsAFolderOrALinkToNothingIsRefusedWithItsReason) {
    const fs::path image = root_ / "game" / "default.xex";
    // Link targets are relative to the link's own folder: nothing.xex does not exist there, and a
    // default.xex that points to default.xex leads back to itself.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directories(image / "inside"); }, "a folder"},
        {"a link to nothing", [&] { fs::create_symlink("nothing.xex", image); }, "a link that leads nowhere"},
        {"a link loop", [&] { fs::create_symlink("default.xex", image); }, "a link loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind. remove_all deletes a link itself without
        // following it, and a path that does not exist is no error.
        fs::remove_all(image);
        c.make();
        const size_t before = KernelLines().size();
        EXPECT_TRUE(StatusFailed(runtime_->LoadXexImage("game:\\default.xex")));
        const std::vector<std::string> lines = KernelLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(std::string("default.xex: ") + c.reason), std::string::npos)
            << lines.back();
    }
}

// The console's file system ignores case: an owner's folder named in another
// case than the title's paths still gives the title its files.
TEST_F(XexLoaderTest, GamePathsAreFoundWithoutRegardToCase) {
    const fs::path game = root_ / "game";
    fs::create_directories(game / "Media" / "Movies");
    fs::create_directories(game / "data");
    // Having both spellings side by side needs a host file system that tells case apart. A request
    // for DATA matches neither exactly, and Data is chosen because 'D' sorts before 'd'.
    fs::create_directories(game / "Data");
    std::ofstream(game / "Media" / "Movies" / "Intro.XEX").put('x');
    struct Case {
        const char* guest;
        fs::path host;
    } cases[] = {
        {"game:\\media\\MOVIES\\intro.xex", game / "Media" / "Movies" / "Intro.XEX"},
        {"d:\\MEDIA/movies\\INTRO.xex", game / "Media" / "Movies" / "Intro.XEX"},
        {"game:\\Media\\Movies\\Intro.XEX", game / "Media" / "Movies" / "Intro.XEX"},
        {"game:\\data\\x", game / "data" / "x"},  // the exact name first
        {"game:\\DATA\\x", game / "Data" / "x"},  // else the lowest of the others
        // A part that is missing keeps its case, and so does all that follows.
        {"game:\\MEDIA\\Gone\\Movies\\a.xex", game / "Media" / "Gone" / "Movies" / "a.xex"},
    };
    for (const Case& c : cases) EXPECT_EQ(runtime_->ResolveGamePath(c.guest), c.host) << c.guest;
    // The first part is found under another case, and the path must still be refused for climbing
    // out of the game folder.
    EXPECT_TRUE(runtime_->ResolveGamePath("game:\\MEDIA\\..\\..\\b").empty());

    XexImageSpec spec;
    spec.Word(0x82000000, 0x5A5A5A5A);
    // The host file is spelled differently from the path the title asks for, so this load succeeds
    // only if LoadXexImage uses the same lookup.
    demo_game::WriteXexFile(game / "Default.XEX", demo_game::BuildXex(spec));
    ASSERT_EQ(runtime_->LoadXexImage("game:\\default.xex"), tern::kStatusSuccess);
    EXPECT_EQ(Load32(0x82000000), 0x5A5A5A5Au);
}

// Every header byte overwritten in turn: the loader answers, never crashes.
TEST(XexLoaderGarbling, EveryHeaderByteChangedGivesAnAnswer) {
    tern::memory::Memory memory;
    XexImageSpec spec;
    spec.Word(0x82000000, 1);
    demo_game::XexLayout layout;
    std::vector<uint8_t> good = demo_game::BuildXex(spec, &layout);
    tern::xex::LoadLimits limits;
    // A garbled header can name nearly any base address, so the loader is told which range an
    // image must stay out of.
    limits.reserved_base = tern::memory::kLookupTableBase;
    limits.reserved_size = tern::memory::kLookupTableSize;
    size_t loaded = 0;
    // One byte differs from the good file at a time, up to where the image data begins. The three
    // values are all bits set, none set, and the top bit alone.
    for (uint32_t at = 0; at < layout.data_offset; ++at) {
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x00), uint8_t(0x80)}) {
            std::vector<uint8_t> file = good;
            file[at] = value;
            // Image and reason are new for each load, so text left by an earlier refusal cannot
            // pass for this one's.
            tern::xex::LoadedImage image;
            std::string why;
            tern::Status s = tern::xex::LoadImage(file, memory, limits, image, why);
            if (StatusFailed(s)) {
                EXPECT_FALSE(why.empty()) << at;
            } else {
                ++loaded;
            }
        }
    }
    // Bytes the loader does not read (padding, digests) leave the image loadable.
    EXPECT_GT(loaded, 0u);
    // Makes sure the loop covered more than 256 header bytes, since a data offset near zero would
    // leave it little to test.
    EXPECT_GT(layout.data_offset, 0x100u);
}

}  // namespace
