/*
 * Pushes changed draw state to the platform device ahead of a draw. GfxCommitDrawState reads the
 * current description from the graphics device, brings the applied draw-state record and the two
 * shaders up to date, then stamps the description with the frame. The device keeps what was
 * applied last, so repeated draws with the same state cost comparisons instead of uploads. A
 * separate 32-slot table on the same device maps integer keys to descriptions.
 */
#include "generated/default/gfx/draw_state.h"

#include <cstring>

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_record.h"
#include "generated/default/models/lighting_upload.h"
#include "generated/default/models/scene_light.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {
namespace {

GuestPtr<DrawStateRecord> AppliedRecord(GraphicsDevicePtr d) {
    return GuestPtr<DrawStateRecord>(d.address() + offsetof(GraphicsDevice, appliedDrawState));
}

// Brings the applied draw-state record up to the pending one when they differ.
void CommitDrawStateRecord(Guest& g, GraphicsDevicePtr d, GuestPtr<DrawDescription> desc) {
    // The applied record is a copy by value, so a switch to another record and an in-place edit of
    // the same one are both found by comparing contents, and two records that compare equal cause
    // no upload.
    GuestPtr<DrawStateRecord> pending(d->pendingDrawState);
    GuestPtr<DrawStateRecord> applied = AppliedRecord(d);
    bool changed;
    if (pending) {
        changed = DrawStateRecordsEqual(g, applied, pending) != 1;
        if (changed)
            std::memcpy(GuestToHost(applied.address()), GuestToHost(pending.address()),
                        sizeof(DrawStateRecord));
    } else {
        // Without a pending record there are no contents to compare. A nonzero source means the
        // last commit came from a record, so the plain constants go up once; after that the source
        // is 0 and later draws skip this.
        changed = uint32_t(d->appliedDrawStateSource) != 0;
    }
    if (!changed) return;
    d->drawStateChanges = uint32_t(d->drawStateChanges) + 1;
    d->appliedDrawStateSource = pending.address();
    if (pending) {
        // CountDraw multiplies by passCount + 1, so the count has to change together with the
        // applied state.
        d->passCount = uint32_t(UploadLightingState(g, pending, desc->toVertex, desc->toPixel));
    } else {
        GfxCommitShaderConstants(g, desc->toVertex, desc->toPixel);
        d->passCount = 0u;
    }
}

// Makes the record's shader of one kind current when it is not already. A
// description whose shader failed to load holds no record: that is no shader.
void CommitShader(Guest& g, be<uint32_t>& current, uint32_t record, bool vertex) {
    if (uint32_t(current) == record) return;
    current = record;
    GraphicsDevicePtr d = TheGraphicsDevice();
    d->shaderChanges = uint32_t(d->shaderChanges) + 1;
    uint32_t shader = 0;
    if (record) {
        GuestPtr<ShaderRecord> r(record);
        shader = vertex ? uint32_t(r->vertexShader) : uint32_t(r->pixelShader);
        // `current` already holds this record, so a record without its shader is reported at the
        // switch to it and not again by the draws that follow.
        if (!shader) ReportDeviceFault(g, vertex ? kFaultNoVertexShader : kFaultNoPixelShader);
    }
    if (vertex)
        pgl::SetVertexShader(g, ThePlatformDevice(), shader);
    else
        pgl::SetPixelShader(g, ThePlatformDevice(), shader);
}

}  // namespace

