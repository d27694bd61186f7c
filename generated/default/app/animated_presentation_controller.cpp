// The figure group: eight figures on one shared skeleton, each with its own
// pose and animation player, restarted on a random clip of its level's row
// whenever its clip time runs out, and published as eight blocks of bone
// matrices in the paired render object's slot.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "generated/default/app/pointer_array.h"
#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

namespace fgd = figure_group_data;

namespace {

float Constant(uint32_t address) { return LoadF32(address); }

// Steps in whole 16-byte slots from offset 16, so slot 3 lies at 16 + 48 = 64. The index is not
// checked and must stay within 0 to 7.
AnimatedPoseSlotPtr SlotAt(AnimatedPresentationControllerPtr c, int32_t k) {
    return AnimatedPoseSlotPtr(c.address() + offsetof(AnimatedPresentationController, slots)) + k;
}

// A slot whose pose or player could not be allocated is skipped by the update: it is never
// restarted, timed or evaluated.
bool Animated(const AnimatedPoseSlotPtr slot) { return slot->pose != 0u && slot->player != 0u; }

// The clip choice of `level`; a level outside the table reads its nearest row.
uint32_t ChoiceRow(int32_t level) {
    // Levels 2 and 5 both give row 2, which starts 4 * 5 * 2 = 40 bytes into the table; a negative
    // level gives row 0.
    const int32_t row = std::clamp(level, 0, fgd::kClipChoiceRows - 1);
    return fgd::kClipChoiceTable + 4u * uint32_t(fgd::kClipChoiceColumns * row);
}

bool RowHasChoice(uint32_t row) {
    for (int32_t i = 0; i < fgd::kClipChoiceColumns; ++i)
        if (int32_t(Load32(row + 4u * uint32_t(i))) != -1) return true;
    return false;
}

// Draws of one choice before it gives up; a row with any choice meets it long before.
constexpr int32_t kChoiceDrawLimit = 1000;

// A column drawn with rand until it holds a choice; -1 when the row holds none.
int32_t DrawChoice(uint32_t row) {
    // Looking for a choice first keeps a row of nothing but -1 from using up all the draws.
    if (!RowHasChoice(row)) return -1;
    for (int32_t draw = 0; draw < kChoiceDrawLimit; ++draw) {
        // Empty cells are drawn and thrown away, so the filled ones stay about equally likely.
        // Level 0 holds 0, 1, 2, -1, -1: about two draws in five are repeated.
        const int32_t c = int32_t(Load32(row + 4u * uint32_t(crt::Rand() % fgd::kClipChoiceColumns)));
        if (c != -1) return c;
    }
    return -1;
}

// Gives 0 while no clip table is loaded, which is the case when LoadPresentationClipTable stopped
// for a quit request or could not allocate the table.
uint32_t ClipAt(Guest& g, int32_t index) {
    const GuestPtr<PointerArray> table(Load32(fgd::kPresentationClipTable));
    Assert(g, bool(table));
    return table ? GetPointerArrayAt(g, table, index) : 0u;
}

// The step is in the player's own time, so callers multiply seconds by kClipTimeScale first.
void AdvancePlayer(Guest& g, uint32_t player, float step) {
    CallVirtual(g, player, kAddAnimationTimeSlot, step);
}

// Copies the pose's bone matrices to its block: never more than a block holds,
// nor past the slot's own buffer.
void CopyFigureBlock(Guest& g, uint32_t buffer, uint32_t room, SkeletonPosePtr pose) {
    const int32_t n = int32_t(pose->boneCount);
    Assert(g, n <= kFigureBlockBones);
    // Only whole matrices are copied. At 64 bytes each, a full block of 2560 bytes takes 40 and a
    // remainder of 880 bytes takes 13, leaving its last 48 bytes untouched.
    const int32_t fits = int32_t(room / sizeof(Matrix44));
    // The lower bound of 0 matters: a bone count with its top bit set turns negative in the cast,
    // and would become a huge length when converted back to unsigned for the copy.
    const int32_t count = std::max(0, std::min({n, kFigureBlockBones, fits}));
    if (count == 0 || pose->worldMatrices == 0u) return;
    std::memmove(GuestToHost(buffer), GuestToHost(pose->worldMatrices), sizeof(Matrix44) * uint32_t(count));
}

// Writes the poses' current matrices into the render slot between one lock and one unlock. Only
// the pose is tested, so a figure that has a pose but no player is still published, with whatever
// matrices its pose holds.
void PublishFigures(Guest& g, AnimatedPresentationControllerPtr c) {
    const RenderManagerPtr manager = GetRenderManager(g);
    const RenderSlotTablePtr table(manager ? uint32_t(manager->slot_table) : 0u);
    if (!table) return;
    const uint32_t handle = c->base.slot;
    const uint32_t buffer = LockRenderSlotForWrite(g, table, handle);
    // A failed lock returns before the unlock. Past this point the loop only skips figures and
    // never returns, so each successful lock is paired with its unlock.
    if (!buffer) return;
    const uint32_t bytes = table->sizes[handle & 0xFF];
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        const AnimatedPoseSlotPtr slot = SlotAt(c, k);
        const uint32_t offset = kFigureBlockBytes * uint32_t(k);
        // Blocks have fixed places, so a figure without a pose leaves a gap and does not shift the
        // others. The offset test also keeps bytes - offset from wrapping below zero. With a
        // buffer of 6000 bytes, figures 0 and 1 get full blocks, figure 2 gets the 880 bytes left
        // after 5120, and the rest are skipped.
        if (!slot->pose || offset >= bytes) continue;
        CopyFigureBlock(g, buffer + offset, std::min(kFigureBlockBytes, bytes - offset),
                        SkeletonPosePtr(slot->pose));
    }
    UnlockRenderSlotWrite(g, table, handle);
}

}  // namespace

