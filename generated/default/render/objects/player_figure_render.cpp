/*
 * Draws one player figure from the frame record in its render slot. RenderPlayerFigure copies the
 * small fields and poses the skeleton while the slot is locked, unlocks it, and then either draws
 * a single icon or runs the helpers in order: off-screen marker, floor marker, number constants,
 * body, name label. The helpers share the graphics device's render flags, so each one sets the
 * depth flags it needs and the next relies on what was left behind. Positions, sizes and bounds
 * come from the data table at the end.
 */
#include <cmath>

#include "generated/default/core/math_matrix.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/gfx/bitmap_font.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/text_drawing.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/node_tree.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/player_figure_object.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/screen_sprite.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace team_render_data;
namespace calls = object_model_calls;

namespace {

constexpr int32_t kFigureFloorVertexFormat = 13;
// In this view mode the icon replaces the markers, the body and the label.
constexpr uint32_t kFigureOverviewMode = 1;
// On this pass the secondary instance is drawn instead of the body, and both markers and the name
// label are left out.
constexpr int32_t kFigureScaledViewPass = 1;
constexpr uint8_t kMarkerAlphaReference = 8;
constexpr uint32_t kFigureLabelFlags = 10;
constexpr uint32_t kNumberConstantsFirst = 61;
// Must stay directly after the four constants that start at kNumberConstantsFirst: 61 + 4 = 65.
constexpr uint32_t kNumberConstantsSign = 65;

// The draw call reads these vertices straight from a guest stack buffer, so field order and the
// 24-byte size (three floats, a colour, two floats) have to match vertex format 13.
struct FigureFloorVertex {
    be<float> x, y, z;
    be<uint32_t> colour;
    be<float> u, v;
};
static_assert(sizeof(FigureFloorVertex) == 24);

// What the method copies from the read record before it lets the slot go.
struct FigureFrameCopy {
    float position[4];
    float heading;
    // A negative index gives the plain icon size and does not by itself ask for a name label; 0
    // and above does both the opposite way.
    int32_t controlIndex;
    // Non-zero shows the body's marker part and also asks for the name label.
    uint8_t markerPart;
    // 0 means no off-screen marker; from 1 up it picks the texture at kind - 1, and kind 4 has its
    // own size.
    uint32_t markerKind;
};

// Only raises a flag, and skips the call when the device already has it set. Clearing goes through
// GfxSetRenderFlag with 0.
void FigureFlagOn(Guest& g, uint32_t flag) {
    if ((uint32_t(TheGraphicsDevice()->renderFlags) & flag) == 0) GfxSetRenderFlag(g, flag, 1);
}

// Compares with the device's own record of stage 0, so drawing several figures with the same
// texture does not bind it again.
void BindStageZero(Guest& g, uint32_t texture) {
    if (uint32_t(TheGraphicsDevice()->stageTextures[0]) != texture)
        GfxSetTexture(g, GuestPtr<TextureResource>(texture), 0);
}

void UseVertexFormat(Guest& g, int32_t format) {
    TheGraphicsDevice()->currentDrawDesc = GfxFindDrawDescription(g, format).address();
}

// The rig the frame looks through: the alternate one while the table says so.
NodeTreePtr FigureViewRig(Guest& g) {
    // Without a table the result is null, and both callers then skip their drawing but still
    // restore their flags.
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(g);
    if (!table) return NodeTreePtr();
    return NodeTreePtr(table->flag ? table->alternate_tree : table->current_tree);
}

// Projects the figure's position, holds it inside the left and right bounds, unprojects it again
// and draws a turned sprite there. It runs for a figure inside the bounds too; then the clamp
// changes nothing.
void DrawOffScreenMarker(Guest& g, PlayerFigureObjectPtr object, const FigureFrameCopy& frame, float h,
                         float d, float sprite_factor) {
    GfxSetRenderFlag(g, kRenderFlagNoCull, 0);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    FigureFlagOn(g, kRenderFlagDepthWrite);
    // Set before the rig and pose test and reset to 0 after it, so the alpha test does not leak
    // into later draws when the marker is skipped.
    GfxSetAlphaTest(g, kMarkerAlphaReference);

    const NodeTreePtr rig = FigureViewRig(g);
    const ModelInstancePtr body(object->base.modelInstance);
    const SkeletonPosePtr pose(body ? uint32_t(body->pose) : 0u);
    if (rig && pose) {
        // Room for two matrices followed by three vectors of 16 bytes: the point, its projection
        // and the point brought back.
        StackBuffer scratch(g, 2 * sizeof(Matrix44) + 48);
        const MatrixPtr view(scratch.address());
        const MatrixPtr projection(scratch.address() + sizeof(Matrix44));
        *view = rig->view;
        *projection = rig->projection;
        const FloatPtr point(scratch.address() + 2 * sizeof(Matrix44));
        const FloatPtr projected(point.address() + 16);
        const FloatPtr back(point.address() + 32);
        point[0] = frame.position[0];
        // The marker height replaces the record's own y, so a jumping figure does not move the
        // projected point.
        point[1] = h;
        point[2] = frame.position[2];
        SolveVecAgainstMatrices(g, projected, point, view, projection);
        float u = projected[0];
        bool clamped_left = false;
        const float right = LoadF32(kMarkerRightBound);
        const float left = LoadF32(kMarkerLeftBound);
        // Only the horizontal coordinate is clamped. With bounds of -0.9 and 0.9, a value of 1.4
        // becomes 0.9 and one of -1.2 becomes -0.9 with clamped_left set, which later selects the
        // angle formula.
        if (u > right) {
            u = right;
        } else if (u < left) {
            u = left;
            clamped_left = true;
        }
        projected[0] = u;
        GfxUnprojectScreenPoint(g, back, projected);
        const float px = back[0], py = back[1], pz = back[2];

        // Variants outside 1 to 5 keep d alone. The others add the unprojected height and a height
        // of their own: with py at 1.0, variant 3 gives 1.0 + 2.4 + 0.6 = 4.0.
        float lift = d;
        switch (int32_t(object->modelVariant)) {
            case 1:
            case 4:
                lift = py + LoadF32(gfx_data::kProjectionScale) + d;
                break;
            case 2:
            case 5:
                lift = py + LoadF32(kLiftHeightTwo) + d;
                break;
            case 3:
                lift = py + LoadF32(kLiftHeightThree) + d;
                break;
            default:
                break;
        }
        // Measured from the lifted marker to the translation in the pose's root matrix.
        // RenderPlayerFigure builds this frame's placement into that root after the marker is
        // drawn.
        const float dy = float(pose->root.m[13]) - lift;
        const float dx = float(pose->root.m[12]) - px;
        const float r = std::sqrt(dx * dx + dy * dy);
        // The two formulas turn the sprite in mirrored directions. With an offset of pi both
        // cosines equal -dy / r, while the sines have opposite signs: for dy = 0 the left case
        // gives about 1.571 and the other about 4.712.
        const float angle =
            clamped_left ? std::acos(-dy / r) : LoadF32(kMarkerAngleOffset) + std::acos(dy / r);
        const uint32_t kind = frame.markerKind;
        const float s = (kind == 4 ? LoadF32(kMarkerSizeKind4) : LoadF32(kMarkerSize)) * sprite_factor;
        const float c = std::cos(angle), n = std::sin(angle);
        struct Corner {
            float p, q, u, v;
        };
        // The corners run in strip order, so four vertices make the two triangles asked for below;
        // p and q are offsets from the sprite's centre before turning.
        const Corner corners[4] = {{s, s, 0, 1}, {-s, s, 0, 0}, {s, -s, 1, 1}, {-s, -s, 1, 0}};
        StackBuffer vertices(g, 4 * sizeof(SpriteVertex));
        for (uint32_t i = 0; i < 4; ++i) {
            GuestPtr<SpriteVertex> v(vertices.address() + i * uint32_t(sizeof(SpriteVertex)));
            v->x = px;
            v->y = py;
            v->z = pz;
            v->colour = 0xFFFFFFFFu;
            v->u = corners[i].u;
            v->v = corners[i].v;
            // Turns the corner by the angle, then raises it. At an angle of 1.571 the cosine is 0
            // and the sine 1, so corner (s, s) lands at (s, lift - s).
            v->cornerX = corners[i].p * n - corners[i].q * c;
            v->cornerY = -corners[i].p * c - corners[i].q * n + lift;
        }
        // No object matrix is passed, because the vertices already hold world positions.
        GfxSetTransformConstants(g, MatrixPtr());
        // A kind past the four textures draws with what stage 0 already holds.
        if (kind >= 1 && kind <= kPlayerFigureMarkerKinds) BindStageZero(g, object->markerTextures[kind - 1]);
        UseVertexFormat(g, kSpriteVertexFormat);
        GfxDrawDualTexturedTriangleStripUP(g, vertices.address(), 2);
    }
    GfxSetAlphaTest(g, 0);
}

// Lays a flat quad at height h around the figure's x and z. For a figure at x 2, z 5 and half
// sizes of 0.6 it spans x 1.4 to 2.6 and z 4.4 to 5.6.
void DrawFloorMarker(Guest& g, PlayerFigureObjectPtr object, const FigureFrameCopy& frame, float h, float w,
                     float d) {
    // Depth writing is off for the quad, so it leaves no depth behind that could hide what is
    // drawn over it.
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 0);
    GfxSetTransformConstants(g, MatrixPtr());
    BindStageZero(g, object->floorMarkerTexture);
    UseVertexFormat(g, kFigureFloorVertexFormat);
    const float x = frame.position[0], z = frame.position[2];
    const float corners[4][4] = {
        {x - w, z + d, 0, 1}, {x + w, z + d, 1, 1}, {x - w, z - d, 0, 0}, {x + w, z - d, 1, 0}};
    StackBuffer vertices(g, 4 * sizeof(FigureFloorVertex));
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<FigureFloorVertex> v(vertices.address() + i * uint32_t(sizeof(FigureFloorVertex)));
        v->x = corners[i][0];
        v->y = h;
        v->z = corners[i][1];
        v->colour = 0xFFFFFFFFu;
        v->u = corners[i][2];
        v->v = corners[i][3];
    }
    GfxDrawTexturedTriangleStripUP(g, vertices.address(), 2);
    // Hands the device on to the body: depth writes back on, normal depth testing, and the alpha
    // blending that RenderPlayerFigure switched on cleared again.
    FigureFlagOn(g, kRenderFlagDepthWrite);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
}

