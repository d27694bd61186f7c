// The event presentation's per-frame update: animates every object, turns the
// camera object's pose into the scene's view, publishes the object table and
// writes each object's render data into its own render slot.

#include <algorithm>
#include <cstring>

#include "generated/default/app/event_presentation_controller.h"
#include "generated/default/app/event_render_data.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace event_render_data;

constexpr uint32_t kMatchModeWord = kTitleApp + 0x9c;

EventObjectPtr SlotObject(EventPresentationControllerPtr c, int32_t s) {
    return EventObjectPtr(c->objects[s]);
}

// Bytes of the slot's buffers; a copy never runs past them, whatever the pose holds.
uint32_t SlotBytes(RenderSlotTablePtr table, uint32_t handle) { return table->sizes[handle & 0xFF]; }

// Copies the pose's bone world matrices to `offset`: reported past `limit`, and
// bounded by the limit and by the room the slot leaves after `offset`.
void CopyBoneMatrices(Guest& g, RenderSlotTablePtr table, uint32_t handle, uint32_t buffer, uint32_t offset,
                      SkeletonPosePtr pose, int32_t limit) {
    // A missing pose counts as 0 bones, so the early return below is taken before the pose is
    // read.
    const int32_t n = pose ? int32_t(pose->boneCount) : 0;
    Assert(g, n <= limit);
    const uint32_t bytes = SlotBytes(table, handle);
    // The comparison guards the unsigned subtraction, which would wrap if the offset lay past the
    // buffer. A slot of 6932 bytes leaves 6912 after offset 20, room for 108 matrices.
    const int32_t room = bytes > offset ? int32_t((bytes - offset) / sizeof(Matrix44)) : 0;
    // The lower bound of 0 keeps a negative bone count from becoming a huge copy length.
    const int32_t count = std::max(0, std::min({n, limit, room}));
    if (count == 0 || pose->worldMatrices == 0u) return;
    std::memmove(GuestToHost(buffer + offset), GuestToHost(pose->worldMatrices),
                 sizeof(Matrix44) * uint32_t(count));
}

// The constant is a guest address, not a value: the float is loaded from there and stored into the
// buffer.
void StoreF(uint32_t buffer, uint32_t offset, uint32_t constant) {
    StoreF32(buffer + offset, LoadF32(constant));
}

// Fills the first 20 bytes of the render data: the floats 0, 0, 0, 1 and then one of two constants
// chosen by the action's flag.
void WriteFixedHead(uint32_t d, uint32_t flagged_constant, uint32_t plain_constant, bool flag) {
    StoreF(d, 0, kZero);
    StoreF(d, 4, kZero);
    StoreF(d, 8, kZero);
    StoreF(d, 12, kOne);
    StoreF(d, 16, flag ? flagged_constant : plain_constant);
}

void WriteKind5Colour(Guest& g, uint32_t d, int32_t order) {
    static constexpr uint32_t kRows[kKind5Colours][4] = {
        {kZero, kZero, kColour4, kOne},    {kColour3, kZero, kColour6, kOne},
        {kColour2, kZero, kColour5, kOne}, {kColour1, kZero, kColour5, kOne},
        {kColour0, kZero, kColour6, kOne},
    };
    // The order is the object's place among the kind-5 objects of this frame, not its slot. The
    // second one, order 1, gets 0.9, 0, 0.6, 1.
    Assert(g, order < kKind5Colours);
    // A sixth object and later share the table's last colour.
    const auto& row = kRows[std::min(order, kKind5Colours - 1)];
    for (uint32_t i = 0; i < 4; ++i) StoreF(d, 4 * i, row[i]);
}

void WriteSkinnedData(Guest& g, RenderSlotTablePtr table, uint32_t handle, uint32_t d, EventObjectPtr o) {
    const SkeletonPosePtr pose(o->pose);
    const int32_t n = pose ? int32_t(pose->boneCount) : 0;
    // The four matrices live in guest stack memory because the matrix functions take guest
    // pointers.
    StackBuffer block(g, 4 * sizeof(Matrix44));
    const MatrixPtr tr(block.address());
    const MatrixPtr sc(block.address() + 64);
    const MatrixPtr ry(block.address() + 128);
    const MatrixPtr rz(block.address() + 192);
    // The flag changes the scale along x alone; y and z keep the scene scale.
    const float sx = LoadF32(o->flag ? kFlaggedScale : kSceneScale);
    const float k = LoadF32(kSceneScale);
    MatrixSetTransform(g, tr, MatrixModeTranslate, o->values[0], o->values[1], o->values[2]);
    MatrixSetTransform(g, sc, MatrixModeScale, sx, k, k);
    MatrixSetTransform(g, ry, MatrixModeRotateY, o->value40, 0.0f, 0.0f);
    MatrixSetTransform(g, rz, MatrixModeRotateZ, o->value44, 0.0f, 0.0f);
    // The product is gathered in rz: turn about Z, turn about Y, scale, and last the translation.
    // Matrix products do not commute, so changing this order would move or distort the model.
    MatrixMultiply(g, rz, rz, ry);
    MatrixMultiply(g, rz, rz, sc);
    MatrixMultiply(g, MatrixPtr(d + kSkinnedWorld), rz, tr);
    Store32(d, uint32_t(n));
    CopyBoneMatrices(g, table, handle, d, kSkinnedBones, pose, kSkinnedMaxBones);

    const WeightTablePtr weights(o->weights);
    if (!weights) return;
    // Past 32 weights the next would land on the bone matrices.
    const int32_t count = std::min<int32_t>(weights->count, int32_t(kSkinnedMaxWeights));
    for (int32_t i = 0; i < count; ++i)
        StoreF32(d + kSkinnedWeights + 4 * uint32_t(i), GetWeightTableWeight(g, weights, i));
}

