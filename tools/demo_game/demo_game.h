#pragma once
// The demo game folder: a stand-in title image and the data files the title
// opens from start-up into a match (rosters, teams' kit files and pictures,
// the event table, camera settings, loading screens), all made from this
// project's own sources. Each family of files has its own writer;
// `WriteDemoGame` runs them all in the order `DemoFamilies` lists them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace demo_game {

// One file written into the folder: its path relative to the folder, its
// size, and who in the title reads it (for the listing).
struct WrittenFile {
    std::string path;
    uintmax_t size = 0;
    std::string reader;
};

class DemoGameWriter {
  public:
    explicit DemoGameWriter(std::filesystem::path folder);

    // Writes `bytes` at `path` (folders made as needed); `reader` says who reads it.
    void Put(std::string_view path, std::string_view bytes, std::string_view reader);
    // Copies a file from the host into the folder.
    void Copy(const std::filesystem::path& source, std::string_view path, std::string_view reader);
    // Where `path` lies on the host, for writers that write the file themselves;
    // `Note` then records it.
    std::filesystem::path PathOf(std::string_view path) const;
    void Note(std::string_view path, std::string_view reader);

    const std::filesystem::path& folder() const { return folder_; }
    const std::vector<WrittenFile>& files() const { return files_; }

  private:
    std::filesystem::path folder_;
    std::vector<WrittenFile> files_;
};

// A family of files: its name and its writer.
struct DemoFamily {
    const char* name;
    void (*write)(DemoGameWriter&);
};

// Every family, in writing order. A new family is one source file with its
// writer, its declaration below and one line in this list (demo_game.cpp).
const std::vector<DemoFamily>& DemoFamilies();

// Writes the whole folder (created when missing); the files written.
// Throws std::runtime_error when a file cannot be written or a source is missing.
std::vector<WrittenFile> WriteDemoGame(const std::filesystem::path& folder);

// A full-size stand-in title image at `path` that starts at `entry`, with every
// value of the title-data table at its address.
void WriteStandInTitleImage(const std::filesystem::path& path, uint32_t entry);

// The families' writers (one source file each).
void WriteTitleImage(DemoGameWriter& out);
void WriteDrawDescriptions(DemoGameWriter& out);
void WriteUiFiles(DemoGameWriter& out);
void WriteRoadScenes(DemoGameWriter& out);
void WriteBranchScenes(DemoGameWriter& out);
void WriteTypefaces(DemoGameWriter& out);
void WriteBitmapFonts(DemoGameWriter& out);
void WriteMarkerTextures(DemoGameWriter& out);
void WriteRosterFiles(DemoGameWriter& out);
void WriteEffectFiles(DemoGameWriter& out);
void WriteTextTable(DemoGameWriter& out);
void WriteLoadingScreens(DemoGameWriter& out);
void WriteCameraFiles(DemoGameWriter& out);
void WriteTeamFiles(DemoGameWriter& out);
void WriteEventFiles(DemoGameWriter& out);
void WritePictureFiles(DemoGameWriter& out);
void WriteSoundFiles(DemoGameWriter& out);
void WriteModelFiles(DemoGameWriter& out);

// The folder of the players' pictures, as the scenes' picture elements name it.
inline constexpr const char* kPlayerPictureFolder = "media/players";

// The match options' scene file (MenuScene04) under the root identifier; the
// team selection's (MenuScene06); a team roster's (MenuScene07).
std::string MatchOptionsScene(const std::string& root_id);
std::string SelectionSceneFile();
std::string RosterSceneFile();

// The in-match overlay's scene file, with every child the overlay binds.
std::string HudSceneFile();

// The lines of the resource lists (the loading screens' files) that register
// the demo's whole sounds, for the front end and for a match.
std::string FrontEndSoundEntries();
std::string MatchSoundEntries();
// The lines of the match's resource list that register the figures' marker
// and icon textures.
std::string MatchTextureEntries();
// The lines of the match's resource list that register the players'
// pictures: the in-match overlay shows a scorer's picture while it holds the
// graphics lock, where an image the registry lacks could not be made.
std::string MatchPictureEntries();

}  // namespace demo_game