// c61 to c64: the texture transforms of the four number rectangles of the
// figure's side; c65: (1, AxisSign, 0, 0).
void UploadNumberConstants(Guest& g, PlayerFigureObjectPtr object) {
    const int32_t side = int32_t(object->group);
    struct Pick {
        bool present;
        int32_t b, c;
    };
    const bool single = object->singleDigit != 0;
    // Each pair of entries is one b value, with two digits at c 0 and 1. A single digit uses c 2
    // in the second entry and leaves the first absent, so only entries 1 and 3 have a record.
    const Pick picks[4] = {
        {!single, 0, 0}, {true, 0, single ? 2 : 1}, {!single, 1, 0}, {true, 1, single ? 2 : 1}};
    StackBuffer constants(g, 5 * 16);
    for (uint32_t i = 0; i < 4; ++i) {
        const MatchTextRecordPtr record =
            picks[i].present ? MatchTextRecordAt(side, side, picks[i].b, picks[i].c) : MatchTextRecordPtr();
        // Absent entries still go through with a null record, since all four constants are
        // uploaded together.
        RectToUvTransform(g, GuestPtr<be<float>>(constants.address() + 16 * i),
                          GuestPtr<be<int32_t>>(record.address()));
    }
    GfxSetVertexShaderConstants(g, kNumberConstantsFirst, constants.address(), 4);
    GuestPtr<be<float>> sign(constants.address() + 64);
    sign[0] = 1.0f;
    sign[1] = LoadF32(gfx_data::kAxisSign);
    sign[2] = 0.0f;
    sign[3] = 0.0f;
    GfxSetVertexShaderConstants(g, kNumberConstantsSign, sign.address(), 1);
}