void GfxBindRenderEffect(Guest& g, GuestPtr<RenderEffect> effect) {
    AssertGraphicsLockHeld(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    d->effectBinds = uint32_t(d->effectBinds) + 1;
    d->currentEffect = effect.address();
    if (!effect) return;
    effect->lastBoundFrame = uint32_t(d->frameStamp);
    CallVirtual<void>(g, effect.address(), kEffectApply);
}
TITLE_FUNCTION(0x821102c8, GfxBindRenderEffect);

uint32_t GfxCommitDrawState(Guest& g) {
    AssertGraphicsLockHeld(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    GuestPtr<DrawDescription> desc(d->currentDrawDesc);
    if (!desc) return 0;
    const int32_t selector = desc->passSelector;
    if (selector == 0) return 0;
    if (selector < 0) {
        // A negative selector would take the pair from the words before the
        // shader records (the file names), which are not records.
        ReportDeviceFault(g, kFaultNegativePassSelector);
        return 0;
    }
    // With both option bytes 0 neither shader takes the record, so a changed pending record waits
    // until a description that wants it is committed.
    if (desc->toVertex || desc->toPixel) CommitDrawStateRecord(g, d, desc);
    CommitShader(g, d->currentShaderA, desc->vertexShader, true);
    CommitShader(g, d->currentShaderB, desc->pixelShader, false);
    // Marks the description as drawn with in this frame, which keeps its
    // release from taking it away mid-frame.
    desc->stamp = uint32_t(d->frameStamp);
    return 1;
}
TITLE_FUNCTION(0x821103d8, GfxCommitDrawState);

uint32_t DrawStateRecordsEqual(Guest& g, GuestPtr<DrawStateRecord> a, GuestPtr<DrawStateRecord> b) {
    if (a->override_flag != b->override_flag) return 0;
    for (int i = 0; i < 4; ++i) {
        // A NaN component compares unequal even to itself, so a record holding one counts as
        // changed at each comparison.
        if (!(float(a->ambient[i]) == float(b->ambient[i]))) return 0;
    }
    for (int i = 0; i < 5; ++i) {
        const uint32_t la = a->lights[i];
        const uint32_t lb = b->lights[i];
        // Two empty stages agree and one empty stage differs, so SceneLightsDiffer is reached only
        // with two non-null lights.
        if (!la && !lb) continue;
        if (!la || !lb) return 0;
        if (SceneLightsDiffer(g, GuestPtr<SceneLight>(la), GuestPtr<SceneLight>(lb))) return 0;
    }
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(DrawStateRecordsEqual);

void GfxRegisterDrawDescription(Guest& g, int32_t key, GuestPtr<DrawDescription> description) {
    if (!description) ReportDeviceFault(g, kFaultNullDrawDescription);
    GraphicsDevicePtr d = TheGraphicsDevice();
    for (uint32_t i = 0; i < kDrawDescriptionSlots; ++i) {
        const int32_t slot_key = d->slotKeys[i];
        // Slots fill from the front, so the scan meets an earlier registration of the key before
        // the first free slot. -1 marks a free slot and so cannot serve as a key: it would match
        // here and store nothing.
        if (slot_key == key) return;
        if (slot_key == kFreeDrawDescriptionSlot) {
            d->slotKeys[i] = key;
            d->slotValues[i] = description.address();
            return;
        }
    }
    ReportDeviceFault(g, kFaultDrawDescriptionTableFull);
}
TITLE_FUNCTION_SYNTHETIC(GfxRegisterDrawDescription);

GuestPtr<DrawDescription> GfxFindDrawDescription(Guest&, int32_t key) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    for (uint32_t i = 0; i < kDrawDescriptionSlots; ++i) {
        if (int32_t(d->slotKeys[i]) == key) return GuestPtr<DrawDescription>(d->slotValues[i]);
    }
    return GuestPtr<DrawDescription>();
}
TITLE_FUNCTION(0x82112400, GfxFindDrawDescription);

uint32_t GfxDetachDrawDescription(Guest&, GuestPtr<DrawDescription> description) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // A description drawn with at frame stamp 7 is refused until GfxEndFrame moves the stamp to 8.
    // The pointer is read without a test, so it must not be null.
    if (uint32_t(description->stamp) == uint32_t(d->frameStamp)) return 0;
    d->currentDrawDesc = 0u;
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(GfxDetachDrawDescription);

}  // namespace title
