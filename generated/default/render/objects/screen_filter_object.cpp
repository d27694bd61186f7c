/*
 * Runs a full-screen filter each frame from a state and a tint mode read out of a render slot
 * record. Construction builds the quad, looks up the draw descriptions and rests the ramps and the
 * tint at their starting values. RenderScreenFilter compares the new state and mode with last
 * frame's, moves the ramps and the tint a step, uploads them as pixel shader constants and then
 * chains four passes through the manager's targets. Ramps and tint live in the object, so a change
 * that has begun carries on over later frames even when no record can be read.
 */
#include "generated/default/render/objects/screen_filter_object.h"

#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/models/mesh_resource.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_slot_allocators.h"
#include "generated/default/render/render_utils.h"
#include "generated/default/render/screen_pass.h"

namespace title {

using namespace objects_data;

namespace {

constexpr uint32_t kFilterRampCount = kFilterFirstRamps + kFilterSecondRamps;

RenderObjectPtr FilterBase(ScreenFilterObjectPtr object) { return object.At(&ScreenFilterObject::base); }

// Makes the two ramp arrays look like one, numbered 0 to 6. They are not adjacent: firstRamps ends
// at offset 112 and secondRamps starts at 140, so ramp 3 cannot be reached by indexing on from
// ramp 2. The index is not checked and must be below kFilterRampCount.
LinearRampPtr FilterRamp(ScreenFilterObjectPtr object, uint32_t i) {
    return i < kFilterFirstRamps ? LinearRampPtr(object.At(&ScreenFilterObject::firstRamps).address()) + i
                                 : LinearRampPtr(object.At(&ScreenFilterObject::secondRamps).address()) +
                                       (i - kFilterFirstRamps);
}

// Bounds A and B of the seven ramps (0 stands for 0.0).
constexpr uint32_t kRampBounds[kFilterRampCount][2] = {
    {kFilterConstantA, kFilterConstantB},
    {kFilterConstantC, kFilterConstantD},
    {kFilterConstantE, 0},
    {kFilterConstantG, kFilterConstantH},
    {kFilterConstantD, kFilterConstantI},
    {kFilterConstantA, kFilterConstantA},
    {kFilterConstantJ, kFilterConstantJ},
};
float BoundValue(uint32_t address) { return address == 0 ? 0.0f : LoadF32(address); }

// Preset index of a tint mode: 0, -1 and 1 in that order.
uint32_t PresetOf(int32_t mode) { return mode == 0 ? 0 : (mode == -1 ? 1 : 2); }
// PresetOf gives index 2 for every number other than 0 and -1, so it cannot tell mode 1 from an
// unknown one. This test can.
bool KnownMode(int32_t mode) { return mode >= -1 && mode <= 1; }

// Rows follow PresetOf: mode 0 has three equal components, mode -1 puts constant M in the third
// and mode 1 puts it in the first. The fourth component is constant B in all of them.
void FillPresets(ScreenFilterObjectPtr object) {
    const float k = LoadF32(gfx_data::kGreyLevel);
    const float b = LoadF32(kFilterConstantB);
    const float m = LoadF32(kFilterConstantM);
    const float presets[3][4] = {{k, k, k, b}, {k, k, m, b}, {m, k, k, b}};
    for (uint32_t p = 0; p < 3; ++p)
        for (uint32_t c = 0; c < 4; ++c) object->presets[p][c] = presets[p][c];
}

// Builds the quad in two temporary arrays and hands them to CreateInterleavedMesh32. The mesh
// address is stored as soon as it is known, so the destructor can delete the mesh even if an array
// allocation failed and it was never filled.
void BuildQuadMesh(Guest& g, ScreenFilterObjectPtr object) {
    GuestPtr<FilterQuadVertex> vertices(AllocTracked(g, 4 * sizeof(FilterQuadVertex)));
    GuestPtr<be<uint16_t>> indices(AllocTracked(g, 6 * 2));
    MeshResourcePtr mesh(
        CallGuest<uint32_t>(g, GuestAddressOf<&AllocTracked>(), uint32_t(sizeof(MeshResource))));
    if (mesh) CallGuest(g, GuestAddressOf<&ConstructMeshResource>(), mesh.address());
    object->quadMesh = mesh.address();
    // Nothing is filled into a mesh or from arrays that could not be allocated.
    if (mesh && vertices && indices) {
        const float s = LoadF32(gfx_data::kAxisSign);
        // Each row is x, y, u, v. The v coordinate runs against y: it is 0 where y is 1, and 1 at
        // the other edge.
        const float corners[4][4] = {{s, s, 0, 1}, {s, 1, 0, 0}, {1, s, 1, 1}, {1, 1, 1, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            GuestPtr<FilterQuadVertex> v = vertices + i;
            v->position[0] = corners[i][0];
            v->position[1] = corners[i][1];
            v->position[2] = 0.0f;
            v->normal[0] = 0.0f;
            v->normal[1] = 0.0f;
            v->normal[2] = 1.0f;
            v->u = corners[i][2];
            v->v = corners[i][3];
        }
        // Two triangles share the edge between corners 1 and 2. The second is listed as 1, 3, 2
        // and not 1, 2, 3 so that both wind the same way.
        const uint16_t order[6] = {0, 1, 2, 1, 3, 2};
        for (uint32_t i = 0; i < 6; ++i) indices[i] = order[i];
        CallGuest(g, GuestAddressOf<&CreateInterleavedMesh32>(), mesh.address(), 4u, vertices.address(), 6,
                  indices.address());
    }
    // The arrays are given back on every path, so the mesh must not depend on them once it has
    // been created.
    FreeTracked(g, vertices.address());
    FreeTracked(g, indices.address());
}

// The values are first stored in a 16-byte guest buffer because the upload call takes a guest
// address. One call fills exactly one four-float register.
void UploadPixelRegister(Guest& g, uint32_t reg, const float (&v)[4]) {
    StackBuffer data(g, 16);
    for (uint32_t i = 0; i < 4; ++i) StoreF32(data.address() + 4 * i, v[i]);
    GfxSetPixelShaderConstants(g, reg, data.address(), 1);
}

}  // namespace

ScreenFilterObjectPtr ConstructScreenFilterObject(Guest& g, ScreenFilterObjectPtr object) {
    ConstructRenderObject(g, FilterBase(object));
    object->base.vtable = kScreenFilterVtable;
    object->quadMesh = 0u;
    for (auto& d : object->descriptions) d = 0u;
    object->lastState = 0;
    object->lastTintMode = 0;
    NameRenderObject(g, FilterBase(object), kScreenFilterTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->base.slot = AllocateScreenFilterSlot(g, table);
    if (object->quadMesh == 0u) BuildQuadMesh(g, object);
    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    for (uint32_t i = 0; i < kFilterDescriptionCount; ++i)
        object->descriptions[i] = object_model_calls::FindDrawDescription(
            g, library, kFilterDescriptionNames + i * kFilterDescriptionNameSize, kFilterDescriptionFormat);
    // Each ramp starts at rest on bound A, which is the end that state 0 returns to.
    for (uint32_t i = 0; i < kFilterRampCount; ++i) {
        LinearRampPtr ramp = FilterRamp(object, i);
        ramp->boundA = BoundValue(kRampBounds[i][0]);
        ramp->boundB = BoundValue(kRampBounds[i][1]);
        ramp->rate = 0.0f;
        ramp->value = float(ramp->boundA);
    }
    FillPresets(object);
    // Current and target tint are both preset 0 and the blend is finished, which matches the
    // starting mode 0. The tint therefore holds still until a record asks for another mode.
    for (uint32_t c = 0; c < 4; ++c) {
        object->currentTint[c] = float(object->presets[0][c]);
        object->targetTint[c] = float(object->presets[0][c]);
    }
    object->blend = 1.0f;
    return object;
}
TITLE_FUNCTION(0x820e4c98, ConstructScreenFilterObject);

void DestroyScreenFilterObject(Guest& g, ScreenFilterObjectPtr object) {
    object->base.vtable = kScreenFilterVtable;
    if (const uint32_t mesh = object->quadMesh) {
        // The mesh is deleted through its own virtual slot 0. The argument 1 is the same flag that
        // makes DeleteScreenFilterObject free its memory.
        CallVirtual(g, mesh, 0, 1u);
        object->quadMesh = 0u;
    }
    ReleaseObjectSlot(g, FilterBase(object));
    DestructRenderObject(g, FilterBase(object));
}
TITLE_FUNCTION(0x820e4470, DestroyScreenFilterObject);

ScreenFilterObjectPtr DeleteScreenFilterObject(Guest& g, ScreenFilterObjectPtr object, uint32_t flags) {
    DestroyScreenFilterObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e4688, DeleteScreenFilterObject);

// The value is moved first and then clamped to the bound in the direction of travel, whichever of
// A and B that is. With bounds 0.0 and 1.0, a value of 0.98 and a rate of 0.05 give 1.03, which is
// set back to 1.0, and the rate becomes 0.
void StepLinearRamp(Guest&, ScreenFilterObjectPtr, LinearRampPtr ramp) {
    const float rate = ramp->rate;
    if (std::fabs(rate) <= 0.0f) return;
    const float value = float(ramp->value) + rate;
    ramp->value = value;
    const float a = ramp->boundA;
    const float b = ramp->boundB;
    if (rate > 0.0f) {
        const float top = a > b ? a : b;
        if (value >= top) {
            ramp->value = top;
            ramp->rate = 0.0f;
        }
    } else if (rate < 0.0f) {
        const float bottom = a < b ? a : b;
        if (value <= bottom) {
            ramp->value = bottom;
            ramp->rate = 0.0f;
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(StepLinearRamp);

// The state only steers the ramps: the passes are drawn in every state as long as there is a
// manager and a quad.
void RenderScreenFilter(Guest& g, ScreenFilterObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    // Saved before the record overwrites the fields, because the edge tests below need both the
    // old and the new values.
    const uint8_t previous_state = object->lastState;
    const int32_t previous_mode = object->lastTintMode;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.slot;
    // Without a record the filter runs on with last frame's state and mode.
    if (GuestPtr<ScreenFilterFrame> record{LockRenderSlotForRead(g, table, handle)}) {
        object->lastState = record->state;
        object->lastTintMode = record->tintMode;
        UnlockRenderSlotRead(g, table, handle);
    }

    const float speed = LoadF32(kFilterRampSpeed);
    // Only the edges into 1 and from 1 to 0 set rates, so a steady state leaves a running ramp
    // alone. Going from 1 to some other number starts nothing.
    const bool rise = previous_state != 1 && object->lastState == 1;
    const bool fall = previous_state == 1 && object->lastState == 0;
    for (uint32_t i = 0; i < kFilterRampCount; ++i) {
        LinearRampPtr ramp = FilterRamp(object, i);
        // The rate is a share of the whole distance, so all ramps need the same number of frames.
        // At speed 0.05, ramp 1 goes from 0.25 to 0.75 by 0.025 a frame and ramp 2 from 0.6 to 0.0
        // by -0.03, about 20 frames each. A reversal halfway starts from the value reached, not
        // from a bound.
        if (rise) ramp->rate = (float(ramp->boundB) - float(ramp->boundA)) * speed;
        if (fall) ramp->rate = (float(ramp->boundA) - float(ramp->boundB)) * speed;
    }
    for (uint32_t i = 0; i < kFilterRampCount; ++i) StepLinearRamp(g, object, FilterRamp(object, i));

    float r[kFilterRampCount];
    for (uint32_t i = 0; i < kFilterRampCount; ++i) r[i] = FilterRamp(object, i)->value;
    UploadPixelRegister(g, 56, {r[0], r[1], r[2], 0.0f});
    // The last component is the distance from ramp 5 to ramp 6. Both have equal bounds and never
    // move, so with the table's values it stays at 0.2 - 0.0 = 0.2.
    UploadPixelRegister(g, 58, {r[3], r[4], r[5], r[6] - r[5]});

    const int32_t mode = object->lastTintMode;
    GuestPtr<be<float>> target(object.At(&ScreenFilterObject::targetTint).address());
    auto preset = [&](int32_t m) {
        return GuestPtr<be<float>>(object.At(&ScreenFilterObject::presets).address() + 16 * PresetOf(m));
    };
    // Only the target and the blend change here. currentTint keeps what was last shown, so a
    // change in the middle of a blend does not jump.
    auto retarget = [&](int32_t m) {
        for (uint32_t c = 0; c < 4; ++c) target[c] = float(preset(m)[c]);
        object->blend = 0.0f;
    };
    // A change between two known modes always restarts the blend. Otherwise the target is compared
    // with the wanted preset, and an unknown mode counts as mode 1, so going from 1 to 5 changes
    // nothing.
    if (KnownMode(previous_mode) && KnownMode(mode) && previous_mode != mode) {
        retarget(mode);
    } else {
        const int32_t q = (mode == -1 || mode == 0) ? mode : 1;
        if (Float4Differs(g, target, preset(q))) retarget(q);
    }
    const float t = object->blend;
    float tint[4];
    // The result is written back into currentTint, so each frame covers a share t of what is left,
    // not of the whole way. From 1.0 towards 0.0 the tint is 1.0 at t = 0, then 0.95 at 0.05, then
    // 0.855 at 0.10. It lands on the target when t reaches 1.
    for (uint32_t c = 0; c < 4; ++c) {
        tint[c] = (1.0f - t) * float(object->currentTint[c]) + t * float(target[c]);
        object->currentTint[c] = tint[c];
    }
    UploadPixelRegister(g, 59, tint);
    const float next = t + speed;
    object->blend = next >= 1.0f ? 1.0f : next;

    GraphicsDevicePtr device = TheGraphicsDevice();
    if ((uint32_t(device->renderFlags) & kFilterFlag) == 0) GfxSetRenderFlag(g, kFilterFlag, 1);
    // Without its quad the filter has nothing to draw the passes with.
    if (object->quadMesh != 0u) {
        const uint32_t full = manager->targets[2];
        const uint32_t half_a = manager->targets[3];
        const uint32_t half_b = manager->targets[4];
        // The parameter named target is a render target number and hides the tint pointer of the
        // same name above.
        auto pass = [&](uint32_t description, uint32_t source, int32_t target) {
            CallGuest(g, GuestAddressOf<&DrawFullScreenPass>(), object.address(), description, source,
                      target);
        };
        // The order is fixed because each pass reads what the one before it wrote: target 3 is
        // filled, filtered into 4 and filtered back into 3. No pass reads the target it is
        // writing.
        pass(object->descriptions[1], full, 3);
        pass(object->descriptions[2], half_a, 4);
        pass(object->descriptions[3], half_b, 3);
        // The last pass needs two pictures. The filtered one is passed as its source, and the
        // full-size one is bound to stage 1 here unless it is already there.
        if (uint32_t(device->stageTextures[1]) != full) GfxSetTexture(g, GuestPtr<TextureResource>(full), 1);
        pass(object->descriptions[4], half_a, 0);
    }
    // Cleared outside the quad test, so the flag does not stay on when no pass was drawn.
    GfxSetRenderFlag(g, kFilterFlag, 0);
}
TITLE_FUNCTION(0x820e46d8, RenderScreenFilter);

KEL_RENDER_OBJECT_TABLE(ScreenFilterObject, kScreenFilterVtable, DeleteScreenFilterObject, RenderScreenFilter)

namespace {
using data_origin::C;
// The names are placed 32 bytes apart, and the constructor steps through them by
// kFilterDescriptionNameSize, so the two must agree.
const TitleDatum kScreenFilterData[] = {
    DatumText("screen filter: type name", kScreenFilterTypeName, "screen filter", C),
    DatumText("screen filter: description 0", kFilterDescriptionNames + 0 * 32, "filter_copy", C),
    DatumText("screen filter: description 1", kFilterDescriptionNames + 1 * 32, "filter_reduce", C),
    DatumText("screen filter: description 2", kFilterDescriptionNames + 2 * 32, "filter_blur_h", C),
    DatumText("screen filter: description 3", kFilterDescriptionNames + 3 * 32, "filter_blur_v", C),
    DatumText("screen filter: description 4", kFilterDescriptionNames + 4 * 32, "filter_compose", C),
    DatumF32("screen filter: ramp speed", kFilterRampSpeed, 0.05f, C),
    DatumF32("screen filter: a", kFilterConstantA, 0.0f, C),
    DatumF32("screen filter: b", kFilterConstantB, 1.0f, C),
    DatumF32("screen filter: c", kFilterConstantC, 0.25f, C),
    DatumF32("screen filter: d", kFilterConstantD, 0.75f, C),
    DatumF32("screen filter: e", kFilterConstantE, 0.6f, C),
    DatumF32("screen filter: g", kFilterConstantG, 1.0f, C),
    DatumF32("screen filter: h", kFilterConstantH, 0.4f, C),
    DatumF32("screen filter: i", kFilterConstantI, 1.5f, C),
    DatumF32("screen filter: j", kFilterConstantJ, 0.2f, C),
    DatumF32("screen filter: m", kFilterConstantM, 0.8f, C),
};
TITLE_DATA_TABLE(kScreenFilterData);
}  // namespace

}  // namespace title