// Places the name above the figure, a little nearer the camera, and draws it five times to give it
// an outline.
void DrawNameLabel(Guest& g, PlayerFigureObjectPtr object, const FigureFrameCopy& frame, float m,
                   float sprite_factor) {
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 0);
    // With the depth test always passing, draw order alone decides what is on top, so the fill
    // pass has to come last.
    FigureFlagOn(g, kRenderFlagDepthAlways);
    const NodeTreePtr rig = FigureViewRig(g);
    const BitmapFontPtr font(object->labelFont);
    if (rig && rig->controller != 0u && font) {
        const GuestPtr<CameraController> camera(rig->controller);
        const float x = frame.position[0], y = frame.position[1], z = frame.position[2];
        float e[3] = {camera->position[0] - x, camera->position[1] - y, camera->position[2] - z};
        const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // Makes e a unit vector, so the pull is a distance in world units however far away the
        // camera is.
        for (float& v : e) v = v / length;
        const float pull = LoadF32(kLabelPull);
        const float axis_sign = LoadF32(gfx_data::kAxisSign);
        StackBuffer scratch(g, 3 * sizeof(Matrix44) + 5 * 16);
        const MatrixPtr scale(scratch.address());
        const MatrixPtr move(scratch.address() + sizeof(Matrix44));
        const MatrixPtr label(scratch.address() + 2 * sizeof(Matrix44));
        MatrixSetTransform(g, scale, MatrixModeScale, m, axis_sign * m, m);
        // The drop is subtracted and its table value is negative, so y - (-2.4) raises the label
        // 2.4 above the figure's position.
        MatrixSetTransform(g, move, MatrixModeTranslate, x + e[0] * pull,
                           y - LoadF32(kLabelDrop) + e[1] * pull, z + e[2] * pull);
        MatrixMultiply(g, label, scale, move);
        GfxSetTransformConstants(g, label);

        const FloatPtr fill(scratch.address() + 3 * sizeof(Matrix44));
        const FloatPtr outline(fill.address() + 16);
        const FloatPtr position(fill.address() + 32);
        Vec4SetAxis(g, fill, 2);
        // Figures of group 0 get a different outline colour from the rest.
        Vec4SetAxis(g, outline, object->group == 0u ? 5 : 3);
        const float a = LoadF32(kLabelOffsetA), b = LoadF32(kLabelOffsetB);
        struct Pass {
            float ox, oy;
            FloatPtr colour;
        };
        // With a at -1 and b at 1 the outline is drawn at the four diagonal offsets, and the fill
        // then covers the middle.
        const Pass passes[5] = {
            {a, a, outline}, {b, a, outline}, {a, b, outline}, {b, b, outline}, {0, 0, fill}};
        for (const Pass& p : passes) {
            position[0] = p.ox;
            position[1] = p.oy;
            position[2] = 0.0f;
            position[3] = 1.0f;
            DrawNarrowText(g, font, GuestPtr<char>(object->nameText), position, p.colour, sprite_factor,
                           kFigureLabelFlags, 0.0f, 0.0f, axis_sign, 0, 0, FloatPtr(), FloatPtr(), FloatPtr(),
                           FloatPtr());
        }
    }
    // Outside the test above, so the depth flags are restored even when no rig, camera or font was
    // found.
    FigureFlagOn(g, kRenderFlagDepthWrite);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
}

}  // namespace

