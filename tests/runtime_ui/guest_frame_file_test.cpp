// A guest frame written to a file reads back equal, with its shared parts
// shared again; a file of another kind, or cut short anywhere, is refused
// with its reason and leaves the frame read into untouched.

#include "runtime/ui/guest_frame_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/ui/guest_frame_compare.h"

namespace {

using tern::ui::GuestDrawStep;
using tern::ui::GuestFrame;

// Writes a frame with UI lists, a clear, two equal draws and a resolve to a temporary file, and
// checks what the reader makes of it. Equality of values is judged by FrameRepeats, sharing by
// comparing pointers. The refusal and version tests start from a correctly written file, take its
// bytes into memory and write them back cut, extended or with another version byte. These steps
// share the fixture's one path, so each write replaces the content before it.
GuestFrame FrameOfPlay() {
    GuestFrame f{0.1f, 0.2f, 0.3f, 1.0f, 1280, 720, {}, {}};
    // Held both by the UI picture and by the draw's sampler, so the test can see whether a read
    // gives the two one object again. Its 2 by 1 pixels at four bytes each make the 8 bytes.
    auto image = std::make_shared<const tern::ui::UiImage>(tern::ui::UiImage{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
    tern::ui::UiDrawList list;
    list.background_argb = 0x80102030;
    tern::ui::UiDrawItem picture;
    picture.kind = tern::ui::UiDrawItem::Kind::kImage;
    picture.x1 = 64, picture.y1 = 32, picture.image = image;
    tern::ui::UiDrawItem text;
    text.kind = tern::ui::UiDrawItem::Kind::kText;
    text.text = "HOME 12";
    text.text_size = 20;
    text.typeface = std::make_shared<const tern::ui::UiTypeface>(tern::ui::UiTypeface{"score", "ttf bytes"});
    list.items = {picture, text};
    f.ui_lists.push_back(list);

    auto draws = std::make_shared<tern::ui::GuestDrawList>();
    draws->presented_texture = 0x500;
    GuestDrawStep clear;
    clear.kind = GuestDrawStep::Kind::kClear;
    clear.clear_flags = 0x31;
    clear.clear_rects = {{0, 0, 640, 360}};
    GuestDrawStep draw;
    draw.color = {1, 1280, 720, 1};
    draw.vertex_shader = {3, true,
                          std::make_shared<const std::string>("pgl-shader vertex\nvoid main() {}\n")};
    draw.pixel_shader = {4, false, std::make_shared<const std::string>("pgl-shader pixel\nvoid main() {}\n")};
    draw.elements = {{0, 0, 2, 0, 0}};
    draw.vertex_bytes = {0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    draw.stride = 12;
    draw.indices = {0, 0, 0};
    draw.render_state_set[7] = true;
    draw.vertex_constants =
        std::make_shared<const tern::ui::GuestConstants>(tern::ui::GuestConstants{{1, 2, 3, 4}});
    // The same snapshot object serves both shader stages, not just equal values.
    draw.pixel_constants = draw.vertex_constants;
    // The draw samples 0x200 while the resolve after it writes 0x500. Sampling a texture that is
    // resolved only later would make FrameRepeats false even for equal frames.
    draw.samplers[0] = {0x200, 9, image, {1, 1, 0, 1, 1, 0, 0}, 3};
    GuestDrawStep resolve;
    resolve.kind = GuestDrawStep::Kind::kResolve;
    resolve.resolve_texture = 0x500;
    // Copying the draw copies its shared pointers, so steps 1 and 2 hold the same shader texts,
    // constants and image.
    draws->steps = {clear, draw, draw, resolve};
    f.draws = draws;
    return f;
}

class GuestFrameFile : public testing::Test {
  protected:
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("kel_frame_test_" + std::to_string(::getpid()) + ".frame");
    // Removing a path that no longer exists is no error, so a test may delete the file itself.
    void TearDown() override { std::filesystem::remove(path_); }
};

TEST_F(GuestFrameFile, AFrameReadsBackEqualWithItsSharedPartsShared) {
    const GuestFrame written = FrameOfPlay();
    std::string error;
    ASSERT_TRUE(tern::ui::WriteGuestFrameFile(written, path_, &error)) << error;
    GuestFrame read;
    ASSERT_TRUE(tern::ui::ReadGuestFrameFile(path_, read, &error)) << error;
    // Compares values only; two separate but equal snapshots would pass here too, hence the
    // pointer checks below.
    EXPECT_TRUE(tern::ui::FrameRepeats(read, written));
    ASSERT_TRUE(read.draws);
    // Step 0 is the clear, so the two copies of the draw are steps 1 and 2.
    const GuestDrawStep& first = read.draws->steps[1];
    const GuestDrawStep& second = read.draws->steps[2];
    EXPECT_EQ(*first.vertex_shader.blob, *written.draws->steps[1].vertex_shader.blob);
    EXPECT_EQ(first.vertex_constants, second.vertex_constants) << "one snapshot, shared again";
    EXPECT_EQ(first.vertex_constants, first.pixel_constants);
    // Sharing has to survive across the two halves of the frame, the draws and the UI lists.
    EXPECT_EQ(first.samplers[0].image, read.ui_lists[0].items[0].image);
    EXPECT_EQ(read.ui_lists[0].items[1].typeface->file_bytes, "ttf bytes");
}

TEST_F(GuestFrameFile, AFileOfAnotherKindOrCutShortIsRefused) {
    std::string error;
    ASSERT_TRUE(tern::ui::WriteGuestFrameFile(FrameOfPlay(), path_, &error)) << error;
    std::ifstream in(path_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the lambda below opens the same path again and truncates it.
    in.close();
    // The stream closes when the lambda returns, so the bytes are in the file before the next
    // read.
    auto write = [&](const std::string& content) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << content;
    };
    GuestFrame untouched;
    // A width other than the one in the file: if a refused read had stored anything there, 7 would
    // be gone.
    untouched.width = 7;
    // The cuts are an empty file, one inside the 8-byte magic, one right after it, two within the
    // body and one that lacks just the last byte.
    for (size_t cut :
         {size_t(0), size_t(5), size_t(8), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        write(bytes.substr(0, cut));
        EXPECT_FALSE(tern::ui::ReadGuestFrameFile(path_, untouched, &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(untouched.width, 7u);
    }
    // A complete frame is not enough; the content must also end where the frame ends.
    write(bytes + "x");
    EXPECT_FALSE(tern::ui::ReadGuestFrameFile(path_, untouched, &error)) << "a byte too many";
    write("GIF89a" + bytes);
    EXPECT_FALSE(tern::ui::ReadGuestFrameFile(path_, untouched, &error));
    EXPECT_NE(error.find("not a frame file"), std::string::npos) << error;
    std::filesystem::remove(path_);
    EXPECT_FALSE(tern::ui::ReadGuestFrameFile(path_, untouched, &error));
}

// The last byte of the magic is the format's version: a file of the first
// version (surfaces without their sample counts) still reads, one of a later
// version than this build knows is refused.
TEST_F(GuestFrameFile, AFileOfAnEarlierVersionReadsAndOneOfALaterIsRefused) {
    GuestFrame still = FrameOfPlay();
    still.draws.reset();  // without steps the two versions differ only in that byte
    std::string error;
    ASSERT_TRUE(tern::ui::WriteGuestFrameFile(still, path_, &error)) << error;
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Makes sure that index 7 really is the version byte before the loop below overwrites it.
    ASSERT_EQ(bytes.substr(0, 8), "KELFRAM3");
    // Versions '1' to '3' read; the neighbours on both sides, '0' and '4', are refused.
    const std::pair<char, bool> cases[] = {{'1', true}, {'2', true}, {'3', true}, {'4', false}, {'0', false}};
    for (const auto& [version, reads] : cases) {
        bytes[7] = version;
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
        GuestFrame read;
        EXPECT_EQ(tern::ui::ReadGuestFrameFile(path_, read, &error), reads)
            << "version " << version << ": " << error;
        if (reads) {
            EXPECT_TRUE(tern::ui::FrameRepeats(read, still));
        }
    }
}

}  // namespace
