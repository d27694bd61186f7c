#pragma once
// The players' skeleton (one skeleton for the figure, the body, its shadow and
// the crowd figures) and the motions their clips play, keyed in the units
// the animation player steps in.

#include <string>
#include <vector>

#include "tools/demo_game/model_shapes.h"
#include "tools/demo_game/model_writer.h"

namespace demo_game {

// Bones, parents first; the figure code looks "root", "hand_r" and "head" up.
enum FigureBone : uint8_t {
    kRoot,
    kPelvis,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kShoulderL,
    kArmL,
    kForearmL,
    kHandL,
    kShoulderR,
    kArmR,
    kForearmR,
    kHandR,
    kThighL,
    kShinL,
    kFootL,
    kThighR,
    kShinR,
    kFootR,
    kFigureBoneCount,
};

// The players are modelled in the units the title scales them by when it
// poses and draws them (0.03 world units, metres here, per model unit); the
// name labels over them are drawn at that scale too and come out about 0.4 m
// tall. Every other figure on this skeleton is modelled in metres.
inline constexpr float kPlayerUnits = 1.0f / 0.03f;

// Where each bone sits in the rest pose, in metres (y up, the figure facing
// +z).
Vec3 FigureBonePosition(FigureBone bone);
// The skeleton with `units` model units a metre.
hx::Skeleton FigureSkeleton(float units = 1.0f);

// What a figure does in a clip.
enum class Motion {
    kIdle,
    kIdleBall,  // bouncing the ball in place
    kRun,
    kRunBall,
    kDefend,
    kShoot,
    kJump,
    kPass,
    kCatch,
    kCelebrate,
    kLand,
    kCheer,  // crowd and bench figures
    kClap,
    kSit,
};

// The motion an action code of a match plays (0 to 171).
Motion MotionOfActionCode(int code);
// A clip of `motion` over the figure skeleton of `units` model units a metre,
// named `name`.
hx::Clip FigureClip(const std::string& name, Motion motion, float units = 1.0f);

// Key units per second of the clips: the players' figure controllers step
// their clips 30 units a second (their animation step scale).
constexpr float kKeyUnitsPerSecond = 30.0f;

}  // namespace demo_game
