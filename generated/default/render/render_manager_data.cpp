/*
 * Lists the starting contents of fixed guest addresses that rendering reads: message texts,
 * resource names and paths, and tuning numbers. An entry pairs a descriptive label with an
 * address, a typed value and an origin mark. Names are stored in two steps, a pointer word in a
 * name table and the text it points to, so a reader loads the pointer first and then follows it.
 * CreateTarget does this for the render targets and RegisterSharedRenderResource for the font
 * path. The addresses come from the matching header, so a change of layout there affects these
 * entries too.
 */
#include "generated/default/render/render_manager_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using data_origin::C;
using data_origin::G;
using namespace render_manager_data;

// A name has 32 bytes including its terminator, so at most 31 characters. Name 3 lies at
// 0x840dd220 + 96 = 0x840dd280. The five names end exactly at 0x840dd2c0, where the match camera
// settings path begins, so a sixth name or a wider step would run into that path.
constexpr uint32_t kTargetNameText(uint32_t i) { return kTargetNameTexts + 32 * i; }
// One block serves both kinds of names: 5 models, then 15 textures. It covers 640 bytes, up to but
// not including 0x840dda80. The longest texts, such as the path for shirt_10, take 27 characters
// and a terminator, which leaves 4 bytes spare.
constexpr uint32_t kSharedNameTexts = 0x840dd800;  // 20 texts of 32 bytes
// Models use numbers 0 to 4 and textures start at 5. Texture 0 is therefore text 5 at 0x840dd8a0,
// and texture 14 is text 19 at 0x840dda60. Adding a model would shift the textures, so the 5 in
// the texture macro would have to change with it.
constexpr uint32_t kSharedNameText(uint32_t i) { return kSharedNameTexts + 32 * i; }

