/*
 * Builds the figure and clip figure controllers, tears down several controller classes, and fills
 * the class tables that virtual calls go through. A constructor runs the base constructor, puts in
 * its own class table, clears its fields, then makes a pose and a player and binds a starting
 * clip. That clip is bound only if its clip table global is already filled at that moment. The
 * destroy operations release what the controller holds, run a destructor and free the memory on
 * request. The data table at the end ties these functions to the table addresses the constructors
 * store.
 */
#include "generated/default/presentation/controller_classes.h"

#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/app/pointer_array.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace controller_data;

namespace {

// Both constructors ask this after zeroing their pose and player words and before allocating, so a
// controller built during a quit holds neither, and its destroy operation skips both.
bool QuitPending(Guest& g) { return CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0; }

// A pose on `skeleton` and a player on it (no weight table, no loop); either
// is 0 when its allocation failed.
void MakePoseAndPlayer(Guest& g, uint32_t skeleton, be<uint32_t>& pose_out, be<uint32_t>& player_out) {
    // The pose comes first because the player's constructor takes its address. When the pose
    // fails, the player is still built, with 0 as its pose.
    uint32_t pose = AllocTracked(g, sizeof(SkeletonPose));
    if (pose) pose = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructSkeletonPose>(), pose, skeleton);
    pose_out = pose;
    uint32_t player = AllocTracked(g, sizeof(AnimationPlayer));
    if (player)
        player = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructAnimationPlayer>(), player, pose, 0u, 0u);
    player_out = player;
}

// Entry `index` of the clip table held at `table_word`, 0 when the table is missing.
uint32_t ClipOf(Guest& g, uint32_t table, int32_t index) {
    if (table == 0) return 0;
    return GetPointerArrayAt(g, GuestPtr<PointerArray>(table), index);
}

// A null player is skipped, so a failed allocation leaves a controller without a bound clip and
// its construction still completes.
void BindClip(Guest& g, uint32_t player, uint32_t clip) {
    if (player) CallGuest(g, GuestAddressOf<&SetAnimationClip>(), player, clip);
}

// Calls virtual slot 0 with flags 1, the convention of the controllers' own destroy operations.
// Object 0 is skipped, which covers a failed allocation and a construction cut short by a quit.
void DestroyHeld(Guest& g, uint32_t object) {
    if (object) CallVirtual(g, object, 0, 1u);
}

}  // namespace

// Works on memory the caller has allocated and gives the same address back. `owner` is read as a
// PlayerSlot whose state word becomes the record; with owner 0 the record is 0, the set below
// becomes -1 and no clip is bound.
GuestPtr<FigureController> ConstructFigureController(Guest& g, GuestPtr<FigureController> c, uint32_t owner) {
    ConstructPresentationController(g, c.At(&FigureController::base));
    c->base.vtable = kFigureControllerVtable;
    for (uint32_t i = 0; i < 4; ++i) {
        c->anchor[i] = 0.0f;
        c->savedA[i] = 0.0f;
        c->savedB[i] = 0.0f;
    }
    c->streakSlot = 0u;
    const uint32_t record = owner ? uint32_t(GuestPtr<PlayerSlot>(owner)->state) : 0u;
    c->record = record;
    // Both timers start at -1.0, loaded from the data table at the end of this file, so that data
    // must be in place before a figure is built.
    c->streakTimer = LoadF32(kUnsetTimer);
    c->actionTime = LoadF32(kUnsetTimer);
    c->streakRatio = 0.0f;
    c->fadeFrames = 0;
    // No clip bound by an update yet: the first clip the record asks for binds.
    c->currentClip = -1;
    // Cleared before the quit test because the destroy operation reads both words: a controller
    // returned early must show 0 here, not leftover memory.
    c->player = 0u;
    c->pose = 0u;
    if (QuitPending(g)) return c;
    MakePoseAndPlayer(g, Load32(animation_sets::kFigureSkeleton), c->pose, c->player);
    // The clip set is a record field: one outside the five sets binds nothing.
    const int32_t set = record ? int32_t(GuestPtr<PlayerSlotState>(record)->word48) : -1;
    // The sign is tested before the unsigned compare, so the -1 of a missing record stops here.
    // Set 3, for example, reads the table pointer at kFigureClipSets + 12 and binds entry 145 of
    // that table.
    if (set >= 0 && uint32_t(set) < animation_sets::kFigureClipSetCount) {
        const uint32_t table = Load32(animation_sets::kFigureClipSets + 4 * uint32_t(set));
        if (table) BindClip(g, c->player, ClipOf(g, table, kFigureStartClip));
    }
    c->sharedRecordIndex = 0;
    c->clipRate = 1.0f;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructFigureController);

