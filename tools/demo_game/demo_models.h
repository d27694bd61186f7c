#pragma once
// The demo's models and the names the title's tables look them up by (the
// same texts stand in the title image's data; a test holds the two together).

#include <string>

#include "tools/demo_game/model_writer.h"

namespace demo_game {

inline constexpr const char* kCourtModel = "models/court.x";
inline constexpr const char* kBallModel = "models/ball.x";
inline constexpr const char* kFigureModel = "models/figure.x";
// The players' bodies, "models/player_<n>.x" for n = 1 to kBodyCount: body n
// is worn by the players of playing position n - 1 (the roster's role).
inline constexpr int kBodyCount = 5;
std::string BodyModelPath(int n);
inline constexpr const char* kShadowModel = "models/player_shadow.x";
// Clip files: the stem, the base number and the set number ("anims/fig12_5.x").
inline constexpr const char* kClipBaseStem = "anims/fig";
inline constexpr int kClipBaseCount = 172;
inline constexpr int kClipSetCount = 5;
inline constexpr int kSkinTones = 6;

// The model path of clip `base` of set `set`.
std::string ClipPath(int base, int set);

inline constexpr const char* kArenaModel = "models/arena.x";
// The side model: what each side's side model controller loads and its
// drawing object draws, and its four named clips in slot order.
inline constexpr const char* kSideModelPath = "models/sidemodel.x";
// The side model ring's own texture (white), which the drawing object replaces
// by the side's: the name holds the text it matches.
inline constexpr const char* kSideRingTexture = "fan_ring.tga";
inline constexpr const char* kSideRingTextureFile = "textures/arena/fan_ring.dds";
inline constexpr const char* kSideModelClips[4] = {"rest", "fade", "rise", "follow"};

hx::Model CourtModel();
// The arena; its materials name textures/arena/panel_1 to panel_<ArenaPanelCount()>.
hx::Model ArenaModel();
int ArenaPanelCount();
hx::Model BallModel();
// The skeleton alone, of `units` model units a metre: the players' (which
// the figure controllers pose) or the match events' figures.
hx::Model FigureModel(float units = 1.0f);
// How much wider, deeper and taller than the standard body a body is.
struct BodyBuild {
    float width = 1, depth = 1, height = 1;
};
// The build of body n (1 to kBodyCount): guards small and slight, forwards
// standard, the power forward broad, the center tall and broad.
BodyBuild BodyBuildOf(int n);
// A player's body, in player units: nine materials, the body, its floor
// marker and the accessory parts; the shadow copy has three materials and the
// body alone.
hx::Model BodyModel(bool shadow, BodyBuild build = {});

// The match events' camera: a skeleton of one bone, and the clip every event
// that holds play plays on it. The clip holds the bone where the default view
// looks from, in the scene's units, so an event's cut-in shows the court.
inline constexpr const char* kEventCameraModel = "models/event_camera.x";
inline constexpr const char* kEventCameraClip = "anims/event_camera.x";
hx::Model EventCameraModel();
hx::Model EventCameraClip();

// A crowd figure on the players' skeleton: skin, shirt and trousers (the
// crowd grid gives each its shirt).
hx::Model PeopleModel();
// A small prop standing on the floor (net, glow, backboard, banner,
// streamer, shot clock), with the figure skeleton.
hx::Model PropModel(const std::string& kind);
// An overlay's model: a skeleton of one bone and a clip of `seconds`.
hx::Model OverlayModel(const std::string& name, float seconds);

// The side model: five bones, three materials, the four named clips.
hx::Model SideModel();

// The preload list's lines for every model and texture written above.
std::string MatchModelEntries();

}  // namespace demo_game