PresentationControllerPtr CreateAnimatedPresentationController(Guest& g, PresentationControllerPtr base) {
    ConstructPresentationController(g, base);
    const AnimatedPresentationControllerPtr c(base.address());
    c->seenLevel = -1;
    // Stored after the base constructor has run, so that this class's table is the one that
    // remains.
    c->base.vtable = kAnimatedPresentationControllerVtable;
    // The skeleton is read once and built into each pose, so LoadPresentationClipTable has to run
    // before a controller is created; a later load does not reach poses already made.
    const uint32_t skeleton = Load32(fgd::kFigureSkeleton);
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        const AnimatedPoseSlotPtr slot = SlotAt(c, k);
        const uint32_t pose = AllocTracked(g, sizeof(SkeletonPose));
        slot->pose =
            pose ? CallGuest<uint32_t>(g, GuestAddressOf<&ConstructSkeletonPose>(), pose, skeleton) : 0u;
        // The player is constructed with the address of its pose, so the pose has to be made
        // first.
        const uint32_t player = AllocTracked(g, sizeof(AnimationPlayer));
        slot->player = player ? CallGuest<uint32_t>(g, GuestAddressOf<&ConstructAnimationPlayer>(), player,
                                                    uint32_t(slot->pose), 0u, 0u)
                              : 0u;
        // Starting at the floor makes the timer run out on the first update, which gives each
        // animated figure its first clip. Level 2 is the last row; from there a figure can only
        // step down by chance.
        slot->timer = Constant(fgd::kFloor);
        slot->level = 2;
    }
    return base;
}
TITLE_FUNCTION_SYNTHETIC(CreateAnimatedPresentationController);

void DestructAnimatedPresentationController(Guest& g, AnimatedPresentationControllerPtr c) {
    c->base.vtable = kAnimatedPresentationControllerVtable;
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        const AnimatedPoseSlotPtr slot = SlotAt(c, k);
        // Slot 0 is the destroy entry, and flag 1 asks it to free the memory as well, the
        // convention DeleteAnimatedPresentationController follows for this class.
        if (const uint32_t pose = slot->pose) CallVirtual(g, pose, 0, 1u);
        if (const uint32_t player = slot->player) CallVirtual(g, player, 0, 1u);
        slot->pose = 0u;
        slot->player = 0u;
    }
    DestructPresentationController(g, PresentationControllerPtr(c.address()));
}
TITLE_FUNCTION_SYNTHETIC(DestructAnimatedPresentationController);