// Needs the slot's record to draw anything; a missing manager or record ends the call early. The
// pass decides which instance is posed and drawn, and whether markers and label appear.
void RenderPlayerFigure(Guest& g, PlayerFigureObjectPtr object, int32_t pass) {
    // At most two lights are uploaded, each to the index it has in the list; an empty entry is
    // skipped without moving the other.
    for (uint32_t i = 0; i < uint32_t(object->base.sceneLightCount) && i < 2; ++i)
        if (const uint32_t light = object->base.sceneLights[i])
            calls::UploadModelShaderConstants(g, light, i, 0, 1);

    const RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    const RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.base.slot;
    // A null record means there is nothing to unlock. From here to the unlock there must be no
    // early return, or the slot would stay locked.
    const GuestPtr<PlayerFigureFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;
    // A figure without its body skips what poses and draws the body; its
    // floor mark and name label still show where it stands.
    const ModelInstancePtr body(object->base.modelInstance);
    FigureFrameCopy frame;
    for (uint32_t i = 0; i < 4; ++i) frame.position[i] = record->position[i];
    frame.heading = record->heading;
    frame.controlIndex = record->controlIndex;
    frame.markerPart = record->markerPart;
    frame.markerKind = record->markerKind;

    const ModelInstancePtr posed(!body                           ? 0u
                                 : pass == kFigureScaledViewPass ? uint32_t(object->secondaryInstance)
                                                                 : body.address());
    // The bone matrices are read directly from the record rather than from the copy, so this has
    // to happen before the slot is unlocked.
    if (posed && posed->pose != 0u)
        calls::SetPoseWorldMatrices(g, posed->pose, record.At(&PlayerFigureFrame::bones).address(),
                                    int32_t(kPlayerFigureBones));
    const bool label = (frame.controlIndex >= 0 || frame.markerPart != 0) && object->nameText != 0u &&
                       object->presentationCopy == 0;
    calls::SetPartVisible(g, body, object->markerPartIndex, frame.markerPart != 0 ? 1 : 0);
    UnlockRenderSlotRead(g, table, handle);

    if (uint32_t(manager->view_mode) == kFigureOverviewMode) {
        // A figure with a control index of 0 or more gets the larger icon, 1.5 against 1.0.
        const float s = frame.controlIndex < 0 ? 1.0f : LoadF32(kIconSize);
        StackBuffer sprite(g, 32);
        GuestPtr<be<float>> position(sprite.address());
        for (uint32_t i = 0; i < 4; ++i) position[i] = frame.position[i];
        GuestPtr<be<float>> size(sprite.address() + 16), offset(sprite.address() + 24);
        size[0] = s;
        size[1] = s;
        offset[0] = 0.0f;
        offset[1] = 0.0f;
        DrawScreenSprite(g, GuestPtr<TextureResource>(object->iconTexture), position, size, offset);
        return;
    }

    FigureFlagOn(g, kRenderFlagAlphaBlend);
    const float h = LoadF32(kFloorMarkerHeight);
    const float w = LoadF32(kFloorMarkerHalfWidth);
    const float d = LoadF32(kFloorMarkerHalfDepth);
    const float sprite_factor = LoadF32(gfx_data::kScreenScale);

    if (object->presentationCopy == 0 && frame.markerKind != 0 && pass != kFigureScaledViewPass)
        DrawOffScreenMarker(g, object, frame, h, d, sprite_factor);
    if (pass != kFigureScaledViewPass) DrawFloorMarker(g, object, frame, h, w, d);

    // One scale serves both the body and the label. With a height of 0.03 and a figure scale of
    // 1.0 it is 0.03; presentation copies ignore the figure scale.
    const float m = object->presentationCopy == 0 ? h * LoadF32(kFigureScale) : h;
    if (object->numberStyle == 0) UploadNumberConstants(g, object);
    if (posed && posed->pose != 0u) {
        // The placement is written into the pose's own root and the same matrix is given to the
        // device, so the two agree when the model is drawn.
        const MatrixPtr root = SkeletonPosePtr(posed->pose).At(&SkeletonPose::root);
        BuildScaledTurnedPlacement(g, root, m, frame.heading, frame.position[0], frame.position[1],
                                   frame.position[2]);
        GfxSetObjectMatrix(g, root);
        calls::DrawModelInstance(g, posed.address());
    }
    if (pass != kFigureScaledViewPass && label) DrawNameLabel(g, object, frame, m, sprite_factor);
}

