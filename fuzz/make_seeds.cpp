// Writes the binary seed inputs that need the test writers: title images for
// title_image and content packages for stfs_extract (in that target's input
// form: a magic selector byte, then the package from 0xC000 on).
//   fuzz_make_seeds <corpus folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/importer/stfs_writer.h"
#include "tools/demo_game/xex_writer.h"

namespace {

void Save(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string TitleImage(uint16_t compression) {
    demo_game::XexImageSpec spec;
    spec.image_size = 0x3000;
    spec.entry_point = 0x82000100;
    spec.compression_type = compression;
    spec.Word(0x82000100, 0x4E800020).Word(0x82001000, 0x12345678);
    const std::vector<uint8_t> file = demo_game::BuildXex(spec);
    return std::string(file.begin(), file.end());
}

std::string StfsInput(const stfs_test::Package& package) {
    const std::string image = stfs_test::Build(package);
    return std::string(1, '\0') + image.substr(0xC000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    Save(corpus / "title_image" / "stored.xex", TitleImage(0));
    Save(corpus / "title_image" / "blocks.xex", TitleImage(1));

    using stfs_test::File;
    using stfs_test::Folder;
    stfs_test::Package tree;
    tree.short_layout = true;
    tree.entries = {Folder("media"), File("default.xex", "image"),
                    File("court.txt", std::string(5000, 'c'), 0), File("empty.bin", "", 0)};
    Save(corpus / "stfs_extract" / "short_layout", StfsInput(tree));
    stfs_test::Package flat;
    flat.entries = {File("default.xex", "image"), File("notes.txt", "first line\nsecond line\n")};
    Save(corpus / "stfs_extract" / "long_layout", StfsInput(flat));
    return 0;
}
