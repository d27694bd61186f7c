// The match's models: the court floor, the ball, the players' body, shadow
// and skeleton, and one clip file per clip name of the five clip sets, with
// the textures their materials name. Every file is listed in the match's
// preload list (`MatchModelEntries`), which registers it before the match's
// render objects look it up.

#include <cmath>
#include <iterator>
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

// A numbered family of images written as `stem<n>.dds` for n = 1 .. count
// and listed as one series.
void PutImageSeries(DemoGameWriter& out, const std::string& stem, const std::vector<Picture>& pictures,
                    const char* reader) {
    for (size_t i = 0; i < pictures.size(); ++i)
        PutImage(out, stem + std::to_string(i + 1) + ".dds", pictures[i], reader, false);
    ImageSeries().push_back(stem + "#" + std::to_string(pictures.size()) + "#.dds");
}

// Models read only for their skeleton: the match events' figures and scenes.
constexpr const char* kSkeletonModels[] = {
    "models/event_figure1.x", "models/event_figure2.x", "models/event_figure3.x", "models/event_figure4.x",
    "models/event_figure5.x", "models/event_player.x",  "models/event_stage.x",   "models/event_ball.x",
    "models/event_crowd.x",   "models/event_fans.x",    "models/event_bench.x",
};
// People on the players' skeleton: the crowd grid's five, the crowd, the
// bench, the fans and the clip figure.
constexpr const char* kPeopleModels[] = {
    "models/crowd_1.x",     "models/crowd_2.x",       "models/crowd_3.x",
    "models/crowd_4.x",     "models/crowd_5.x",       "models/crowd_figure.x",
    "models/bench_crowd.x", "models/courtside_fan.x", "models/clipfigure.x",
};
constexpr const char* kProps[] = {"net", "flash", "backboard", "banner", "streamer", "shotclock"};
struct OverlayRow {
    const char* name;
    float seconds;
};
constexpr OverlayRow kOverlays[] = {
    {"ball", 1.5f},   {"point", 1.5f}, {"foul", 2.0f},    {"score2", 2.0f},  {"score3", 2.5f},
    {"block", 2.0f},  {"steal", 2.0f}, {"rebound", 2.0f}, {"timeout", 3.0f}, {"quarter", 3.0f},
    {"tipoff", 3.0f}, {"dunk", 2.5f},  {"star", 2.0f},
};
// Named clips of the crowd, the clip figure and the side figures.
struct NamedClip {
    const char* path;
    Motion motion;
};
constexpr NamedClip kNamedClips[] = {
    {"anims/crowd_idle_a.x", Motion::kSit},       {"anims/crowd_idle_b.x", Motion::kSit},
    {"anims/crowd_idle_c.x", Motion::kIdle},      {"anims/crowd_clap_a.x", Motion::kClap},
    {"anims/crowd_clap_b.x", Motion::kClap},      {"anims/crowd_cheer_a.x", Motion::kCheer},
    {"anims/crowd_cheer_b.x", Motion::kCheer},    {"anims/crowd_stand.x", Motion::kIdle},
    {"anims/crowd_jump.x", Motion::kCelebrate},   {"anims/crowd_wave.x", Motion::kCheer},
    {"anims/crowd_shout.x", Motion::kCheer},      {"anims/clipfigure_a.x", Motion::kIdle},
    {"anims/clipfigure_b.x", Motion::kCelebrate}, {"anims/side_idle.x", Motion::kIdle},
    {"anims/side_cheer.x", Motion::kCheer},       {"anims/side_clap.x", Motion::kClap},
    {"anims/side_sigh.x", Motion::kIdle},         {"anims/side_wave.x", Motion::kCheer},
};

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
    PutImageSeries(out, "textures/court/court_", {WoodBoards(), Plain(4, 0xFFF4F4F0)},
                   "the court floor's boards and lines");

    PutModel(out, kArenaModel, ArenaModel(), "the arena object, at the match start");
    PutImageSeries(out, "textures/arena/panel_",
                   {Stands(5), DigitStrip(), AdBoards(), Lamps(), GaugeStrip(), Plain(4, 0xFF283040),
                    Plain(4, 0xFF8090A0), Plain(4, 0xC0E8F0F8), Plain(4, 0xFFE05010), Plain(4, 0xFF9098A0),
                    Plain(4, 0xFF181818), Plain(4, 0xFF202024), Plain(4, 0xFFFFF8E0)},
                   "the arena's and the props' surfaces");

    PutModel(out, kBallModel, BallModel(), "the ball object, at the match start");
    PutImage(out, "textures/ball/ball.dds", BallLeather(), "the ball's leather");

    PutModel(out, kFigureModel, FigureModel(kPlayerUnits), "the figure clip sets (the skeleton)");
    for (int n = 1; n <= kBodyCount; ++n)
        PutModel(out, BodyModelPath(n), BodyModel(false, BodyBuildOf(n)), "a player figure's body");
    PutModel(out, kShadowModel, BodyModel(true), "the player figures' copy in the scaled view");
    std::vector<Picture> faces, arms;
    for (int skin = 1; skin <= kSkinTones; ++skin) {
        faces.push_back(Face(skin));
        arms.push_back(Plain(4, SkinColour(skin)));
    }
    PutImageSeries(out, "skin/face_", faces, "a player's face");
    PutImageSeries(out, "skin/arms_", arms, "a player's skin");
    PutImageSeries(out, "skin/shoes_", {Plain(4, 0xFFB02020), Plain(4, 0xFF202020), Plain(4, 0xFFF0F0F0)},
                   "the players' shoes");
    // Skin, shirt, trousers and hair of people.
    PutImageSeries(
        out, "textures/people/people_",
        {Plain(4, SkinColour(2)), Plain(4, 0xFF3060A0), Plain(4, 0xFF303040), Plain(4, 0xFF2A1C14)},
        "people's skin, shirts, trousers and hair");
    PutImage(out, "teams/socks_home.dds", Plain(4, 0xFFFAFAFA), "the home side's socks");
    PutImage(out, "teams/socks_away.dds", Plain(4, 0xFF303030), "the away side's socks");
    PutImage(out, "textures/figure_floor.dds", FloorShadow(), "the players' floor marks");
    PutImageSeries(out, "textures/marker_", {Marker(1), Marker(2), Marker(3), Marker(4)},
                   "the players' off-screen markers");
    std::vector<Picture> shirts;
    for (uint32_t i = 0; i < 15; ++i)
        shirts.push_back(Plain(4, 0xFF000000u | ((i * 0x5A3C27u + 0x406080u) & 0xFFFFFFu)));
    PutImageSeries(out, "textures/crowd/shirt_", shirts, "the crowd's shirts");

    for (const char* path : kPeopleModels) PutModel(out, path, PeopleModel(), "a crowd, bench or fan figure");
    for (const char* path : kSkeletonModels) PutModel(out, path, FigureModel(), "a match event's figure");
    PutModel(out, kEventCameraModel, EventCameraModel(), "the match events' camera (the skeleton)");
    PutModel(out, kEventCameraClip, EventCameraClip(), "the match events' camera clip");
    for (const char* kind : kProps)
        PutModel(out, std::string("models/") + kind + ".x", PropModel(kind), "a presentation prop");
    PutModel(out, kSideModelPath, SideModel(), "each side's side model and its drawing object");
    PutImage(out, kSideRingTextureFile, Plain(4, 0xFFFFFFFF),
             "the side model ring's own texture, which its side's replaces");
    // The side model ring's colour by side (the side icons' colours), and the
    // one both sides get when they chose the same asset set.
    PutImage(out, "fx/fan_home.dds", Plain(4, 0xE03070E0), "the side model ring of the home side");
    PutImage(out, "fx/fan_away.dds", Plain(4, 0xE0E04030), "the side model ring of the away side");
    PutImage(out, "fx/fan_special.dds", Plain(4, 0xE0E0B030),
             "the side model ring when both sides look alike");
    for (const OverlayRow& o : kOverlays) {
        const std::string path = std::string("ovl_") + o.name + ".x";
        PutModel(out, path, OverlayModel(path, o.seconds), "an overlay's skeleton and clip");
    }
    for (const NamedClip& c : kNamedClips) {
        hx::Model clip;
        clip.clips.push_back(FigureClip(c.path, c.motion));
        PutModel(out, c.path, clip, "a crowd, clip figure or side figure clip");
    }

    for (int base = 0; base < kClipBaseCount; ++base) {
        for (int set = 1; set <= kClipSetCount; ++set) {
            const std::string path = ClipPath(base, set);
            hx::Model clip;
            clip.clips.push_back(FigureClip(path, MotionOfActionCode(base), kPlayerUnits));
            PutModel(out, path, clip, "a player clip of the match's clip sets", false);
        }
    }
    for (int set = 1; set <= kClipSetCount; ++set)
        ModelSeries().push_back(std::string(kClipBaseStem) + "#0" + std::to_string(kClipBaseCount - 1) +
                                "#_" + std::to_string(set) + ".x");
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