namespace {
using data_origin::C;
// Values for the addresses that the LoadF32 calls above read. The angle offset has to stay at pi
// for the two marker angles to mirror each other, and the left bound has to stay below the right
// one.
const TitleDatum kFigureRenderData[] = {
    // The figure is drawn, and its name label, at the marker height's scale:
    // a label glyph of 24 texels stands about 0.36 world units tall.
    DatumF32("figure: model scale", kFigureScale, 1.0f, C),
    DatumF32("figure: label pull toward the camera", kLabelPull, 0.5f, C),
    DatumF32("figure: floor marker height (base scale)", kFloorMarkerHeight, 0.03f, C),
    DatumF32("figure: floor marker half-width", kFloorMarkerHalfWidth, 0.6f, C),
    DatumF32("figure: floor marker half-depth", kFloorMarkerHalfDepth, 0.6f, C),
    DatumF32("figure: label offset a", kLabelOffsetA, -1.0f, C),
    DatumF32("figure: label offset b", kLabelOffsetB, 1.0f, C),
    DatumF32("figure: off-screen lift (variants 2 and 5)", kLiftHeightTwo, 2.2f, C),
    DatumF32("figure: off-screen lift (variant 3)", kLiftHeightThree, 2.4f, C),
    // Marker sizes are world lengths, like every sprite corner offset: a
    // marker over a player's head is about a shoulder's width across.
    DatumF32("figure: off-screen marker size", kMarkerSize, 0.8f, C),
    DatumF32("figure: off-screen marker size (kind 4)", kMarkerSizeKind4, 1.0f, C),
    DatumF32("figure: off-screen left bound", kMarkerLeftBound, -0.9f, C),
    DatumF32("figure: off-screen right bound", kMarkerRightBound, 0.9f, C),
    DatumF32("figure: off-screen angle offset", kMarkerAngleOffset, 3.14159265f, C),
    DatumF32("figure: overview icon size", kIconSize, 1.5f, C),
    DatumF32("figure: label drop", kLabelDrop, -2.4f, C),
};
TITLE_DATA_TABLE(kFigureRenderData);
}  // namespace

}  // namespace title
