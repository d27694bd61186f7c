/*
 * Draws the arena model and drives its scoreboard parts. The constructor loads the model and
 * claims a render slot, BindArenaModelAssets looks up part indices, textures and effects, and
 * RenderArenaModel copies the slot's frame record and turns its values into part matrices. A value
 * is shown by translating a part in steps, not by changing geometry. The blink state kept on the
 * object links the steps: StepBlink sets it from the frame, and the gauges, selector, strip and
 * part visibility read it afterwards, so it must run first. Tuning numbers, texts and asset names
 * come from guest data such as the table at the end.
 */
#include "generated/default/render/objects/arena_model_object.h"

#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/models/material.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_slot_allocators.h"
#include "generated/default/render/render_utils.h"
#include "generated/default/sdk/crt/crt_format.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {

RenderObjectPtr ArenaBase(ArenaModelObjectPtr object) {
    return RenderObjectPtr(object.At(&ArenaModelObject::base).address());
}
// Texts lie in fixed-size cells one after another, so the text at index 2 begins two cells after
// `first`. The data table below places them 32 bytes apart, and the cell size has to agree with
// that.
uint32_t ArenaText(uint32_t first, uint32_t i) { return first + i * kArenaTextSize; }
float Zero() { return LoadF32(kFloatZero); }

// The part's matrix becomes `matrix`; a part the model lacks is left out.
void SetPartMatrix(Guest& g, ArenaModelObjectPtr object, uint32_t part, MatrixPtr matrix) {
    // `part` is a position in namedParts, not an index in the model; BindArenaModelAssets stores
    // the model's own index there. A null entry from PartEntry is skipped, so callers need not
    // know which parts the model has.
    ModelInstancePtr instance(object->base.modelInstance);
    if (const uint32_t entry = calls::PartEntry(g, instance, object->namedParts[part]))
        calls::SetNodeMatrix(g, entry, matrix.address());
}

// The working matrix of the draw: its x and y are written for one part at a
// time, so a part gets the values last written.
struct WorkingMatrix {
    explicit WorkingMatrix(Guest& g) : buffer(g, sizeof(Matrix44)), m(buffer.address()) {
        MatrixSetTransform(g, m, MatrixModeTranslate, Zero(), Zero(), Zero());
    }
    // Elements 12 and 13 of the matrix are the x and y of the translation. Only x is replaced
    // here; y is whatever the previous step left, which is 0 while the digits are written because
    // PlaceGauges, the step that changes it, runs later.
    void Glyph(Guest& g, ArenaModelObjectPtr object, uint32_t part, int32_t glyph) {
        m->m[12] = DigitCellOffset(g, glyph);
        SetPartMatrix(g, object, part, m);
    }
    StackBuffer buffer;
    MatrixPtr m;
};

struct Digits {
    int32_t units, tens, hundreds;
};
Digits Split(Guest& g, int32_t value) {
    StackBuffer out(g, 12);
    GuestPtr<be<int32_t>> d(out.address());
    SplitDecimalDigits(g, value, d, d + 1, d + 2);
    return {d[0], d[1], d[2]};
}

// The three parts from `first` on take units, tens and hundreds in that order, matching the names
// score_a_1, score_a_10 and score_a_100. A value of 105 puts 5, 0 and 1 on them; leading zeros are
// not blanked, so 7 shows as 007.
void ShowValue(Guest& g, ArenaModelObjectPtr object, WorkingMatrix& w, uint32_t first, int32_t value) {
    // A value of 0 or less leaves its digits as they were.
    if (value <= 0) return;
    const Digits d = Split(g, value);
    w.Glyph(g, object, first + 0, d.units);
    w.Glyph(g, object, first + 1, d.tens);
    w.Glyph(g, object, first + 2, d.hundreds);
}

// Chooses between two layouts of the five clock parts. Each layout writes all five, so nothing of
// the other one remains when the clock crosses the threshold.
void ShowClock(Guest& g, ArenaModelObjectPtr object, WorkingMatrix& w, float clock) {
    const int32_t seconds = SaturateToInt32(clock) % 60;
    const Digits s = Split(g, seconds);
    // The threshold is 60 in the data table: 59.9 takes this layout and 60.0 the one below. The
    // seconds digits go to the third and fourth part here, and the last part gets the separator
    // glyph.
    if (clock < LoadF32(kArenaClockThreshold)) {
        const Digits t = Split(g, SaturateToInt32(clock * LoadF32(kFramePeriod60)));
        w.Glyph(g, object, kArenaClock + 0, t.tens);
        w.Glyph(g, object, kArenaClock + 1, t.units);
        w.Glyph(g, object, kArenaClock + 2, s.tens);
        w.Glyph(g, object, kArenaClock + 3, s.units);
        w.Glyph(g, object, kArenaClock + 4, kArenaGlyphSeparator);
        return;
    }
    w.Glyph(g, object, kArenaClock + 0, kArenaGlyphSeparator);
    w.Glyph(g, object, kArenaClock + 1, s.tens);
    w.Glyph(g, object, kArenaClock + 4, s.units);
    w.Glyph(g, object, kArenaClock + 2, kArenaGlyphMinutes);
    // Taking the seconds off first leaves the full minutes, plus a fraction of a second: 125.4 has
    // seconds 5 and leaves 120.4 to be scaled.
    const Digits minutes = Split(g, SaturateToInt32((clock - float(seconds)) * LoadF32(kArenaMinuteScale)));
    w.Glyph(g, object, kArenaClock + 3, minutes.tens);
}