// Computes the determinant of the upper 3x3 part by its first row: m0, m1 and m2 times their
// cofactors c0, c1 and c2. The identity gives 1, a row of zeros gives 0. The comparison is exact,
// so a very small determinant still counts as invertible.
bool Invertible(const std::array<float, 16>& m) {
    const float c0 = MulSubProduct(m[5], m[10], m[6], m[9]);
    const float c1 = MulSubProduct(m[8], m[6], m[4], m[10]);
    const float c2 = MulSubProduct(m[9], m[4], m[5], m[8]);
    return SumOfProducts(m[1], c1, m[2], c2, m[0], c0) != LoadF32(data::kFloatOrigin);
}

void WriteView(Guest& g, EventPresentationControllerPtr c, uint32_t v) {
    // Written before the camera is examined, so the busy state reaches the buffer even when there
    // is no view.
    Store8(v + kViewBusy, c->busy);
    const EventObjectPtr camera = SlotObject(c, 0);
    const SkeletonPosePtr pose(camera ? uint32_t(camera->pose) : 0u);
    // A camera without a posed bone gives no view, like an empty slot 0.
    if (!pose || pose->boneCount <= 0 || pose->worldMatrices == 0u) {
        Store8(v + kViewValid, 0);
        return;
    }
    StackBuffer block(g, 3 * sizeof(Matrix44));
    const MatrixPtr a(block.address());
    const MatrixPtr b(block.address() + 64);
    const MatrixPtr x(block.address() + 128);
    *a = *MatrixPtr(CallVirtual<uint32_t>(g, pose.address(), 1));
    *b = *MatrixPtr(pose->worldMatrices);
    MatrixMultiply(g, x, b, a);
    const float k = LoadF32(kSceneScale);
    // Elements 12 to 14 are the translation; scaling them alone brings the position to scene units
    // and leaves the rotation as it was.
    for (int i = 12; i < 15; ++i) x->m[i] = x->m[i] * k;
    if (Invertible(LoadMatrix(x))) {
        MatrixInverse(g, MatrixPtr(v + kViewMatrix), x);
    } else {
        // Reported; the view keeps what this bank held.
        MatrixInverse(g, a, x);
    }
    Store8(v + kViewValid, 1);
    static constexpr uint32_t kProjection[16] = {
        kProjectionX, kZero, kZero, kZero, kZero, kProjectionY, kZero,        kZero,
        kZero,        kZero, kOne,  kOne,  kZero, kZero,        kProjectionW, kZero,
    };
    // With the translation in the last row, this maps depth z to (z - 0.1) / z: 0 at z = 0.1, 0.9
    // at z = 1, and towards 1 without a far plane.
    for (uint32_t i = 0; i < 16; ++i) StoreF(v, kViewProjection + 4 * i, kProjection[i]);
}

void WriteObjectTable(EventPresentationControllerPtr c, uint32_t t) {
    Store32(t + kTableFigureShown, c->figure_shown);
    for (int32_t s = 0; s < kEventObjectSlots; ++s) {
        const EventObjectPtr o = SlotObject(c, s);
        // Kind in the low 16 bits, index above: kind 1 with index 5 becomes 0x00050001. Real kinds
        // start at 1, so 0 is free to mean an empty or hidden slot.
        const uint32_t entry = o && o->visible ? uint32_t(o->kind) + uint32_t(o->index) * 65536u : 0u;
        Store32(t + 4 * uint32_t(s), entry);
        // The handle is published even for a hidden object; the zero entry above is what marks it
        // as not shown.
        Store32(t + kTableHandles + 4 * uint32_t(s), o ? uint32_t(o->slot) : 0u);
    }
}

}  // namespace

