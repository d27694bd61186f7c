/*
 * Decides the view, projection and eye position for a frame and passes them to the graphics
 * device. UpdateFrameView locks the frame record, then either takes the matrices in it or drives a
 * camera rig chosen through the node-tree table, feeding a match camera its focus on the way.
 * Unless the record asks to keep that view, the default one replaces it. Whichever view ends up on
 * the device is finally handed to the listener, so that step must stay last. The match camera's
 * focus and the manager's sweep direction carry state from one frame to the next.
 */
#include <algorithm>

#include "generated/default/core/assert.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/render_frame.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_services.h"
#include "generated/default/render/render_slot_table.h"

namespace title {

using namespace render_manager_data;

namespace {

// UpdateFrameView switches these two layers in opposition: an explicit camera draws the scene
// layer and hides the front figure, and any other frame with a record and a table does the
// reverse.
constexpr uint32_t kFrontFigureLayer = 4;
constexpr uint32_t kSceneLayer = 5;

void SetLayerDrawn(RenderManagerPtr manager, uint32_t index, bool drawn) {
    if (RenderLayerPtr layer{manager->layers[index]}) layer->drawn = drawn ? 1 : 0;
}

// The camera node the table uses now: its alternate one while that is chosen.
NodeTreePtr ActiveRig(GuestPtr<NodeTreeTable> table) {
    return NodeTreePtr(table->flag ? table->alternate_tree : table->current_tree);
}

// Sets the rig's view and projection and uploads the eye it implies.
void UseRigView(Guest& g, NodeTreePtr rig, MatrixPtr inverse, FloatPtr eye, FloatPtr origin) {
    // Both calls come before the rig's view is read, so that changes they make to it reach the
    // device and the eye computed from it.
    render_services::BuildCameraView(g, rig);
    render_services::UpdateCameraController(g, rig);
    GfxSetViewMatrix(g, rig.At(&NodeTree::view));
    GfxSetProjectionFromCamera(g, rig);
    // The inverse of a view matrix leads from camera space back to the world. The origin's w of 1
    // lets the translation count, which yields the camera's position.
    MatrixInverse(g, inverse, rig.At(&NodeTree::view));
    Vec4Transform(g, eye, inverse, origin);
    GfxSetLightingConstants(g, eye);
}

// Works out the focus height and dolly from the chase mode and last frame's values. The caller
// must already have set focus[0]; the other three components are filled here.
void FeedMatchCamera(Guest& g, RenderManagerPtr manager, GuestPtr<MatchCamera> camera,
                     GuestPtr<RenderManagerFrameData> record, FloatPtr focus) {
    const int32_t mode = record->chaseMode;
    // The height last given to the camera is the running value, so modes 3, 4 and 5 continue from
    // it, while the other modes set the height to 0.
    const float previous_y = camera->focus.y;
    float y = 0.0f;
    if (mode == 3 || mode == 4) {
        // The rise adds up from call to call but stays within 0 to 1: 0.9 plus a rise of 0.25
        // gives 1.0.
        y = std::clamp(previous_y + float(record->focusRise), 0.0f, 1.0f);
    } else if (mode == 5) {
        y = previous_y + float(int32_t(manager->sweep_direction)) * LoadF32(kSweepStep);
        // The new direction takes effect on the next call. The height is not clamped here, so it
        // may lie past the limit for a frame before turning back. The top limit is stored as a
        // double and the bottom one as a float, hence the different loads.
        if (double(y) > LoadF64(kSweepTop)) {
            manager->sweep_direction = -1;
        } else if (y < LoadF32(kSweepBottom)) {
            manager->sweep_direction = 1;
        }
    }
    focus[1] = y;
    focus[2] = 0.0f;
    focus[3] = 1.0f;
    SetMatchCameraFocus(g, camera, focus);
    camera->mode = mode;
    RampedValue& dolly = camera->camera.dolly;
    float value = dolly.value;
    if (mode == 6) {
        // Mode 6 ignores the dolly input and adds to the value on each call until the cap holds
        // it.
        value += LoadF32(kDollyRise);
        if (value >= LoadF32(kDollyCap)) value = LoadF32(kDollyCap);
    } else if (float(record->dollyInput) > LoadF32(kDollyThreshold)) {
        // Input above the threshold takes off one step per call for as long as the value is at or
        // above the upper limit.
        if (value >= LoadF32(kDollyUpperLimit)) value -= LoadF32(kDollyStep);
    } else if (value < LoadF32(kDollyLowerLimit)) {
        // With lower input, one step is added per call while the value is under the lower limit. A
        // value already at or above that limit stays as it is.
        value += LoadF32(kDollyStep);
    }
    dolly.value = value;
}

// The eye of the default view, set up on first use.
FloatPtr DefaultEye() {
    if (Load8(kDefaultEyeReady) == 0) {
        StoreF32(kDefaultEye + 0, 0.0f);
        StoreF32(kDefaultEye + 4, LoadF32(kDefaultEyeY));
        StoreF32(kDefaultEye + 8, LoadF32(kDefaultEyeZ));
        StoreF32(kDefaultEye + 12, 1.0f);
        // Set after the four components are written; later calls then reuse the stored eye without
        // reading the constants again.
        Store8(kDefaultEyeReady, 1);
    }
    return FloatPtr(kDefaultEye);
}

void UseDefaultView(Guest& g) {
    StackBuffer view_block(g, sizeof(Matrix44));
    StackBuffer turn_block(g, sizeof(Matrix44));
    MatrixPtr view = view_block.As<Matrix44>();
    MatrixPtr turn = turn_block.As<Matrix44>();
    FloatPtr eye = DefaultEye();
    // A view moves the world opposite to the camera, hence the signs: an eye at (0, 2, 5) would be
    // passed as (0, -2, -5). The turn is multiplied in afterwards.
    MatrixSetTransform(g, view, 3, -float(eye[0]), -float(eye[1]), -float(eye[2]));
    MatrixSetTransform(g, turn, 4, LoadF32(kDefaultViewAngle), 0.0f, 0.0f);
    MatrixMultiplyInPlace(g, view, turn);
    GfxSetViewMatrix(g, view);
    GfxSetPerspectiveProjection(g, LoadF32(kDefaultProjectionWidth), LoadF32(kDefaultProjectionHeight), 1.0f,
                                LoadF32(kDefaultProjectionFar));
    GfxSetLightingConstants(g, eye);
}

}  // namespace

void UpdateFrameView(Guest& g, RenderManagerPtr manager) {
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(g);
    RenderSlotTablePtr slots(manager->slot_table);
    // Without a slot table the record stays null and nothing is locked, which sends the frame to
    // the default view.
    GuestPtr<RenderManagerFrameData> record(
        slots ? LockRenderSlotForRead(g, slots, manager->frame_data_handle) : 0u);
    // One block holds a 64-byte matrix and three four-float vectors of 16 bytes each, at offsets
    // 64, 80 and 96, 112 bytes in all.
    StackBuffer locals(g, sizeof(Matrix44) + 48);
    MatrixPtr inverse(locals.address());
    FloatPtr focus(locals.address() + 64);
    FloatPtr eye(locals.address() + 80);
    FloatPtr origin(locals.address() + 96);
    focus[3] = 1.0f;
    origin[3] = 1.0f;

    // Stays false when the record or the table is absent, so the default view is then used.
    bool keep_view = false;
    if (record && table) {
        // The record's matrices are the view whenever it is marked explicit;
        // whether the camera update had a camera object is its writer's to mind.
        if (record->explicitCamera) {
            SetLayerDrawn(manager, kFrontFigureLayer, false);
            SetLayerDrawn(manager, kSceneLayer, true);
            // The table's flag outranks the record's matrices: while it is set, the alternate rig
            // gives the view even for an explicit camera.
            if (!table->flag) {
                GfxSetViewMatrix(g, record.At(&RenderManagerFrameData::view));
                GfxSetProjectionMatrix(g, record.At(&RenderManagerFrameData::projection), 1);
                MatrixInverse(g, inverse, record.At(&RenderManagerFrameData::view));
                Vec4Transform(g, eye, inverse, origin);
                GfxSetLightingConstants(g, eye);
            } else if (NodeTreePtr rig{table->alternate_tree}) {
                UseRigView(g, rig, inverse, eye, origin);
            }
        } else {
            float x = float(record->focusSource) * LoadF32(kFocusScale);
            if (x > LoadF32(kFocusMaximum)) x = LoadF32(kFocusMaximum);
            if (x < LoadF32(kFocusMinimum)) x = LoadF32(kFocusMinimum);
            focus[0] = x;
            SetLayerDrawn(manager, kFrontFigureLayer, true);
            SetLayerDrawn(manager, kSceneLayer, false);
            if (!table->flag) {
                // Mode 0 uses rig 1 and mode 1 uses rig 2; any other value leaves the table's
                // current tree as it was.
                const int32_t view_mode = int32_t(uint32_t(manager->view_mode));
                if (view_mode == 0) {
                    NodeTreePtr rig(manager->rigs[1]);
                    AssertMsg(g, bool(rig), kRigOneMissingMessage);
                    if (rig) {
                        // ActiveRig reads this field further down, so storing it here is what
                        // makes this rig the one used for the frame.
                        table->current_tree = rig.address();
                        const uint32_t controller = rig->controller;
                        AssertMsg(g, controller != 0, kNoControllerMessage);
                        GuestPtr<MatchCamera> camera(controller);
                        // The pointer conversion checks nothing, so the kind field has to confirm
                        // a match camera before its focus and mode are written. A gate of 0 or
                        // less leaves the camera's focus, mode and dolly untouched.
                        if (camera && int32_t(camera->camera.base.kind) == int32_t(kMatchCameraKind) &&
                            float(record->focusGate) > 0.0f)
                            FeedMatchCamera(g, manager, camera, record, focus);
                        render_services::BuildCameraView(g, rig);
                    }
                } else if (view_mode == 1) {
                    NodeTreePtr rig(manager->rigs[2]);
                    AssertMsg(g, bool(rig), kRigTwoMissingMessage);
                    if (rig) {
                        table->current_tree = rig.address();
                        SetCameraOrthographic(g, rig, LoadF32(kRigTwoProjection),
                                              LoadF32(kRigTwoProjection + 4), LoadF32(kRigTwoProjection + 8),
                                              LoadF32(kRigTwoProjection + 12));
                    }
                }
            }
            // Reached with the flag set too, in which case the rig selection above was skipped and
            // the alternate tree is used.
            if (NodeTreePtr rig = ActiveRig(table)) UseRigView(g, rig, inverse, eye, origin);
        }
        // Copied out while the record is still locked, because it is needed after the unlock.
        keep_view = record->keepView != 0;
    }
    // A record implies a slot table, so this pairs with the lock above, also when the node-tree
    // table was null.
    if (record) UnlockRenderSlotRead(g, slots, manager->frame_data_handle);
    if (!keep_view) UseDefaultView(g);

    StackBuffer listener_block(g, sizeof(Matrix44));
    MatrixPtr listener = listener_block.As<Matrix44>();
    *listener = TheGraphicsDevice()->view;
    render_services::HandListenerView(g, listener);
}
TITLE_FUNCTION(0x820dd128, UpdateFrameView);

}  // namespace title