// Advances the blink state by one draw. The state lives on the object and not in the frame, so it
// carries over between draws, and it moves once for each RenderArenaModel call that gets a record,
// whatever the pass.
void StepBlink(Guest& g, ArenaModelObjectPtr object, WorkingMatrix& w, ArenaModelFramePtr frame) {
    if (float(frame->secondLevel) > Zero()) {
        object->blinking = 1;
        object->blinkCounter = int32_t(object->blinkCounter) + 1;
        // The counter idles at -1, so the first blinking draw brings it to 0 and the fifth to 4,
        // where it restarts at 0. After that the cycle moves on at every fourth draw.
        if (int32_t(object->blinkCounter) == 4) {
            object->blinkCounter = 0;
            int32_t cycle = (int32_t(object->blinkCycle) + 1) % 9;
            // The cycle runs through 0 to 8 and passes over the value in the data table, which is
            // 4: after 3 comes 5, and after 8 comes 0. The second remainder keeps the result in
            // range even for a skipped value of 8.
            if (cycle == int32_t(Load32(kArenaSkippedCycle))) cycle = (cycle + 1) % 9;
            object->blinkCycle = cycle;
        }
        return;
    }
    // Resetting the counter gives the next blink a full first step; blinkCycle is kept, so the
    // cycle resumes where it stopped.
    object->blinking = 0;
    object->blinkCounter = -1;
    SetPartMatrix(g, object, kArenaPairHigh, w.m);
    SetPartMatrix(g, object, kArenaPairLow, w.m);
}

void PlaceGauges(Guest& g, ArenaModelObjectPtr object, WorkingMatrix& w, ArenaModelFramePtr frame) {
    const float level = frame->level;
    if (!object->blinking) {
        // Truncating to a whole number makes the gauge move in steps: with a scale of 10, a level
        // of 0.57 becomes 5.7 and then 5 steps.
        w.m->m[12] = float(SaturateToInt32(level * LoadF32(kArenaGaugeScale))) * LoadF32(kArenaCellScale) *
                     LoadF32(kArenaCellWidth);
        w.m->m[13] = Zero();
        SetPartMatrix(g, object, kArenaGauge, w.m);
    } else {
        w.m->m[12] = Zero();
        // Only one part of the pair is raised, and only while the frame's blink word is set. A
        // level of 1 or more selects the high part; the other is put back to y 0, so a change of
        // level does not leave both raised.
        w.m->m[13] = frame->blink != 0 ? LoadF32(kArenaBlinkRaise) : Zero();
        const bool high = level >= LoadF32(kFloatOne);
        SetPartMatrix(g, object, high ? kArenaPairHigh : kArenaPairLow, w.m);
        w.m->m[13] = Zero();
        SetPartMatrix(g, object, high ? kArenaPairLow : kArenaPairHigh, w.m);
        // The cycle sets y: with a cell width of 0.0625, cycle 2 gives 200 * 0.0625 = 12.5.
        w.m->m[13] = float(100 * int32_t(object->blinkCycle)) * LoadF32(kArenaCellWidth);
        // This gauge runs the other way and shrinks as secondLevel grows. If the scaled level is
        // 0.25, the gauge is 0.75, which times 10 truncates to 7 steps.
        const float gauge = LoadF32(kFloatOne) - float(frame->secondLevel) * LoadF32(kArenaBlinkScale);
        w.m->m[12] = float(SaturateToInt32(gauge * LoadF32(kArenaBlinkGaugeScale))) *
                     LoadF32(kArenaCellScale) * LoadF32(kArenaCellWidth);
        SetPartMatrix(g, object, kArenaBlinkGauge, w.m);
    }
    // A positive mode has two rows, the second one three further on for a level above 0. Mode 2
    // then gives n = 5 and y = 0.0625 * 1.0 * 5 = 0.3125, while a mode of 0 or below is used
    // unchanged at any level.
    int32_t n = frame->mode;
    if (level > Zero() && n > 0) n += 3;
    w.m->m[12] = float(frame->phase);
    w.m->m[13] = LoadF32(kArenaOffsetRowA) * LoadF32(kArenaOffsetRowB) * float(n);
    SetPartMatrix(g, object, kArenaOffsetPart, w.m);
}

void ShowPartsForPass(Guest& g, ArenaModelObjectPtr object, ModelInstancePtr instance, uint32_t pass) {
    const int32_t parts = instance->partCount;
    if (pass == kScaledViewPass) {
        // Everything is hidden first, then just the parts from the name table come back, drawn
        // with the replacement effect found at construction. This branch returns before the gauge
        // choice and the upload of the light constants.
        for (int32_t i = 0; i < parts; ++i) calls::SetPartVisible(g, instance, i, 0);
        for (uint32_t i = 0; i < kArenaTablePartCount; ++i)
            calls::SetPartVisible(g, instance, object->tableParts[i], 1);
        SetMaterialReplacementEffects(g, instance.address(), object->classDescription);
        return;
    }
    // Undoes what the scaled view pass set on the same instance; without this its hidden parts and
    // replacement effect would carry over.
    for (int32_t i = 0; i < parts; ++i) calls::SetPartVisible(g, instance, i, 1);
    SetMaterialReplacementEffects(g, instance.address(), 0);
    // One of the two gauges, by the blink state.
    calls::SetPartVisible(g, instance, object->namedParts[kArenaBlinkGauge], object->blinking != 0 ? 1 : 0);
    calls::SetPartVisible(g, instance, object->namedParts[kArenaGauge], object->blinking == 0 ? 1 : 0);
    // registeredModel stays 0 until BindArenaModelAssets has looked the light up, so a draw before
    // that goes without its constants.
    if (const uint32_t light = object->registeredModel) calls::UploadModelShaderConstants(g, light, 0, 0, 1);
}

// The material of that name, or none (a material the model lacks is left out).
MaterialPtr NamedMaterial(Guest& g, ModelInstancePtr instance, const calls::MaterialRange& range,
                          uint32_t name) {
    const int32_t index = calls::FindMaterialIndex(g, instance->group, name);
    // The index is found through the group but used on the instance's material array, so it is
    // checked against that array's count as well as for a negative result.
    if (index < 0 || index >= range.count) return MaterialPtr();
    return MaterialPtr(range.array) + index;
}