// With bit 0 of the flags clear, the object is torn down but its memory stays with the caller. The
// returned pointer is only an address once the memory has been freed.
PresentationControllerPtr DeleteAnimatedPresentationController(Guest& g, PresentationControllerPtr c,
                                                               uint32_t flags) {
    DestructAnimatedPresentationController(g, AnimatedPresentationControllerPtr(c.address()));
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION(0x820d3dd8, DeleteAnimatedPresentationController);

void RestartAnimatedPoseSlot(Guest& g, AnimatedPoseSlotPtr slot) {
    int32_t clip = DrawChoice(ChoiceRow(slot->level));
    // A row without a choice would draw for ever: the figure keeps its clip for another span.
    Assert(g, clip != -1);
    // The extra random number is drawn only when the level is 0 and the held event is running, so
    // the count of draws per restart varies, and changing this condition shifts the random numbers
    // that follow.
    if (clip != -1 && slot->level == 0 && LoadF32(feed_data::kHeldEventTimer) > Constant(fgd::kFloor)) {
        if (RandomUnitFloat(g) < Constant(fgd::kSpecialClipChance)) clip = fgd::kSpecialClip;
    }
    const float range = Constant(fgd::kTimerRange);
    if (clip != -1 && slot->player != 0u) {
        const float r1 = RandomUnitFloat(g);
        CallGuest(g, GuestAddressOf<&SetAnimationClip>(), uint32_t(slot->player), ClipAt(g, clip));
        // A random start offset keeps figures that drew the same clip from moving in step. It is
        // applied after the clip is set, so that it advances the new clip.
        const float offset = r1 * range;
        AdvancePlayer(g, slot->player, Constant(fgd::kClipTimeScale) * offset);
    }
    const float r2 = RandomUnitFloat(g);
    // The new span runs from kTimerMinimum up to kTimerMinimum plus kTimerRange; r2 = 0.5 adds
    // half the range. It is set even when no clip was chosen, otherwise the figure would be
    // restarted on each frame.
    slot->timer = std::fma(r2, range, Constant(fgd::kTimerMinimum));
}
TITLE_FUNCTION_SYNTHETIC(RestartAnimatedPoseSlot);

void UpdateAnimatedPresentationController(Guest& g, AnimatedPresentationControllerPtr c, float, float dt) {
    const int32_t w = GetTitleAppWord180(g);
    // Runs only when the mood word changes, and only lifts figures. On a change from 0 to 2, a
    // figure at level 1 jumps to 2 and restarts at once; on a change from 2 to 0 no figure moves
    // here, and they come down one level at a time as their clips run out. A figure that has
    // dropped below the word is not lifted again until the word changes.
    if (w != c->seenLevel) {
        c->seenLevel = w;
        for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
            const AnimatedPoseSlotPtr slot = SlotAt(c, k);
            if (!Animated(slot) || slot->level >= w) continue;
            slot->level = w;
            RestartAnimatedPoseSlot(g, slot);
        }
    }

    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        const AnimatedPoseSlotPtr slot = SlotAt(c, k);
        if (!Animated(slot)) continue;
        const float timer = slot->timer - dt;
        slot->timer = timer;
        // Written as a negated comparison so that a timer exactly at the floor, or one that is not
        // a number, also restarts; a plain less-than test would leave the latter stuck.
        if (!(timer > Constant(fgd::kFloor))) {
            const float r = RandomUnitFloat(g);
            // The level drops before the restart so that the next clip already comes from the
            // lower row. Level 0 is the bottom.
            if (r < Constant(fgd::kLevelDropChance) && slot->level > 0) slot->level = slot->level - 1;
            RestartAnimatedPoseSlot(g, slot);
        }
        // The order matters: time moves on, the player evaluates the clip at that time, then the
        // skeleton update prepares the matrices that PublishFigures copies. A figure restarted
        // just above also gets this frame's step on top of its random offset.
        AdvancePlayer(g, slot->player, dt * Constant(fgd::kClipTimeScale));
        CallVirtual(g, slot->player, kEvaluateAnimationSlot, Constant(fgd::kEvaluateWeight));
        UpdateSkeletonPose(g, SkeletonPosePtr(slot->pose), 0);
    }

    // Published once after the loop, so the render slot receives all figures from the same frame.
    PublishFigures(g, c);
}
TITLE_FUNCTION(0x820d3e28, UpdateAnimatedPresentationController);

