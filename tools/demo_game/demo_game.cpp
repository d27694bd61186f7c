/*
 * Runs a fixed list of writers over one folder and gathers a record of the files they report. The
 * writers share one DemoGameWriter: Copy goes through Put, and Put ends in Note, which adds the
 * record. A failure is thrown as an exception and stops the run, leaving the files already written
 * in place.
 */
#include "tools/demo_game/demo_game.h"

#include <fstream>
#include <stdexcept>

namespace demo_game {

namespace fs = std::filesystem;

const std::vector<DemoFamily>& DemoFamilies() {
    static const std::vector<DemoFamily> families = {
        {"title image", &WriteTitleImage},
        {"draw descriptions", &WriteDrawDescriptions},
        {"ui files", &WriteUiFiles},
        {"road scenes", &WriteRoadScenes},
        {"branch scenes", &WriteBranchScenes},
        {"typefaces", &WriteTypefaces},
        {"bitmap fonts", &WriteBitmapFonts},
        {"marker textures", &WriteMarkerTextures},
        {"roster files", &WriteRosterFiles},
        {"effect files", &WriteEffectFiles},
        {"text table", &WriteTextTable},
        // Before the loading screens: the match's preload list names the models.
        {"models", &WriteModelFiles},
        {"loading screens", &WriteLoadingScreens},
        {"camera settings", &WriteCameraFiles},
        {"team files", &WriteTeamFiles},
        {"event files", &WriteEventFiles},
        {"pictures", &WritePictureFiles},
        {"sound files", &WriteSoundFiles},
    };
    return families;
}

DemoGameWriter::DemoGameWriter(fs::path folder) : folder_(std::move(folder)) {}

// `path` must be relative: joining an absolute one would drop `folder_`.
fs::path DemoGameWriter::PathOf(std::string_view path) const { return folder_ / fs::path(std::string(path)); }

// The size is read back from the disk, so the file must be written and closed before this call. A
// path noted twice is listed twice.
void DemoGameWriter::Note(std::string_view path, std::string_view reader) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(PathOf(path), ec);
    if (ec) throw std::runtime_error("demo game: " + PathOf(path).string() + " was not written");
    files_.push_back({std::string(path), size, std::string(reader)});
}

void DemoGameWriter::Put(std::string_view path, std::string_view bytes, std::string_view reader) {
    const fs::path target = PathOf(path);
    fs::create_directories(target.parent_path());
    {
        // The inner block closes the stream before Note measures the file; bytes still buffered
        // would be missing from the size.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("demo game: cannot write " + target.string());
    }
    Note(path, reader);
}

void DemoGameWriter::Copy(const fs::path& source, std::string_view path, std::string_view reader) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("demo game: cannot read " + source.string());
    // The source is read whole before Put truncates the target, so an unreadable source leaves an
    // existing target as it was.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Put(path, bytes, reader);
}

std::vector<WrittenFile> WriteDemoGame(const fs::path& folder) {
    fs::create_directories(folder);
    DemoGameWriter out(folder);
    // Runs in list order, since a later family may need what an earlier one wrote.
    for (const DemoFamily& family : DemoFamilies()) family.write(out);
    return out.files();
}

}  // namespace demo_game