// Texture and effect are stored as given, with no check for 0. When `sets_effect` is false the
// material keeps the effect it has, which differs from passing true with an effect of 0.
void DressMaterial(Guest& g, ModelInstancePtr instance, const calls::MaterialRange& range, uint32_t name,
                   uint32_t stage, uint32_t texture, bool sets_effect, uint32_t effect) {
    MaterialPtr material = NamedMaterial(g, instance, range, name);
    if (!material) return;
    material->samplerTextures[stage] = texture;
    if (sets_effect) material->effect = effect;
}

}  // namespace

// Steps whose slot table, resource or instance is absent are skipped, so the object can end up
// without a model; RenderArenaModel and BindArenaModelAssets both return early in that case.
// Textures and part indices are left to the binder.
ArenaModelObjectPtr ConstructArenaModelObject(Guest& g, ArenaModelObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&ArenaModelObject::base));
    object->base.base.vtable = kArenaModelVtable;
    NameRenderObject(g, ArenaBase(object), kArenaModelTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = AllocateArenaModelSlot(g, table);
    // Parts stay unknown until the binder finds them; the blink cycle starts at 0.
    for (auto& p : object->namedParts) p = -1;
    for (auto& p : object->tableParts) p = -1;
    object->blinkCycle = 0;
    object->registeredModel = 0u;
    const uint32_t resource = calls::FindModelResource(g, kArenaModelPath);
    object->base.modelResource = resource;
    if (resource != 0) {
        object->base.model = calls::ResourceModel(g, resource);
        object->base.modelInstance = calls::CreateSceneNode(g, object->base.model);
        ModelInstancePtr instance(object->base.modelInstance);
        if (instance && instance->pose != 0u) {
            // The model scale goes into the pose's root matrix as a uniform scale, 1.0 in the data
            // table. The pose update has to follow this write, or it would not take the new root
            // into account.
            const float scale = LoadF32(kArenaModelScale);
            MatrixSetTransform(g, SkeletonPosePtr(instance->pose).At(&SkeletonPose::root), MatrixModeScale,
                               scale, scale, scale);
            calls::UpdateSkeletonPose(g, instance->pose, 1);
        }
    }
    object->classDescription = calls::FindDrawDescription(
        g, Load32(render_manager_data::kDrawDescriptionLibraryGlobal), kArenaModelTypeName, 9);
    object->blinking = 0;
    object->blinkCounter = -1;
    object->reserved368 = 0u;
    return object;
}
TITLE_FUNCTION(0x820e6b98, ConstructArenaModelObject);

// Releases what this class acquired, the slot and the model instance, before the base is
// destroyed. The vtable is set again first, as a C++ destructor does, so that virtual calls during
// teardown resolve to this class.
void DestroyArenaModelObject(Guest& g, ArenaModelObjectPtr object) {
    object->base.base.vtable = kArenaModelVtable;
    ReleaseObjectSlot(g, ArenaBase(object));
    ReleaseOwnedModelInstance(g, object.At(&ArenaModelObject::base).At(&ModelRenderObject::modelInstance));
    DestroyModelRenderObject(g, object.At(&ArenaModelObject::base));
}
TITLE_FUNCTION(0x820e6ad8, DestroyArenaModelObject);

// Bit 0 of `flags` decides whether the memory is freed too. When it was set, the returned pointer
// is only an address and must not be read through.
ArenaModelObjectPtr DeleteArenaModelObject(Guest& g, ArenaModelObjectPtr object, uint32_t flags) {
    DestroyArenaModelObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e6cd8, DeleteArenaModelObject);

// Writes the texture path for one side's team, or an empty string when the shared block or the
// label is absent. `output` must hold kTeamAssetNameSize bytes. With label abc and flag 0, side 1
// gives teams/abc/abc_kit_away.dds; a nonzero flag drops the side and gives teams/abc/abc_kit.dds.
void FormatTeamAssetName(Guest& g, int32_t side, uint32_t output) {
    // Terminated before the early returns, so that a caller reusing its buffer does not pick up
    // the previous name.
    Store8(output, 0);
    GuestPtr<SharedRecordBlock> block(Load32(app_data::kSharedRecordBlockPointer));
    if (!block) return;
    const uint32_t which = side == 1 ? 1 : 0;
    const int32_t team = block->team_words[which];
    const uint8_t flag = block->team_bytes[which];
    constexpr int32_t kSideOneTeam = 30, kSideZeroTeam = 31;
    uint32_t label;
    uint32_t side_text = ArenaText(kArenaSideTexts, which);
    // Teams 30 and 31 carry their side in the number: 30 gets the text away and 31 home, whichever
    // side was asked for, and both use the label allstar. Side 0 with team 30 and flag 0 therefore
    // gives teams/allstar/allstar_kit_away.dds.
    if (team == kSideOneTeam || team == kSideZeroTeam) {
        label = kArenaReplacementLabel;
        side_text = ArenaText(kArenaSideTexts, team == kSideOneTeam ? 1 : 0);
    } else {
        label = GetIndexLabel(g, team);
    }
    if (label == 0) return;
    if (flag == 0)
        crt::Snprintf(g, output, kTeamAssetNameSize, kArenaNameFormatN, label, label, side_text);
    else
        crt::Snprintf(g, output, kTeamAssetNameSize, kArenaNameFormatF, label, label);
}
TITLE_FUNCTION_SYNTHETIC(FormatTeamAssetName);