// An entry's type must match the way its address is read. The sweep top is a double and fills the
// 8 bytes from 0x840dd630, so the next float starts at 0x840dd638. Message texts must fit the
// arguments given to AssertMsg: the font message has one %s for the path, while the rig 1 message
// has none because none is passed. The texture macro expands to two entries, pointer and text, and
// leaves the final comma to the line using it. Both projection sizes are 16:9, as 18 / 32 and
// 0.5625 / 1 are equal.
const TitleDatum kRenderManagerData[] = {
    DatumText("render manager: screen target index", kScreenTargetMessage, "Bad screen target index %d", G),
    DatumText("render manager: shared font missing", kSharedFontMissingMessage,
              "Shared font %s could not be registered", C),
    DatumText("render manager: camera rig 1 missing", kRigOneMissingMessage, "Camera rig 1 does not exist",
              C),
    DatumText("render manager: camera rig 2 missing", kRigTwoMissingMessage, "Camera rig 2 does not exist",
              C),
    DatumText("render manager: rig without controller", kNoControllerMessage, "Camera rig has no controller",
              C),
    DatumText("render manager: shared model missing", kSharedModelMissingMessage,
              "Shared model %s is missing", C),
    DatumText("render manager: shared model data missing", kSharedModelDataMissingMessage,
              "Shared model %s has no draw data", C),
    DatumText("render manager: shared texture missing", kSharedTextureMissingMessage,
              "Shared texture %s is missing", C),

    DatumU32("render manager: target 0 name", kTargetNames + 0, kTargetNameText(0), C),
    DatumU32("render manager: target 1 name", kTargetNames + 4, kTargetNameText(1), C),
    DatumU32("render manager: target 2 name", kTargetNames + 8, kTargetNameText(2), C),
    DatumU32("render manager: target 3 name", kTargetNames + 12, kTargetNameText(3), C),
    DatumU32("render manager: target 4 name", kTargetNames + 16, kTargetNameText(4), C),
    DatumText("render manager: target 0 name text", kTargetNameText(0), "ScaledViewTarget", C),
    DatumText("render manager: target 1 name text", kTargetNameText(1), "LayerOneTarget", C),
    DatumText("render manager: target 2 name text", kTargetNameText(2), "SceneTarget", C),
    DatumText("render manager: target 3 name text", kTargetNameText(3), "FilterTargetA", C),
    DatumText("render manager: target 4 name text", kTargetNameText(4), "FilterTargetB", C),
    DatumText("render manager: match camera settings", kMatchCameraSettingsPath, "data\\camera.txt", C),
    DatumText("render manager: transform trees", kTransformTreePath, "data\\scene_trees.txt", C),
    DatumU32("render manager: shared font path", kSharedFontPathPointer, kSharedFontPath, C),
    DatumText("render manager: shared font path text", kSharedFontPath, "fonts\\main.fnt", C),

    DatumU32("shared model name 0", kSharedModelNames + 0, kSharedNameText(0), G),
    DatumU32("shared model name 1", kSharedModelNames + 4, kSharedNameText(1), G),
    DatumU32("shared model name 2", kSharedModelNames + 8, kSharedNameText(2), G),
    DatumU32("shared model name 3", kSharedModelNames + 12, kSharedNameText(3), G),
    DatumU32("shared model name 4", kSharedModelNames + 16, kSharedNameText(4), G),
    DatumText("shared model 0", kSharedNameText(0), "models/crowd_1.x", C),
    DatumText("shared model 1", kSharedNameText(1), "models/crowd_2.x", C),
    DatumText("shared model 2", kSharedNameText(2), "models/crowd_3.x", C),
    DatumText("shared model 3", kSharedNameText(3), "models/crowd_4.x", C),
    DatumText("shared model 4", kSharedNameText(4), "models/crowd_5.x", C),
#define KEL_SHARED_TEXTURE(i, text)                                                              \
    DatumU32("shared texture name " #i, kSharedTextureNames + 4 * i, kSharedNameText(5 + i), G), \
        DatumText("shared texture " #i, kSharedNameText(5 + i), text, C)
    KEL_SHARED_TEXTURE(0, "textures/crowd/shirt_1.dds"),
    KEL_SHARED_TEXTURE(1, "textures/crowd/shirt_2.dds"),
    KEL_SHARED_TEXTURE(2, "textures/crowd/shirt_3.dds"),
    KEL_SHARED_TEXTURE(3, "textures/crowd/shirt_4.dds"),
    KEL_SHARED_TEXTURE(4, "textures/crowd/shirt_5.dds"),
    KEL_SHARED_TEXTURE(5, "textures/crowd/shirt_6.dds"),
    KEL_SHARED_TEXTURE(6, "textures/crowd/shirt_7.dds"),
    KEL_SHARED_TEXTURE(7, "textures/crowd/shirt_8.dds"),
    KEL_SHARED_TEXTURE(8, "textures/crowd/shirt_9.dds"),
    KEL_SHARED_TEXTURE(9, "textures/crowd/shirt_10.dds"),
    KEL_SHARED_TEXTURE(10, "textures/crowd/shirt_11.dds"),
    KEL_SHARED_TEXTURE(11, "textures/crowd/shirt_12.dds"),
    KEL_SHARED_TEXTURE(12, "textures/crowd/shirt_13.dds"),
    KEL_SHARED_TEXTURE(13, "textures/crowd/shirt_14.dds"),
    KEL_SHARED_TEXTURE(14, "textures/crowd/shirt_15.dds"),
#undef KEL_SHARED_TEXTURE

    DatumText("node effect rig: description A", kRigDescriptionA, "rig_a", G),
    DatumText("node effect rig: description B", kRigDescriptionB, "rig_b", G),
    DatumText("node effect rig: description C", kRigDescriptionC, "rig_c", G),
    DatumF32("node effect rig: value", kRigValue, 0.0f, G),
    DatumF32("node effect rig: limit", kRigLimit, 0.05f, G),
    DatumF32("ramp: acceleration", kRampAcceleration, 0.02f, G),
    DatumF32("orbit: quad limit", kOrbitQuadLimit, 0.05f, G),
    DatumF32("orbit: quad deceleration", kOrbitQuadDeceleration, 0.01f, G),
    DatumF32("orbit: dolly value", kOrbitDollyValue, 30.0f, G),
    DatumF32("orbit: dolly limit", kOrbitDollyLimit, 2.0f, G),
    DatumF32("orbit: dolly upper", kOrbitDollyUpper, 100.0f, G),

    DatumF32("render manager: scaled view factor", kScaledViewFactor, -1.0f, C),
    DatumF32("render manager: start x", kStartPosition + 0, 0.0f, C),
    DatumF32("render manager: start y", kStartPosition + 4, 5.0f, C),
    DatumF32("render manager: start z", kStartPosition + 8, -20.0f, C),
    DatumF32("render manager: start pitch", kStartPitch, 0.2f, C),
    DatumF32("render manager: start yaw", kStartYaw, 0.0f, C),
    DatumF32("frame view: focus scale", kFocusScale, 1.0f, C),
    DatumF32("frame view: focus minimum", kFocusMinimum, -14.0f, C),
    DatumF32("frame view: focus maximum", kFocusMaximum, 14.0f, C),
    DatumF32("frame view: sweep step", kSweepStep, 0.01f, C),
    DatumF64("frame view: sweep top", kSweepTop, 1.0, C),
    DatumF32("frame view: sweep bottom", kSweepBottom, 0.0f, C),
    DatumF32("frame view: dolly rise", kDollyRise, 0.5f, C),
    DatumF32("frame view: dolly cap", kDollyCap, 40.0f, C),
    DatumF32("frame view: dolly threshold", kDollyThreshold, 0.5f, C),
    DatumF32("frame view: dolly upper limit", kDollyUpperLimit, 20.0f, C),
    DatumF32("frame view: dolly lower limit", kDollyLowerLimit, 30.0f, C),
    DatumF32("frame view: dolly step", kDollyStep, 0.25f, C),
    DatumF32("frame view: rig 2 width", kRigTwoProjection + 0, 32.0f, C),
    DatumF32("frame view: rig 2 height", kRigTwoProjection + 4, 18.0f, C),
    DatumF32("frame view: rig 2 near", kRigTwoProjection + 8, 1.0f, C),
    DatumF32("frame view: rig 2 far", kRigTwoProjection + 12, 500.0f, C),
    DatumF32("frame view: default eye y", kDefaultEyeY, 8.0f, C),
    DatumF32("frame view: default eye z", kDefaultEyeZ, -30.0f, C),
    DatumF32("frame view: default view angle", kDefaultViewAngle, 0.25f, C),
    DatumF32("frame view: default width", kDefaultProjectionWidth, 1.0f, C),
    DatumF32("frame view: default height", kDefaultProjectionHeight, 0.5625f, C),
    DatumF32("frame view: default far", kDefaultProjectionFar, 1000.0f, C),
};
// These contents have to be in place before InitRenderManager runs. It reads the start position,
// pitch and yaw straight from their addresses with no fallback, and it takes the font path and
// target names through the pointer words. A target name pointer of 0 is tolerated, but a font path
// pointer of 0 is reported as a missing font.
TITLE_DATA_TABLE(kRenderManagerData);

}  // namespace

}  // namespace title