void LoadPresentationClipTable(Guest& g) {
    // Cleared first so that the early return for a quit leaves a clear "not loaded" state. The old
    // pointer is overwritten without being freed, so a table still loaded has to go through
    // FreePresentationClipTable beforehand.
    Store32(fgd::kPresentationClipTable, 0);
    if (CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0) return;
    const uint32_t figure =
        CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), fgd::kFigureModelName);
    // Without the figure model the poses are built on no skeleton and stay empty.
    Assert(g, figure != 0);
    Store32(fgd::kFigureSkeleton,
            figure ? CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField296>(), figure) : 0u);

    GuestPtr<PointerArray> table(AllocTracked(g, sizeof(PointerArray)));
    if (table) table = InitPointerArray(g, table, fgd::kClipCount);
    Store32(fgd::kPresentationClipTable, table.address());
    for (int32_t i = 0; i < fgd::kClipCount; ++i) {
        const uint32_t name = Load32(fgd::kClipNames + 4u * uint32_t(i));
        const uint32_t model = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), name);
        Assert(g, model != 0);
        const uint32_t clip = model ? CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField312>(), model) : 0u;
        // The entry index has to equal the clip number, because the choice table refers to clips
        // by position. A missing model therefore stores 0 in its place and does not close the gap.
        if (table) SetPointerArrayAt(g, table, i, clip);
    }
}
TITLE_FUNCTION_SYNTHETIC(LoadPresentationClipTable);

void FreePresentationClipTable(Guest& g) {
    // The array's contents go before the record that describes them. Zeroing the global afterwards
    // makes a second call do nothing and makes ClipAt return 0; the skeleton global is left as it
    // was.
    if (const GuestPtr<PointerArray> table{Load32(fgd::kPresentationClipTable)}) {
        FreePointerArray(g, table);
        FreeTracked(g, table.address());
    }
    Store32(fgd::kPresentationClipTable, 0);
}
TITLE_FUNCTION_SYNTHETIC(FreePresentationClipTable);

