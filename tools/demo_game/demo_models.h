#pragma once
// The demo's models and the names the title's tables look them up by (the
// same texts stand in the title image's data; a test holds the two together).

#include <string>

#include "tools/demo_game/model_writer.h"

namespace demo_game {

inline constexpr const char* kCourtModel = "models/court.x";
inline constexpr const char* kBallModel = "models/ball.x";
inline constexpr const char* kFigureModel = "models/figure.x";
inline constexpr const char* kBodyModel = "models/player_1.x";
inline constexpr const char* kShadowModel = "models/player_shadow.x";
// Clip files: the stem, the base number and the set number ("anims/fig12_5.x").
inline constexpr const char* kClipBaseStem = "anims/fig";
inline constexpr int kClipBaseCount = 172;
inline constexpr int kClipSetCount = 5;
inline constexpr int kSkinTones = 6;

// The model path of clip `base` of set `set`.
std::string ClipPath(int base, int set);

hx::Model CourtModel();
hx::Model BallModel();
// The skeleton alone, which the figure controllers pose.
hx::Model FigureModel();
// A player's body: nine materials, the body, its floor marker and the
// accessory parts; the shadow copy has three materials and the body alone.
hx::Model BodyModel(bool shadow);

// The preload list's lines for every model and texture written above.
std::string MatchModelEntries();

}  // namespace demo_game
