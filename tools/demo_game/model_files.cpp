// The match's models: the court floor, the ball, the players' body, shadow
// and skeleton, and one clip file per clip name of the five clip sets, with
// the textures their materials name. Every file is listed in the match's
// preload list (`MatchModelEntries`), which registers it before the match's
// render objects look it up.

#include <cmath>
#include <string>
#include <vector>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/figure_rig.h"
#include "tools/demo_game/model_shapes.h"
#include "tools/demo_game/texture_painter.h"

namespace demo_game {

namespace {

// A kind-7 path names its file with ".xmesh" in place of ".x".
std::string FileOf(const std::string& model_path) {
    const size_t at = model_path.find(".x");
    return at == std::string::npos ? model_path : model_path.substr(0, at) + ".xmesh";
}

std::vector<std::string>& ModelPaths() {
    static std::vector<std::string> paths;
    return paths;
}
std::vector<std::string>& ImagePaths() {
    static std::vector<std::string> paths;
    return paths;
}
// Preload entries of numbered files, "stem#last#rest": one element registers
// numbers 1 to last (0 to last when last is written with a leading 0).
std::vector<std::string>& ModelSeries() {
    static std::vector<std::string> series;
    return series;
}
std::vector<std::string>& ImageSeries() {
    static std::vector<std::string> series;
    return series;
}

// Writes a model; `listed` puts it in the preload list on its own.
void PutModel(DemoGameWriter& out, const std::string& path, const hx::Model& model, const char* reader,
              bool listed = true) {
    out.Put(FileOf(path), hx::WriteModel(model), reader);
    if (listed) ModelPaths().push_back(path);
}

void PutImage(DemoGameWriter& out, const std::string& path, const Picture& picture, const char* reader,
              bool listed = true) {
    out.Put(path, DdsPixels(picture.width, picture.height, picture.pixels), reader);
    if (listed) ImagePaths().push_back(path);
}

}  // namespace

std::string ClipPath(int base, int set) {
    return kClipBaseStem + std::to_string(base) + "_" + std::to_string(set) + ".x";
}

void WriteModelFiles(DemoGameWriter& out) {
    ModelPaths().clear();
    ImagePaths().clear();
    ModelSeries().clear();
    ImageSeries().clear();

    PutModel(out, kCourtModel, CourtModel(), "the court floor object, at the match start");
    PutImage(out, "textures/court/boards.dds", WoodBoards(), "the court floor's boards");
    PutImage(out, "textures/court/lines.dds", Plain(4, 0xFFF4F4F0), "the court's lines");

    PutModel(out, kBallModel, BallModel(), "the ball object, at the match start");
    PutImage(out, "textures/ball/ball.dds", BallLeather(), "the ball's leather");

    PutModel(out, kFigureModel, FigureModel(), "the figure clip sets (the skeleton)");
    PutModel(out, kBodyModel, BodyModel(false), "the player figures' body");
    PutModel(out, kShadowModel, BodyModel(true), "the player figures' copy in the scaled view");
    for (int skin = 1; skin <= kSkinTones; ++skin) {
        const std::string n = std::to_string(skin);
        PutImage(out, "skin/face_" + n + ".dds", Face(skin), "a player's face", false);
        PutImage(out, "skin/arms_" + n + ".dds", Plain(4, SkinColour(skin)), "a player's skin", false);
    }
    ImageSeries().push_back("skin/face_#" + std::to_string(kSkinTones) + "#.dds");
    ImageSeries().push_back("skin/arms_#" + std::to_string(kSkinTones) + "#.dds");
    PutImage(out, "textures/people/legs.dds", Plain(4, SkinColour(2)), "the players' legs");
    PutImage(out, "skin/hair.dds", Plain(4, 0xFF2A1C14), "the players' hair");
    PutImage(out, "skin/shoes_low.dds", Plain(4, 0xFFF0F0F0), "the players' shoes");
    PutImage(out, "skin/shoes_mid.dds", Plain(4, 0xFF202020), "the players' shoes");
    PutImage(out, "skin/shoes_high.dds", Plain(4, 0xFFB02020), "the players' shoes");
    PutImage(out, "teams/socks_home.dds", Plain(4, 0xFFFAFAFA), "the home side's socks");
    PutImage(out, "teams/socks_away.dds", Plain(4, 0xFF303030), "the away side's socks");

    for (int base = 0; base < kClipBaseCount; ++base) {
        for (int set = 1; set <= kClipSetCount; ++set) {
            const std::string path = ClipPath(base, set);
            hx::Model clip;
            clip.clips.push_back(FigureClip(path, MotionOfActionCode(base)));
            PutModel(out, path, clip, "a player clip of the match's clip sets", false);
        }
    }
    for (int set = 1; set <= kClipSetCount; ++set)
        ModelSeries().push_back(std::string(kClipBaseStem) + "#0" + std::to_string(kClipBaseCount - 1) + "#_" +
                                std::to_string(set) + ".x");
}

std::string MatchModelEntries() {
    std::string s;
    for (const std::string& p : ModelPaths()) s += "  <model path=\"" + p + "\" keep=\"false\"/>\n";
    for (const std::string& p : ModelSeries()) s += "  <model path=\"" + p + "\" keep=\"false\"/>\n";
    for (const std::string& p : ImagePaths()) s += "  <image path=\"" + p + "\" keep=\"false\"/>\n";
    for (const std::string& p : ImageSeries()) s += "  <image path=\"" + p + "\" keep=\"false\"/>\n";
    return s;
}

}  // namespace demo_game