namespace {

// Fills the four "as ..." entries of the vtable: asked whether it is one of those classes, the
// figure group answers 0.
uint32_t FigureGroupIsNotThatClass(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(FigureGroupIsNotThatClass);

using data_origin::C;

// Each text has 0x20 bytes, so clip 3 starts at 0x60 and a name may have at most 31 characters
// before its terminator; a longer one would run into the next.
constexpr uint32_t ClipName(int32_t i) { return fgd::kClipNameTexts + 0x20u * uint32_t(i); }
// Must use the same layout as ChoiceRow. The last cell, row 2 column 4, is word 14 at byte 56; the
// next word, at byte 60, is already the first clip name pointer, so a further row does not fit
// here.
constexpr uint32_t ChoiceCell(int32_t row, int32_t column) {
    return fgd::kClipChoiceTable + 4u * uint32_t(fgd::kClipChoiceColumns * row + column);
}
// Read back as a signed word this is -1, the value DrawChoice rejects.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The calm row plays the idle clips, the excited row the cheers; clip 7 is
// kept for the held event.
const TitleDatum kFigureGroupData[] = {
    DatumU32("figure group vtable: destroy", kAnimatedPresentationControllerVtable,
             GuestAddressOf<&DeleteAnimatedPresentationController>(), C),
    DatumU32("figure group vtable: update", kAnimatedPresentationControllerVtable + 4,
             GuestAddressOf<&UpdateAnimatedPresentationController>(), C),
    DatumU32("figure group vtable: as side figure", kAnimatedPresentationControllerVtable + 8,
             GuestAddressOf<&FigureGroupIsNotThatClass>(), C),
    DatumU32("figure group vtable: as presentation state", kAnimatedPresentationControllerVtable + 12,
             GuestAddressOf<&FigureGroupIsNotThatClass>(), C),
    DatumU32("figure group vtable: as status", kAnimatedPresentationControllerVtable + 16,
             GuestAddressOf<&FigureGroupIsNotThatClass>(), C),
    DatumU32("figure group vtable: as side model", kAnimatedPresentationControllerVtable + 20,
             GuestAddressOf<&FigureGroupIsNotThatClass>(), C),

    DatumText("figure group: figure model", fgd::kFigureModelName, "models/crowd_figure.x", C),
    DatumText("figure group: clip 0", ClipName(0), "anims/crowd_idle_a.x", C),
    DatumText("figure group: clip 1", ClipName(1), "anims/crowd_idle_b.x", C),
    DatumText("figure group: clip 2", ClipName(2), "anims/crowd_idle_c.x", C),
    DatumText("figure group: clip 3", ClipName(3), "anims/crowd_clap_a.x", C),
    DatumText("figure group: clip 4", ClipName(4), "anims/crowd_clap_b.x", C),
    DatumText("figure group: clip 5", ClipName(5), "anims/crowd_cheer_a.x", C),
    DatumText("figure group: clip 6", ClipName(6), "anims/crowd_cheer_b.x", C),
    DatumText("figure group: clip 7", ClipName(7), "anims/crowd_stand.x", C),
    DatumText("figure group: clip 8", ClipName(8), "anims/crowd_jump.x", C),
    DatumText("figure group: clip 9", ClipName(9), "anims/crowd_wave.x", C),
    DatumText("figure group: clip 10", ClipName(10), "anims/crowd_shout.x", C),
    DatumU32("figure group: clip name 0", fgd::kClipNames + 0, ClipName(0), C),
    DatumU32("figure group: clip name 1", fgd::kClipNames + 4, ClipName(1), C),
    DatumU32("figure group: clip name 2", fgd::kClipNames + 8, ClipName(2), C),
    DatumU32("figure group: clip name 3", fgd::kClipNames + 12, ClipName(3), C),
    DatumU32("figure group: clip name 4", fgd::kClipNames + 16, ClipName(4), C),
    DatumU32("figure group: clip name 5", fgd::kClipNames + 20, ClipName(5), C),
    DatumU32("figure group: clip name 6", fgd::kClipNames + 24, ClipName(6), C),
    DatumU32("figure group: clip name 7", fgd::kClipNames + 28, ClipName(7), C),
    DatumU32("figure group: clip name 8", fgd::kClipNames + 32, ClipName(8), C),
    DatumU32("figure group: clip name 9", fgd::kClipNames + 36, ClipName(9), C),
    DatumU32("figure group: clip name 10", fgd::kClipNames + 40, ClipName(10), C),

    DatumU32("figure group: level 0 choice 0", ChoiceCell(0, 0), 0, C),
    DatumU32("figure group: level 0 choice 1", ChoiceCell(0, 1), 1, C),
    DatumU32("figure group: level 0 choice 2", ChoiceCell(0, 2), 2, C),
    DatumU32("figure group: level 0 choice 3", ChoiceCell(0, 3), kNone, C),
    DatumU32("figure group: level 0 choice 4", ChoiceCell(0, 4), kNone, C),
    DatumU32("figure group: level 1 choice 0", ChoiceCell(1, 0), 1, C),
    DatumU32("figure group: level 1 choice 1", ChoiceCell(1, 1), 3, C),
    DatumU32("figure group: level 1 choice 2", ChoiceCell(1, 2), 4, C),
    DatumU32("figure group: level 1 choice 3", ChoiceCell(1, 3), 9, C),
    DatumU32("figure group: level 1 choice 4", ChoiceCell(1, 4), kNone, C),
    DatumU32("figure group: level 2 choice 0", ChoiceCell(2, 0), 5, C),
    DatumU32("figure group: level 2 choice 1", ChoiceCell(2, 1), 6, C),
    DatumU32("figure group: level 2 choice 2", ChoiceCell(2, 2), 8, C),
    DatumU32("figure group: level 2 choice 3", ChoiceCell(2, 3), 10, C),
    DatumU32("figure group: level 2 choice 4", ChoiceCell(2, 4), 9, C),
};
// Adding a clip takes a name text, a name pointer and a larger kClipCount together, since the
// loader walks kClipCount pointers. Choice cells may only hold numbers below that count, or kNone.
TITLE_DATA_TABLE(kFigureGroupData);

}  // namespace

}  // namespace title