// Fills in what the constructor left unknown: part indices, the light, and the textures and
// effects of the materials. It leaves the object unchanged when quitting has been requested or
// there is no instance, so part indices can still be -1 afterwards.
void BindArenaModelAssets(Guest& g, ArenaModelObjectPtr object) {
    if (calls::QuitRequested(g)) return;
    ModelInstancePtr instance(object->base.modelInstance);
    // Without its model there is nothing to dress.
    if (!instance) return;
    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    const uint32_t d11 = calls::FindDrawDescription(g, library, kArenaDescription11, 11);
    const uint32_t d9 = calls::FindDrawDescription(g, library, kArenaDescription9, 9);
    const uint32_t shared = calls::FindTexture(g, kArenaSharedTexture);

    // Team textures go to stage 0 and the effect is left alone, unlike the material loops below,
    // which also set one.
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t texture =
            FindLabelledTexture(g, kArenaTeamTextureFormat, TeamWordLabel(g, int32_t(side)));
        DressMaterial(g, instance, range, ArenaText(kArenaTeamMaterials, side), 0, texture, false, 0);
    }
    for (uint32_t i = 0; i < 2; ++i)
        DressMaterial(g, instance, range, ArenaText(kArenaSharedMaterials, i), 2, shared, true, d9);

    // The position of a text here is the number that kArenaClock, kArenaGauge and the other part
    // constants stand for, so the texts cannot be reordered on their own. The lookup's result is
    // stored unchecked.
    for (uint32_t i = 0; i < kArenaNamedPartCount; ++i)
        object->namedParts[i] = calls::FindPartIndex(g, instance->group, ArenaText(kArenaPartNames, i));
    // These names are reached through a table of 4-byte guest pointers and are not indexed as
    // packed cells. Each has to exist in the model, as the assertion demands, because
    // ShowPartsForPass hands the indices straight to SetPartVisible.
    for (uint32_t i = 0; i < kArenaTablePartCount; ++i) {
        const int32_t index = calls::FindPartIndex(g, instance->group, Load32(kArenaPartNameTable + 4 * i));
        Assert(g, index != -1);
        object->tableParts[i] = index;
    }
    {
        ScopedGameString name(g, kArenaRegisteredModelName);
        object->registeredModel = calls::FindSceneLight(g, calls::SceneLightRegistry(g), name.ptr());
    }

    StackBuffer name(g, kTeamAssetNameSize);
    // The name buffer is reused for both sides; FormatTeamAssetName empties it first, so a side
    // without a name does not inherit the other's.
    for (int32_t side = 1; side >= 0; --side) {
        FormatTeamAssetName(g, side, name.address());
        DressMaterial(g, instance, range, ArenaText(kArenaSideMaterials, uint32_t(side)), 0,
                      calls::FindTexture(g, name.address()), true, d11);
    }
    for (uint32_t i = 0; i < 2; ++i)
        DressMaterial(g, instance, range, ArenaText(kArenaFixedMaterials, i), 0,
                      calls::FindTexture(g, ArenaText(kArenaFixedTextures, i)), true, d11);
    StackBuffer material(g, kTeamAssetNameSize);
    // Formats are stored in pairs, material then texture, at 2 * pair and 2 * pair + 1. For i = 3
    // the first pair dresses ad_3 with textures/arena/ad_3.dds and the second screen_3 with
    // textures/arena/screen_3.dds.
    for (int32_t i = 1; i <= 5; ++i) {
        for (uint32_t pair = 0; pair < 2; ++pair) {
            crt::Snprintf(g, material.address(), kTeamAssetNameSize,
                          ArenaText(kArenaNumberedFormats, 2 * pair), i);
            crt::Snprintf(g, name.address(), kTeamAssetNameSize,
                          ArenaText(kArenaNumberedFormats, 2 * pair + 1), i);
            DressMaterial(g, instance, range, material.address(), 0, calls::FindTexture(g, name.address()),
                          true, d11);
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(BindArenaModelAssets);

// Shifts the selector parts vertically by a fraction of their texture. The offsets are divided by
// the texture height, which is why a height of 0 is turned away: an offset of 32 on a texture 64
// high gives y = 0.5.
void SetArenaSelectorParts(Guest& g, ArenaModelObjectPtr object, ArenaModelFramePtr frame) {
    GuestPtr<TextureResource> texture(calls::FindTexture(g, kArenaSelectorTexture));
    Assert(g, bool(texture));
    // Without the texture (or with an empty one) the parts keep their place.
    if (!texture || uint32_t(texture->height) == 0) return;
    const float h = float(uint32_t(texture->height));
    const int32_t index = frame->cycleA;
    StackBuffer buffer(g, sizeof(Matrix44));
    MatrixPtr m(buffer.address());
    if (object->blinking == 0) {
        const float on = LoadF32(kArenaSelectorOn) / h;
        const float off = LoadF32(kArenaSelectorOff) / h;
        for (int32_t i = 0; i < int32_t(kArenaSelectorPartCount); ++i) {
            // An index of 6 to 10 lights every part; otherwise only the part with that number is
            // lit. With index 2 the third part gets the on offset and the others the off offset.
            const bool lit = (index >= 6 && index <= 10) || index == i;
            MatrixSetTransform(g, m, MatrixModeTranslate, 0.0f, lit ? on : off, 0.0f);
            SetPartMatrix(g, object, kArenaSelector + uint32_t(i), m);
        }
        return;
    }
    // While blinking, all parts get the same row, and the index wraps after eight: index 9 gives
    // row 1, so y = 32 / 256 = 0.125 on a texture 256 high.
    const int32_t row = index % 8;
    MatrixSetTransform(g, m, MatrixModeTranslate, 0.0f, float(row) * LoadF32(kArenaSelectorRowStep) / h,
                       0.0f);
    for (uint32_t i = 0; i < kArenaSelectorPartCount; ++i) SetPartMatrix(g, object, kArenaSelector + i, m);
}
TITLE_FUNCTION(0x820e59d0, SetArenaSelectorParts);

// Counterpart of SetArenaSelectorParts for the strip texture, with the cases the other way round:
// here the parts move together while not blinking and are lit one by one while blinking. It builds
// its own matrix, so the working matrix of the draw is unaffected.
void PlaceArenaStripParts(Guest& g, ArenaModelObjectPtr object, ArenaModelFramePtr frame) {
    GuestPtr<TextureResource> strip(calls::FindTexture(g, kArenaStripTexture));
    Assert(g, bool(strip));
    if (!strip || uint32_t(strip->width) == 0 || uint32_t(strip->height) == 0) return;
    const float width = float(uint32_t(strip->width));
    const uint32_t height_words = strip->height;
    const float height = float(height_words);
    // Halved as an integer, so an odd height rounds down: 65 gives 32.
    const float half = float(height_words >> 1);
    const int32_t s = frame->cycleB;
    StackBuffer buffer(g, sizeof(Matrix44));
    MatrixPtr m(buffer.address());
    if (object->blinking == 0) {
        // Each step of cycleB moves the strip by half the texture: with a height of 64, s = 1
        // gives 32 / 64 = 0.5. The x offset is 0 in the data table, but the division still needs a
        // nonzero width.
        MatrixSetTransform(g, m, MatrixModeTranslate, LoadF32(kArenaStripX) / width, float(s) * half / height,
                           Zero());
        for (uint32_t k = 0; k < kArenaStripPartCount; ++k) SetPartMatrix(g, object, kArenaStrip + k, m);
        return;
    }
    for (int32_t k = 0; k < 5; ++k) {
        // The rule is the selector's, but here the lit position is y 0 and the unlit parts are the
        // ones that get shifted.
        const bool lit = (s >= 6 && s <= 10) || s == k;
        const float y = lit ? Zero() : half * (LoadF32(kArenaStripOffRow) / height);
        MatrixSetTransform(g, m, MatrixModeTranslate, Zero(), y, Zero());
        SetPartMatrix(g, object, kArenaStrip + uint32_t(k), m);
    }
}
TITLE_FUNCTION(0x820e5810, PlaceArenaStripParts);

// Applies the current frame record to the model, then draws it for the given pass. When no record
// can be locked, the part matrices are not touched and the model is drawn with those it already
// has.
void RenderArenaModel(Guest& g, ArenaModelObjectPtr object, uint32_t pass) {
    RenderManagerPtr manager = GetRenderManager(g);
    ModelInstancePtr instance(object->base.modelInstance);
    // Without its model the arena has nothing to drive or draw.
    if (!manager || !instance) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.base.slot;
    if (GuestPtr<ArenaModelFrame> record{LockRenderSlotForRead(g, table, handle)}) {
        StackBuffer copy(g, sizeof(ArenaModelFrame));
        // The record is copied under the lock and unlocked at once, so the matrix work below does
        // not hold the slot. Later writes to `frame` reach this copy only.
        std::memcpy(GuestToHost(copy.address()), record.get(), sizeof(ArenaModelFrame));
        UnlockRenderSlotRead(g, table, handle);
        ArenaModelFramePtr frame(copy.address());

        WorkingMatrix w(g);
        ShowValue(g, object, w, kArenaValueA, frame->sideValues[0]);
        ShowValue(g, object, w, kArenaValueB, frame->sideValues[1]);
        ShowClock(g, object, w, frame->stat);
        const int32_t index = frame->count;
        if (index >= 0) {
            // Values 0 to 4 have a glyph of their own and anything above shares one; a negative
            // count leaves the part as it was.
            const int32_t glyph = index < 5 ? index : kArenaGlyphBeyond;
            frame->count = glyph;
            w.Glyph(g, object, kArenaIndexGlyph, glyph);
        }
        // The order matters: StepBlink decides the blink state the next three calls read, and it
        // hands the working matrix to the pair parts while y is still 0, which PlaceGauges then
        // changes.
        StepBlink(g, object, w, frame);
        PlaceGauges(g, object, w, frame);
        SetArenaSelectorParts(g, object, frame);
        PlaceArenaStripParts(g, object, frame);
    }

    // Runs after the frame steps because the choice between the two gauges depends on the blink
    // state.
    ShowPartsForPass(g, object, instance, pass);
    GraphicsDevicePtr device = TheGraphicsDevice();
    // Flag 64 is switched on only if it is off, while 256 is cleared every time. Neither is put
    // back here after the draw, so later drawing starts from these settings.
    if ((uint32_t(device->renderFlags) & 64) == 0) GfxSetRenderFlag(g, 64, 1);
    GfxSetRenderFlag(g, 256, 0);
    calls::DrawModelInstance(g, instance.address());
}
TITLE_FUNCTION(0x820e5b70, RenderArenaModel);

KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(ArenaModelObject, kArenaModelVtable, DeleteArenaModelObject,
                                    RenderArenaModel, BindArenaModelAssets)

namespace {
using data_origin::C;
// Contents for guest addresses that the code above reads through LoadF32, Load32 and the text
// helpers. Packed texts sit 32 bytes apart, so each must fit in 32 bytes with its terminating
// zero; textures/arena/screen_%d.dds takes 29. Each entry of the part table needs two rows, a
// pointer and the text it points to, and their indices have to stay in step.
const TitleDatum kArenaModelData[] = {
    DatumText("arena: type name", kArenaModelTypeName, "arena", C),
    DatumF32("arena: clock threshold", kArenaClockThreshold, 60.0f, C),
    DatumU32("arena: skipped blink cycle", kArenaSkippedCycle, 4, C),
    DatumF32("arena: gauge scale", kArenaGaugeScale, 10.0f, C),
    DatumF32("arena: cell width", kArenaCellWidth, 0.0625f, C),
    DatumF32("arena: blink gauge scale", kArenaBlinkGaugeScale, 10.0f, C),
    DatumF32("arena: offset row A", kArenaOffsetRowA, 0.0625f, C),
    DatumF32("arena: offset row B", kArenaOffsetRowB, 1.0f, C),
    DatumF32("arena: strip x", kArenaStripX, 0.0f, C),
    DatumText("arena: strip texture", kArenaStripTexture, "textures/arena/panel_5.dds", C),
    DatumText("arena: selector texture", kArenaSelectorTexture, "textures/arena/panel_4.dds", C),
    DatumText("arena: model", kArenaModelPath, "models/arena.x", C),
    DatumF32("arena: model scale", kArenaModelScale, 1.0f, C),
    DatumF32("arena: selector on offset", kArenaSelectorOn, 32.0f, C),
    DatumF32("arena: selector off offset", kArenaSelectorOff, 0.0f, C),
    DatumF32("arena: selector row step", kArenaSelectorRowStep, 32.0f, C),
    DatumText("arena: description 11", kArenaDescription11, "arena_lit", C),
    DatumText("arena: description 9", kArenaDescription9, "arena_glass", C),
    DatumText("arena: shared texture", kArenaSharedTexture, "textures/arena/panel_7.dds", C),
    DatumText("arena: team texture format", kArenaTeamTextureFormat, "teams/%s_court.dds", C),
    DatumText("arena: side 0 team material", kArenaTeamMaterials + 0 * 32, "court_home", C),
    DatumText("arena: side 1 team material", kArenaTeamMaterials + 1 * 32, "court_away", C),
    DatumText("arena: shared material 1", kArenaSharedMaterials + 0 * 32, "glass_a", C),
    DatumText("arena: shared material 2", kArenaSharedMaterials + 1 * 32, "glass_b", C),
    DatumText("arena: registered model", kArenaRegisteredModelName, "light_arena", C),
    DatumText("arena: side 0 material", kArenaSideMaterials + 0 * 32, "banner_home", C),
    DatumText("arena: side 1 material", kArenaSideMaterials + 1 * 32, "banner_away", C),
    DatumText("arena: fixed material 1", kArenaFixedMaterials + 0 * 32, "board_left", C),
    DatumText("arena: fixed material 2", kArenaFixedMaterials + 1 * 32, "board_right", C),
    DatumText("arena: fixed texture 1", kArenaFixedTextures + 0 * 32, "textures/arena/panel_3.dds", C),
    DatumText("arena: fixed texture 2", kArenaFixedTextures + 1 * 32, "textures/arena/panel_3.dds", C),
    DatumText("arena: numbered material format A", kArenaNumberedFormats + 0 * 32, "ad_%d", C),
    DatumText("arena: numbered texture format B", kArenaNumberedFormats + 1 * 32, "textures/arena/ad_%d.dds", C),
    DatumText("arena: numbered material format C", kArenaNumberedFormats + 2 * 32, "screen_%d", C),
    DatumText("arena: numbered texture format D", kArenaNumberedFormats + 3 * 32, "textures/arena/screen_%d.dds", C),
    DatumText("arena: team name format N", kArenaNameFormatN, "teams/%s/%s_kit_%s.dds", C),
    DatumText("arena: team name format F", kArenaNameFormatF, "teams/%s/%s_kit.dds", C),
    DatumText("arena: replacement label", kArenaReplacementLabel, "allstar", C),
    DatumText("arena: side 0 text", kArenaSideTexts + 0 * 32, "home", C),
    DatumText("arena: side 1 text", kArenaSideTexts + 1 * 32, "away", C),
    DatumText("arena: named part 1", kArenaPartNames + 0 * 32, "score_a_1", C),
    DatumText("arena: named part 2", kArenaPartNames + 1 * 32, "score_a_10", C),
    DatumText("arena: named part 3", kArenaPartNames + 2 * 32, "score_a_100", C),
    DatumText("arena: named part 4", kArenaPartNames + 3 * 32, "score_b_1", C),
    DatumText("arena: named part 5", kArenaPartNames + 4 * 32, "score_b_10", C),
    DatumText("arena: named part 6", kArenaPartNames + 5 * 32, "score_b_100", C),
    DatumText("arena: named part 7", kArenaPartNames + 6 * 32, "clock_1", C),
    DatumText("arena: named part 8", kArenaPartNames + 7 * 32, "clock_2", C),
    DatumText("arena: named part 9", kArenaPartNames + 8 * 32, "clock_3", C),
    DatumText("arena: named part 10", kArenaPartNames + 9 * 32, "clock_4", C),
    DatumText("arena: named part 11", kArenaPartNames + 10 * 32, "clock_5", C),
    DatumText("arena: named part 12", kArenaPartNames + 11 * 32, "period", C),
    DatumText("arena: named part 13", kArenaPartNames + 12 * 32, "gauge", C),
    DatumText("arena: named part 14", kArenaPartNames + 13 * 32, "gauge_blink", C),
    DatumText("arena: named part 15", kArenaPartNames + 14 * 32, "offset_bar", C),
    DatumText("arena: named part 16", kArenaPartNames + 15 * 32, "light_low", C),
    DatumText("arena: named part 17", kArenaPartNames + 16 * 32, "light_high", C),
    DatumText("arena: named part 18", kArenaPartNames + 17 * 32, "sel_1", C),
    DatumText("arena: named part 19", kArenaPartNames + 18 * 32, "sel_2", C),
    DatumText("arena: named part 20", kArenaPartNames + 19 * 32, "sel_3", C),
    DatumText("arena: named part 21", kArenaPartNames + 20 * 32, "sel_4", C),
    DatumText("arena: named part 22", kArenaPartNames + 21 * 32, "sel_5", C),
    DatumText("arena: named part 23", kArenaPartNames + 22 * 32, "strip_1", C),
    DatumText("arena: named part 24", kArenaPartNames + 23 * 32, "strip_2", C),
    DatumText("arena: named part 25", kArenaPartNames + 24 * 32, "strip_3", C),
    DatumText("arena: named part 26", kArenaPartNames + 25 * 32, "strip_4", C),
    DatumText("arena: named part 27", kArenaPartNames + 26 * 32, "strip_5", C),
    DatumText("arena: named part 28", kArenaPartNames + 27 * 32, "strip_6", C),
    DatumU32("arena: part table 1", kArenaPartNameTable + 0 * 4, kArenaPartNameTexts + 0 * 32, C),
    DatumText("arena: part table text 1", kArenaPartNameTexts + 0 * 32, "overhead_1", C),
    DatumU32("arena: part table 2", kArenaPartNameTable + 1 * 4, kArenaPartNameTexts + 1 * 32, C),
    DatumText("arena: part table text 2", kArenaPartNameTexts + 1 * 32, "overhead_2", C),
    DatumU32("arena: part table 3", kArenaPartNameTable + 2 * 4, kArenaPartNameTexts + 2 * 32, C),
    DatumText("arena: part table text 3", kArenaPartNameTexts + 2 * 32, "overhead_3", C),
    DatumU32("arena: part table 4", kArenaPartNameTable + 3 * 4, kArenaPartNameTexts + 3 * 32, C),
    DatumText("arena: part table text 4", kArenaPartNameTexts + 3 * 32, "overhead_4", C),
    DatumU32("arena: part table 5", kArenaPartNameTable + 4 * 4, kArenaPartNameTexts + 4 * 32, C),
    DatumText("arena: part table text 5", kArenaPartNameTexts + 4 * 32, "overhead_5", C),
    DatumU32("arena: part table 6", kArenaPartNameTable + 5 * 4, kArenaPartNameTexts + 5 * 32, C),
    DatumText("arena: part table text 6", kArenaPartNameTexts + 5 * 32, "overhead_6", C),
    DatumU32("arena: part table 7", kArenaPartNameTable + 6 * 4, kArenaPartNameTexts + 6 * 32, C),
    DatumText("arena: part table text 7", kArenaPartNameTexts + 6 * 32, "overhead_7", C),
    DatumU32("arena: part table 8", kArenaPartNameTable + 7 * 4, kArenaPartNameTexts + 7 * 32, C),
    DatumText("arena: part table text 8", kArenaPartNameTexts + 7 * 32, "overhead_8", C),
    DatumU32("arena: part table 9", kArenaPartNameTable + 8 * 4, kArenaPartNameTexts + 8 * 32, C),
    DatumText("arena: part table text 9", kArenaPartNameTexts + 8 * 32, "overhead_9", C),
    DatumU32("arena: part table 10", kArenaPartNameTable + 9 * 4, kArenaPartNameTexts + 9 * 32, C),
    DatumText("arena: part table text 10", kArenaPartNameTexts + 9 * 32, "overhead_10", C),
    DatumU32("arena: part table 11", kArenaPartNameTable + 10 * 4, kArenaPartNameTexts + 10 * 32, C),
    DatumText("arena: part table text 11", kArenaPartNameTexts + 10 * 32, "overhead_11", C),
    DatumU32("arena: part table 12", kArenaPartNameTable + 11 * 4, kArenaPartNameTexts + 11 * 32, C),
    DatumText("arena: part table text 12", kArenaPartNameTexts + 11 * 32, "overhead_12", C),
    DatumU32("arena: part table 13", kArenaPartNameTable + 12 * 4, kArenaPartNameTexts + 12 * 32, C),
    DatumText("arena: part table text 13", kArenaPartNameTexts + 12 * 32, "overhead_13", C),
    DatumU32("arena: part table 14", kArenaPartNameTable + 13 * 4, kArenaPartNameTexts + 13 * 32, C),
    DatumText("arena: part table text 14", kArenaPartNameTexts + 13 * 32, "overhead_14", C),
    DatumU32("arena: part table 15", kArenaPartNameTable + 14 * 4, kArenaPartNameTexts + 14 * 32, C),
    DatumText("arena: part table text 15", kArenaPartNameTexts + 14 * 32, "overhead_15", C),
    DatumU32("arena: part table 16", kArenaPartNameTable + 15 * 4, kArenaPartNameTexts + 15 * 32, C),
    DatumText("arena: part table text 16", kArenaPartNameTexts + 15 * 32, "overhead_16", C),
    DatumU32("arena: part table 17", kArenaPartNameTable + 16 * 4, kArenaPartNameTexts + 16 * 32, C),
    DatumText("arena: part table text 17", kArenaPartNameTexts + 16 * 32, "overhead_17", C),
    DatumU32("arena: part table 18", kArenaPartNameTable + 17 * 4, kArenaPartNameTexts + 17 * 32, C),
    DatumText("arena: part table text 18", kArenaPartNameTexts + 17 * 32, "overhead_18", C),
    DatumU32("arena: part table 19", kArenaPartNameTable + 18 * 4, kArenaPartNameTexts + 18 * 32, C),
    DatumText("arena: part table text 19", kArenaPartNameTexts + 18 * 32, "overhead_19", C),
    DatumU32("arena: part table 20", kArenaPartNameTable + 19 * 4, kArenaPartNameTexts + 19 * 32, C),
    DatumText("arena: part table text 20", kArenaPartNameTexts + 19 * 32, "overhead_20", C),
    DatumU32("arena: part table 21", kArenaPartNameTable + 20 * 4, kArenaPartNameTexts + 20 * 32, C),
    DatumText("arena: part table text 21", kArenaPartNameTexts + 20 * 32, "overhead_21", C),
    DatumU32("arena: part table 22", kArenaPartNameTable + 21 * 4, kArenaPartNameTexts + 21 * 32, C),
    DatumText("arena: part table text 22", kArenaPartNameTexts + 21 * 32, "overhead_22", C),
    DatumU32("arena: part table 23", kArenaPartNameTable + 22 * 4, kArenaPartNameTexts + 22 * 32, C),
    DatumText("arena: part table text 23", kArenaPartNameTexts + 22 * 32, "overhead_23", C),
    DatumU32("arena: part table 24", kArenaPartNameTable + 23 * 4, kArenaPartNameTexts + 23 * 32, C),
    DatumText("arena: part table text 24", kArenaPartNameTexts + 23 * 32, "overhead_24", C),
    DatumU32("arena: part table 25", kArenaPartNameTable + 24 * 4, kArenaPartNameTexts + 24 * 32, C),
    DatumText("arena: part table text 25", kArenaPartNameTexts + 24 * 32, "overhead_25", C),
    DatumU32("arena: part table 26", kArenaPartNameTable + 25 * 4, kArenaPartNameTexts + 25 * 32, C),
    DatumText("arena: part table text 26", kArenaPartNameTexts + 25 * 32, "overhead_26", C),
    DatumU32("arena: part table 27", kArenaPartNameTable + 26 * 4, kArenaPartNameTexts + 26 * 32, C),
    DatumText("arena: part table text 27", kArenaPartNameTexts + 26 * 32, "overhead_27", C),
    DatumU32("arena: part table 28", kArenaPartNameTable + 27 * 4, kArenaPartNameTexts + 27 * 32, C),
    DatumText("arena: part table text 28", kArenaPartNameTexts + 27 * 32, "overhead_28", C),
    DatumU32("arena: part table 29", kArenaPartNameTable + 28 * 4, kArenaPartNameTexts + 28 * 32, C),
    DatumText("arena: part table text 29", kArenaPartNameTexts + 28 * 32, "overhead_29", C),
    DatumU32("arena: part table 30", kArenaPartNameTable + 29 * 4, kArenaPartNameTexts + 29 * 32, C),
    DatumText("arena: part table text 30", kArenaPartNameTexts + 29 * 32, "overhead_30", C),
    DatumU32("arena: part table 31", kArenaPartNameTable + 30 * 4, kArenaPartNameTexts + 30 * 32, C),
    DatumText("arena: part table text 31", kArenaPartNameTexts + 30 * 32, "overhead_31", C),
    DatumU32("arena: part table 32", kArenaPartNameTable + 31 * 4, kArenaPartNameTexts + 31 * 32, C),
    DatumText("arena: part table text 32", kArenaPartNameTexts + 31 * 32, "overhead_32", C),
    DatumU32("arena: part table 33", kArenaPartNameTable + 32 * 4, kArenaPartNameTexts + 32 * 32, C),
    DatumText("arena: part table text 33", kArenaPartNameTexts + 32 * 32, "overhead_33", C),
    DatumU32("arena: part table 34", kArenaPartNameTable + 33 * 4, kArenaPartNameTexts + 33 * 32, C),
    DatumText("arena: part table text 34", kArenaPartNameTexts + 33 * 32, "overhead_34", C),
    DatumU32("arena: part table 35", kArenaPartNameTable + 34 * 4, kArenaPartNameTexts + 34 * 32, C),
    DatumText("arena: part table text 35", kArenaPartNameTexts + 34 * 32, "overhead_35", C),
    DatumU32("arena: part table 36", kArenaPartNameTable + 35 * 4, kArenaPartNameTexts + 35 * 32, C),
    DatumText("arena: part table text 36", kArenaPartNameTexts + 35 * 32, "overhead_36", C),
    DatumU32("arena: part table 37", kArenaPartNameTable + 36 * 4, kArenaPartNameTexts + 36 * 32, C),
    DatumText("arena: part table text 37", kArenaPartNameTexts + 36 * 32, "overhead_37", C),
    DatumU32("arena: part table 38", kArenaPartNameTable + 37 * 4, kArenaPartNameTexts + 37 * 32, C),
    DatumText("arena: part table text 38", kArenaPartNameTexts + 37 * 32, "overhead_38", C),
    DatumU32("arena: part table 39", kArenaPartNameTable + 38 * 4, kArenaPartNameTexts + 38 * 32, C),
    DatumText("arena: part table text 39", kArenaPartNameTexts + 38 * 32, "overhead_39", C),
    DatumU32("arena: part table 40", kArenaPartNameTable + 39 * 4, kArenaPartNameTexts + 39 * 32, C),
    DatumText("arena: part table text 40", kArenaPartNameTexts + 39 * 32, "overhead_40", C),
    DatumU32("arena: part table 41", kArenaPartNameTable + 40 * 4, kArenaPartNameTexts + 40 * 32, C),
    DatumText("arena: part table text 41", kArenaPartNameTexts + 40 * 32, "overhead_41", C),
    DatumU32("arena: part table 42", kArenaPartNameTable + 41 * 4, kArenaPartNameTexts + 41 * 32, C),
    DatumText("arena: part table text 42", kArenaPartNameTexts + 41 * 32, "overhead_42", C),
    DatumU32("arena: part table 43", kArenaPartNameTable + 42 * 4, kArenaPartNameTexts + 42 * 32, C),
    DatumText("arena: part table text 43", kArenaPartNameTexts + 42 * 32, "overhead_43", C),
    DatumU32("arena: part table 44", kArenaPartNameTable + 43 * 4, kArenaPartNameTexts + 43 * 32, C),
    DatumText("arena: part table text 44", kArenaPartNameTexts + 43 * 32, "overhead_44", C),
    DatumU32("arena: part table 45", kArenaPartNameTable + 44 * 4, kArenaPartNameTexts + 44 * 32, C),
    DatumText("arena: part table text 45", kArenaPartNameTexts + 44 * 32, "overhead_45", C),
};
TITLE_DATA_TABLE(kArenaModelData);
}  // namespace

}  // namespace title