// Works in passes whose order matters: all poses are animated first, then the view, the object
// table and the objects' render data are written from them. Each buffer is written between a lock
// and its unlock, and a lock that returns 0 skips that buffer for the frame.
void UpdateEventPresentationController(Guest& g, EventPresentationControllerPtr c, float, float t) {
    const bool advancing = Load32(kMatchModeWord) == 1;
    for (int32_t s = 0; s < kEventObjectSlots; ++s) {
        const EventObjectPtr o = SlotObject(c, s);
        if (!o || o->player == 0u) continue;
        // Outside match mode 1 the clips stand still, but the two calls below still run, so the
        // pose stays up to date.
        if (advancing) CallVirtual(g, o->player, 1, t * LoadF32(kTimeScale));
        CallVirtual(g, o->player, 2, LoadF32(kOne));
        // Has to follow the player's calls and precede the writes below, which read the pose's
        // world matrices.
        if (o->pose != 0u) UpdateSkeletonPose(g, SkeletonPosePtr(o->pose), 0);
    }

    const RenderManagerPtr manager = GetRenderManager(g);
    const RenderSlotTablePtr table(manager->slot_table);
    const uint32_t view_handle = manager->frame_data_handle;
    if (const uint32_t v = LockRenderSlotForWrite(g, table, view_handle)) {
        WriteView(g, c, v);
        UnlockRenderSlotWrite(g, table, view_handle);
    }

    const uint32_t own = c->base.slot;
    if (const uint32_t t_buffer = LockRenderSlotForWrite(g, table, own)) {
        WriteObjectTable(c, t_buffer);
        UnlockRenderSlotWrite(g, table, own);
    }

    // Counts the kind-5 objects whose buffer was locked, in slot order, and thereby picks their
    // colours.
    int32_t kind5 = 0;
    for (int32_t s = 0; s < kEventObjectSlots; ++s) {
        const EventObjectPtr o = SlotObject(c, s);
        if (!o || o->slot == 0u) continue;
        const int32_t kind = o->kind;
        // Rejected before the lock, so this path has nothing to unlock.
        if (kind < 1 || kind > 8 || kind == kEventCameraKind) {
            Assert(g, 0);
            continue;
        }
        const uint32_t handle = o->slot;
        const uint32_t d = LockRenderSlotForWrite(g, table, handle);
        if (!d) continue;
        const SkeletonPosePtr pose(o->pose);
        const bool flag = o->flag != 0;
        switch (kind) {
            case 1:
                WriteFixedHead(d, kFlaggedAlpha, kZero, flag);
                Store32(d + 20, 0);
                Store8(d + 24, 1);
                Store32(d + 8360, 0);
                // 130 matrices from offset 28 end at 8348, short of the word at 8360 written
                // above.
                CopyBoneMatrices(g, table, handle, d, 28, pose, 130);
                break;
            case 2:
                WriteFixedHead(d, kKind2Flagged, kKind2Plain, flag);
                Store8(d + kKind2Marker, 1);
                CopyBoneMatrices(g, table, handle, d, 20, pose, 130);
                break;
            case 4:
                WriteFixedHead(d, kFlaggedAlpha, kZero, flag);
                CopyBoneMatrices(g, table, handle, d, 20, pose, 32);
                break;
            case 5:
                WriteKind5Colour(g, d, kind5++);
                StoreF32(d + 16, o->value40);
                // 108 matrices from offset 20 end exactly at 6932.
                CopyBoneMatrices(g, table, handle, d, 20, pose, 108);
                break;
            case 7:
                // A kind-7 object without a pose, or with too many bones, writes nothing, and its
                // buffer is still unlocked below.
                if (pose && int32_t(pose->boneCount) <= kKind7MaxBones)
                    WriteSkinnedData(g, table, handle, d, o);
                break;
            default:  // 6 and 8
                WriteSkinnedData(g, table, handle, d, o);
                break;
        }
        UnlockRenderSlotWrite(g, table, handle);
    }
}
TITLE_FUNCTION(0x820d4000, UpdateEventPresentationController);

namespace {
using data_origin::C;
// StoreF reads these by address, so they have to be in guest memory before the first update writes
// a view or a colour.
const TitleDatum kEventRenderData[] = {
    DatumF32("event render: flagged alpha", kFlaggedAlpha, 1.0f, C),
    DatumF32("event render: kind-2 flagged value", kKind2Flagged, 0.75f, C),
    DatumF32("event render: projection x", kProjectionX, 1.5f, C),
    DatumF32("event render: projection y", kProjectionY, 2.0f, C),
    DatumF32("event render: projection w", kProjectionW, -0.1f, C),
    DatumF32("event render: colour 0", kColour0, 0.2f, C),
    DatumF32("event render: colour 1", kColour1, 0.3f, C),
    DatumF32("event render: colour 2", kColour2, 0.7f, C),
    DatumF32("event render: colour 3", kColour3, 0.9f, C),
    DatumF32("event render: colour 4", kColour4, 0.8f, C),
    DatumF32("event render: colour 5", kColour5, 0.4f, C),
    DatumF32("event render: colour 6", kColour6, 0.6f, C),
};
TITLE_DATA_TABLE(kEventRenderData);
}  // namespace

}  // namespace title