// Takes no owner: the skeleton and the clip table come from fixed globals, and entry 0 is the clip
// bound at the start.
GuestPtr<ClipFigureController> ConstructClipFigureController(Guest& g, GuestPtr<ClipFigureController> c) {
    ConstructPresentationController(g, c.At(&ClipFigureController::base));
    c->base.vtable = kClipFigureControllerVtable;
    c->player = 0u;
    c->pose = 0u;
    if (QuitPending(g)) return c;
    c->active = 0;
    MakePoseAndPlayer(g, Load32(animation_sets::kClipFigureSkeleton), c->pose, c->player);
    const uint32_t table = Load32(animation_sets::kClipFigureClips);
    if (table) BindClip(g, c->player, ClipOf(g, table, 0));
    c->reserved = 0;
    c->clipZeroBound = 1;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructClipFigureController);

namespace {

// Destroy operations: the class's own releases, the base destructor, the free.
template <class T>
GuestPtr<T> FinishDestroy(Guest& g, GuestPtr<T> c, uint32_t flags) {
    // The base destructor still works on the object, so it has to run before the free. Flags 1
    // destroys and frees, flags 0 destroys in place. The address is returned in both cases; after
    // a free it must not be read through.
    DestructPresentationController(g, PresentationControllerPtr(c.address()));
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}

// The classes without releases of their own.
PresentationControllerPtr DeletePlainController(Guest& g, PresentationControllerPtr c, uint32_t flags) {
    // T is the base type here whatever the real class is, which works because FinishDestroy uses
    // nothing but the address.
    return FinishDestroy(g, c, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeletePlainController);

// The pose and player words are not cleared after their release, so this may run only once for a
// controller.
GuestPtr<FigureController> DeleteFigureController(Guest& g, GuestPtr<FigureController> c, uint32_t flags) {
    DestroyHeld(g, c->pose);
    DestroyHeld(g, c->player);
    return FinishDestroy(g, c, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteFigureController);

// Does not go through FinishDestroy: the base part is left to the class's own destructor, and just
// the free on flag bit 0 is done here.
GuestPtr<SideFigureController> DeleteSideFigureController(Guest& g, GuestPtr<SideFigureController> c,
                                                          uint32_t flags) {
    DestructSideFigureController(g, c);
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION_SYNTHETIC(DeleteSideFigureController);

GuestPtr<ClipFigureController> DeleteClipFigureController(Guest& g, GuestPtr<ClipFigureController> c,
                                                          uint32_t flags) {
    // Releases the player while the pose whose address it was given still exists.
    DestroyHeld(g, c->player);
    DestroyHeld(g, c->pose);
    return FinishDestroy(g, c, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteClipFigureController);

// Serves as a checked cast through slots 2 to 5: a caller holding a base pointer calls slot 4,
// say, and gets the address back from a status controller but 0 from the other classes in the
// table below.
uint32_t ControllerItself(Guest&, uint32_t controller) { return controller; }
TITLE_FUNCTION_SYNTHETIC(ControllerItself);
uint32_t ControllerNotThatClass(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(ControllerNotThatClass);

// Slots are 4-byte words. The side figure table is Vtable(6), at 0x840DA0C0, so its slot 2 is
// written at 0x840DA0C8. Six slots take 24 of the 32 bytes between neighbouring tables.
constexpr TitleDatum Slot(std::string_view role, uint32_t vtable, uint32_t slot, uint32_t fn) {
    return DatumU32(role, vtable + 4 * slot, fn, data_origin::C);
}

// `own` is the typed accessor slot (2 to 5) that gives the class itself, 0 for none.
#define KEL_CONTROLLER_TABLE(Name, vtable, destroy, update, own)                                            \
    Slot(Name " vtable: destroy", vtable, 0, GuestAddressOf<&destroy>()),                                   \
        Slot(Name " vtable: update", vtable, 1, GuestAddressOf<&update>()),                                 \
        Slot(Name " vtable: as side figure", vtable, 2,                                                     \
             (own) == 2 ? GuestAddressOf<&ControllerItself>() : GuestAddressOf<&ControllerNotThatClass>()), \
        Slot(Name " vtable: as presentation state", vtable, 3,                                              \
             (own) == 3 ? GuestAddressOf<&ControllerItself>() : GuestAddressOf<&ControllerNotThatClass>()), \
        Slot(Name " vtable: as status", vtable, 4,                                                          \
             (own) == 4 ? GuestAddressOf<&ControllerItself>() : GuestAddressOf<&ControllerNotThatClass>()), \
        Slot(Name " vtable: as side model", vtable, 5,                                                      \
             (own) == 5 ? GuestAddressOf<&ControllerItself>() : GuestAddressOf<&ControllerNotThatClass>())

// A class whose `own` is 0 answers 0 in all four accessor slots; the side figure passes 2, so slot
// 2 gives the object and slots 3 to 5 give 0. The order of the arguments matters, since destroy
// goes to slot 0 and update to slot 1.
const TitleDatum kControllerClassData[] = {
    KEL_CONTROLLER_TABLE("figure controller", kFigureControllerVtable, DeleteFigureController,
                         UpdateFigureController, 0),
    KEL_CONTROLLER_TABLE("ball controller", kBallControllerVtable, DeletePlainController,
                         UpdateBallController, 0),
    KEL_CONTROLLER_TABLE("overlay controller", kOverlayControllerVtable, DeleteOverlayController,
                         UpdateOverlayController, 0),
    KEL_CONTROLLER_TABLE("play-state controller", kPlayStateControllerVtable, DeletePlainController,
                         UpdatePlayStateDisplay, 0),
    KEL_CONTROLLER_TABLE("score controller", kScoreControllerVtable, DeletePlainController,
                         TouchControllerSlot, 0),
    KEL_CONTROLLER_TABLE("side figure controller", kSideFigureControllerVtable, DeleteSideFigureController,
                         UpdateSideFigureController, 2),
    KEL_CONTROLLER_TABLE("presentation state", kPresentationStateVtable, DeletePlainController,
                         UpdatePresentationState, 3),
    KEL_CONTROLLER_TABLE("status controller", kStatusControllerVtable, DeletePlainController,
                         UpdateStatusController, 4),
    KEL_CONTROLLER_TABLE("clip figure controller", kClipFigureControllerVtable, DeleteClipFigureController,
                         UpdateClipFigureController, 0),
    KEL_CONTROLLER_TABLE("side model controller", kModelPresentationControllerVtable,
                         DeleteSideModelController, UpdateSideModelController, 5),
    DatumF32("presentation: unset timer", kUnsetTimer, -1.0f, data_origin::C),
    DatumText("presentation: ball trail definition A", kBallTrailDefNameA, "balltrail", data_origin::C),
    DatumText("presentation: ball trail definition B", kBallTrailDefNameB, "ballglow", data_origin::C),
    DatumText("presentation: ball trail definition missing", kTrailDefMissingMessage,
              "Ball trail definitions missing", data_origin::C),
};
TITLE_DATA_TABLE(kControllerClassData);

#undef KEL_CONTROLLER_TABLE

}  // namespace

}  // namespace title
