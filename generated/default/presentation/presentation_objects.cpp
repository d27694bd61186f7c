/*
 * Constructors, destructors and accessors for the owners of presentation elements. A paired
 * constructor describes its differences in a Steps record, and BuildPaired runs the common
 * sequence and calls back into it. Teardown goes through DropController and DropRenderObject,
 * which also clear the owner's fields. Some controllers are published in guest globals while they
 * live, and dropping a controller removes it from them. Calls made with CallGuest go through the
 * callee's guest entry, so whatever serves that entry runs.
 */
#include "generated/default/presentation/presentation_objects.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/presentation/ball_controller.h"
#include "generated/default/presentation/clip_figure_controller.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/overlay_controller.h"
#include "generated/default/presentation/side_model_controller.h"
#include "generated/default/render/objects/blended_model_object.h"
#include "generated/default/render/objects/digit_display_object.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/objects/scene_model_object.h"
#include "generated/default/render/objects/weighted_model_object.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace presentation_objects;
namespace cd = controller_data;

namespace {

// The render objects' typed accessors; every class returns itself from both.
constexpr uint32_t kAsSideFigureRenderObjectSlot = 2;
constexpr uint32_t kAsSceneAssetRenderObjectSlot = 3;

// What a constructor does beside the common steps.
struct Steps {
    // Guest address of the class name; the same string selects the render object and the
    // controller.
    uint32_t name;
    int32_t layer;
    // Runs before the render object joins its layer, and only if the object was made. Null means
    // no set-up.
    void (*setUp)(Guest& g, uint32_t renderObject, const void* args);
    // Runs whenever a controller was made, even if the render object is missing, so it must not
    // count on one.
    void (*afterController)(Guest& g, uint32_t controller, const void* args);
    bool afterBeforeSlot = false;  // the overlay's set-up does not need the slot handle
};

// Steps 1 to 7 of every paired constructor. A factory that gives nothing
// (allocation failure) leaves its field 0, and the steps that need the missing
// half are skipped rather than run through a null pointer.
PresentationObjectPtr BuildPaired(Guest& g, PresentationObjectPtr o, const Steps& steps, const void* args) {
    // The caller's storage may hold anything, so both fields are cleared before a step can fail.
    // The destructor and the accessors take 0 to mean that the part is absent.
    o->renderObject = 0u;
    o->controller = 0u;
    o->vtable = kPairedVtable;
    const uint32_t manager = CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>());
    const uint32_t render_object =
        CallGuest<uint32_t>(g, GuestAddressOf<&CreateRenderObjectByName>(), manager, steps.name);
    o->renderObject = render_object;
    // Set-up comes before the attach, so the layer receives an object whose loading step has
    // already run.
    if (render_object && steps.setUp) steps.setUp(g, render_object, args);
    CallGuest(g, GuestAddressOf<&AttachToLayer>(), manager, render_object, steps.layer);
    // The owner's address is passed along, and its renderObject field is already filled at this
    // point.
    const uint32_t controller = CallGuest<uint32_t>(g, GuestAddressOf<&CreatePresentationControllerByName>(),
                                                    steps.name, o.address());
    o->controller = controller;
    // Without a controller there is nothing to give the slot to and nothing to register. The owner
    // is still returned with its render object, and teardown handles that half alone.
    if (!controller) return o;
    // At most one of the two afterController calls runs. The overlay takes this early one; the
    // others wait until the slot is written, so a controller is published with its handle already
    // in place.
    if (steps.afterBeforeSlot && steps.afterController) steps.afterController(g, controller, args);
    // If there is no render object, the slot keeps the value the controller's creator gave it.
    if (render_object)
        PresentationControllerPtr(controller)->slot = uint32_t(RenderObjectPtr(render_object)->slot);
    if (!steps.afterBeforeSlot && steps.afterController) steps.afterController(g, controller, args);
    return o;
}

// The unused last parameter gives this the signature of Steps::setUp, so it can be stored there
// directly as well as called from other set-up steps.
void FinishSetup(Guest& g, uint32_t render_object, const void*) {
    CallVirtual(g, render_object, kRenderObjectSetUpSlot);
}

// Asks the controller for its typed view through a table slot. DropController later compares the
// globals with the plain controller address, so unregistering relies on the accessor returning
// that same address.
uint32_t Typed(Guest& g, uint32_t controller, uint32_t slot) {
    return CallVirtual<uint32_t>(g, controller, slot);
}

// Clears a registration global that still names the controller being destroyed.
void Unregister(uint32_t global, uint32_t controller) {
    // The comparison protects a successor: if A was registered and then B, dropping A leaves B in
    // the global.
    if (Load32(global) == controller) Store32(global, 0u);
}

// Takes the field by reference so that the owner's own copy is zeroed. The controller's class is
// not known here, so all four registration words are checked, and this happens before the destroy
// so that no global names a dead controller.
void DropController(Guest& g, be<uint32_t>& field) {
    if (const uint32_t controller = field) {
        Unregister(kCurrentPresentationState, controller);
        Unregister(kCurrentStatusController, controller);
        Unregister(kSideFigureControllers, controller);
        Unregister(kSideFigureControllers + 4, controller);
        CallGuest(g, GuestAddressOf<&DestroyPresentationController>(), controller);
    }
    field = 0u;
}

// Detaches first, then destroys: the render thread never draws a half-destroyed object.
void DropRenderObject(Guest& g, uint32_t manager, be<uint32_t>& field) {
    if (const uint32_t render_object = field) {
        CallGuest(g, GuestAddressOf<&DetachFromLayer>(), manager, render_object);
        CallGuest(g, GuestAddressOf<&DestroyRenderObject>(), manager, render_object);
    }
    field = 0u;
}

// Carries the constructor's arguments through the untyped args pointer. It can live on the
// constructor's stack because BuildPaired runs both callbacks before it returns.
struct OverlayArgs {
    int32_t kind, variant;
    float x, y, z, w;
    uint8_t loop;
};

// One record serves both callbacks: the render object's step reads assetSet and sameSet, the
// controller's step reads side.
struct SideModelArgs {
    int32_t side, assetSet;
    uint8_t sameSet;
};

}  // namespace

PresentationObjectPtr ConstructOverlayObject(Guest& g, PresentationObjectPtr o, int32_t kind, int32_t variant,
                                             float x, float y, float z, float w, uint8_t loop) {
    const OverlayArgs args{kind, variant, x, y, z, w, loop};
    // Kind 9, for example, matches none of the four tests and goes to layer 6, while kind 1 goes
    // to layer 3.
    Steps steps{cd::kOverlayControllerName,
                kind == 1 || kind == 10 || kind == 11 || kind == 12 ? kOverlayTopLayer : kOverlayLayer,
                [](Guest& g, uint32_t render_object, const void* a) {
                    // Steps holds plain function pointers, so the lambdas cannot capture and must
                    // cast the pointer back. The type here has to match what is passed to
                    // BuildPaired below.
                    const auto& args = *static_cast<const OverlayArgs*>(a);
                    CallGuest(g, GuestAddressOf<&LoadSceneModelByMode>(), render_object, args.kind,
                              args.variant, 0u);
                },
                [](Guest& g, uint32_t controller, const void* a) {
                    const auto& args = *static_cast<const OverlayArgs*>(a);
                    CallGuest(g, GuestAddressOf<&SetUpOverlayController>(), controller, args.kind,
                              args.variant, args.x, args.y, args.z, args.w, args.loop);
                },
                true};
    return BuildPaired(g, o, steps, &args);
}
TITLE_FUNCTION_SYNTHETIC(ConstructOverlayObject);

// Follows the render half of BuildPaired by hand. The controller field stays 0, and the matching
// destructor does not look at it.
PresentationObjectPtr ConstructRenderOnlyObject(Guest& g, PresentationObjectPtr o) {
    o->renderObject = 0u;
    o->controller = 0u;
    // A table of its own makes the destroy slot lead to DeleteRenderOnlyObject instead of the
    // paired version.
    o->vtable = kRenderOnlyVtable;
    const uint32_t manager = CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>());
    const uint32_t render_object = CallGuest<uint32_t>(g, GuestAddressOf<&CreateRenderObjectByName>(),
                                                       manager, objects_data::kClassNames[3]);
    o->renderObject = render_object;
    if (render_object) FinishSetup(g, render_object, nullptr);
    CallGuest(g, GuestAddressOf<&AttachToLayer>(), manager, render_object, kRenderOnlyLayer);
    return o;
}
TITLE_FUNCTION_SYNTHETIC(ConstructRenderOnlyObject);

PresentationObjectPtr ConstructSideFigureObject(Guest& g, PresentationObjectPtr o, int32_t side) {
    Steps steps{cd::kSideFigureControllerName, kSideFigureLayer,
                [](Guest& g, uint32_t render_object, const void* a) {
                    const int32_t side = *static_cast<const int32_t*>(a);
                    const uint32_t figure =
                        CallVirtual<uint32_t>(g, render_object, kAsSideFigureRenderObjectSlot);
                    // The model is loaded into the typed view first; the set-up slot is called
                    // afterwards, when the side's model has been requested.
                    CallGuest(g, GuestAddressOf<&LoadSceneModel>(), figure, side, 0u);
                    FinishSetup(g, render_object, nullptr);
                },
                [](Guest& g, uint32_t controller, const void* a) {
                    // Publishes the controller under its side for RegisteredSideFigure. A later
                    // figure for the same side replaces the entry.
                    RegisterSideFigure(g, *static_cast<const int32_t*>(a),
                                       Typed(g, controller, kControllerAsSideFigureSlot));
                }};
    // The address of the by-value parameter is enough here, since it stays valid until BuildPaired
    // returns.
    return BuildPaired(g, o, steps, &side);
}
TITLE_FUNCTION_SYNTHETIC(ConstructSideFigureObject);

PresentationObjectPtr ConstructPresentationStateObject(Guest& g, PresentationObjectPtr o) {
    Steps steps{cd::kPresentationStateName, kPresentationStateLayer, &FinishSetup,
                [](Guest& g, uint32_t controller, const void*) {
                    // From here on CurrentPresentationState returns this controller, until another
                    // is registered or this one is dropped.
                    RegisterPresentationState(g, Typed(g, controller, kControllerAsPresentationStateSlot));
                }};
    return BuildPaired(g, o, steps, nullptr);
}
TITLE_FUNCTION_SYNTHETIC(ConstructPresentationStateObject);

PresentationObjectPtr ConstructFigureGroupObject(Guest& g, PresentationObjectPtr o) {
    // With both callbacks null, only the shared steps run: creation, the layer and the slot
    // handover. The args pointer can be null because nothing reads it.
    return BuildPaired(g, o, Steps{cd::kFigureGroupControllerName, kFigureGroupLayer, nullptr, nullptr},
                       nullptr);
}
TITLE_FUNCTION_SYNTHETIC(ConstructFigureGroupObject);

PresentationObjectPtr ConstructScoreObject(Guest& g, PresentationObjectPtr o) {
    return BuildPaired(g, o, Steps{cd::kScoreControllerName, kScoreLayer, nullptr, nullptr}, nullptr);
}
TITLE_FUNCTION_SYNTHETIC(ConstructScoreObject);

PresentationObjectPtr ConstructSlotListObject(Guest& g, PresentationObjectPtr o) {
    return BuildPaired(g, o, Steps{cd::kSlotListControllerName, kSlotListLayer, nullptr, nullptr}, nullptr);
}
TITLE_FUNCTION_SYNTHETIC(ConstructSlotListObject);

PresentationObjectPtr ConstructStatusObject(Guest& g, PresentationObjectPtr o) {
    Steps steps{cd::kStatusControllerName, kStatusLayer, nullptr,
                [](Guest& g, uint32_t controller, const void*) {
                    // Registration happens after the slot handover, so code that finds the
                    // controller through the global sees its final slot.
                    RegisterStatusController(g, Typed(g, controller, kControllerAsStatusSlot));
                }};
    return BuildPaired(g, o, steps, nullptr);
}
TITLE_FUNCTION(0x820c80f8, ConstructStatusObject);

PresentationObjectPtr ConstructClipFigureObject(Guest& g, PresentationObjectPtr o) {
    Steps steps{cd::kClipFigureControllerName, kClipFigureLayer,
                [](Guest& g, uint32_t render_object, const void*) {
                    // Only assets are loaded here. The controller's active flag is left alone and
                    // is written through SetClipFigureActive.
                    CallGuest(g, GuestAddressOf<&LoadSceneAssets>(), render_object, 0u, 0u);
                },
                nullptr};
    return BuildPaired(g, o, steps, nullptr);
}
TITLE_FUNCTION_SYNTHETIC(ConstructClipFigureObject);

PresentationObjectPtr ConstructSideModelObject(Guest& g, PresentationObjectPtr o, int32_t side,
                                               int32_t asset_set, uint8_t same_set) {
    const SideModelArgs args{side, asset_set, same_set};
    Steps steps{
        cd::kSideModelControllerName, kSideModelLayer,
        [](Guest& g, uint32_t render_object, const void* a) {
            const auto& args = *static_cast<const SideModelArgs*>(a);
            // The asset loader is given the typed view returned by the accessor, not the plain
            // render object address.
            const uint32_t assets = CallVirtual<uint32_t>(g, render_object, kAsSceneAssetRenderObjectSlot);
            CallGuest(g, GuestAddressOf<&LoadSceneAssetSet>(), assets, args.assetSet, args.sameSet, 0u);
        },
        [](Guest& g, uint32_t controller, const void* a) {
            const auto& args = *static_cast<const SideModelArgs*>(a);
            // The side's model is loaded after the slot handover, because afterBeforeSlot keeps
            // its default of false.
            CallGuest(g, GuestAddressOf<&LoadSideModel>(), Typed(g, controller, kControllerAsSideModelSlot),
                      args.side);
        }};
    return BuildPaired(g, o, steps, &args);
}
TITLE_FUNCTION_SYNTHETIC(ConstructSideModelObject);

void DestructPairedObject(Guest& g, PresentationObjectPtr o) {
    // The class's own table is put back before teardown, so a virtual call made meanwhile resolves
    // to this class.
    o->vtable = kPairedVtable;
    // The controller goes first because it holds the render object's slot; in the other order it
    // would briefly hold a stale handle.
    DropController(g, o->controller);
    DropRenderObject(g, CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>()), o->renderObject);
    // A destroy call through the table after this point reaches DeletePresentationObject, which
    // tears down no parts.
    o->vtable = kBaseVtable;
}
TITLE_FUNCTION_SYNTHETIC(DestructPairedObject);

void DestructRenderOnlyObject(Guest& g, PresentationObjectPtr o) {
    o->vtable = kRenderOnlyVtable;
    DropRenderObject(g, CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>()), o->renderObject);
    o->vtable = kBaseVtable;
}
TITLE_FUNCTION_SYNTHETIC(DestructRenderOnlyObject);

// Covers the same parts as DestructMatchSession, but goes through the guest entries and also
// clears the registration globals by way of DropController. It writes kBaseVtable itself instead
// of taking a table from the caller.
void DestructBallObject(Guest& g, GuestPtr<MatchSession> o) {
    o->vtable = scenes_data::kMatchSessionVtable;
    DropController(g, o->controller);
    // One manager lookup serves both render objects.
    const uint32_t manager = CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>());
    DropRenderObject(g, manager, o->render_object);
    DropRenderObject(g, manager, o->render_object2);
    FreeTracked(g, o->ball);
    o->ball = 0u;
    FreeTracked(g, o->ball_state);
    o->ball_state = 0u;
    o->vtable = kBaseVtable;
}
TITLE_FUNCTION_SYNTHETIC(DestructBallObject);

namespace {
// Shared shape of the destroy operations, with the destructor body fixed at compile time. The body
// has to run before the free, as it still reads and writes the object's fields.
template <void (*Body)(Guest&, PresentationObjectPtr)>
PresentationObjectPtr DeleteWith(Guest& g, PresentationObjectPtr o, uint32_t flags) {
    Body(g, o);
    // Only bit 0 counts: flags of 1 or 3 free the storage, 0 or 2 leave it to the caller. The
    // returned address is no longer usable after a free.
    if (flags & 1) FreeTracked(g, o.address());
    return o;
}
}  // namespace

// The base class owns no parts, so the two other fields are not touched. A derived object has to
// run its own body first, or its render object and controller would be left behind.
PresentationObjectPtr DeletePresentationObject(Guest& g, PresentationObjectPtr o, uint32_t flags) {
    o->vtable = kBaseVtable;
    if (flags & 1) FreeTracked(g, o.address());
    return o;
}
TITLE_FUNCTION_SYNTHETIC(DeletePresentationObject);

PresentationObjectPtr DeletePairedObject(Guest& g, PresentationObjectPtr o, uint32_t flags) {
    return DeleteWith<&DestructPairedObject>(g, o, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeletePairedObject);

PresentationObjectPtr DeleteRenderOnlyObject(Guest& g, PresentationObjectPtr o, uint32_t flags) {
    return DeleteWith<&DestructRenderOnlyObject>(g, o, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteRenderOnlyObject);

uint8_t IsOverlayFinished(Guest& g, PresentationObjectPtr o) {
    const uint32_t controller = o->controller;
    // ReleaseFinishedOverlays depends on this 1: an overlay whose controller could not be made is
    // destroyed at the next sweep instead of holding its slot for good.
    if (!controller) return 1;
    return IsOverlayControllerFinished(g, OverlayControllerPtr(controller));
}
TITLE_FUNCTION_SYNTHETIC(IsOverlayFinished);

void SetOverlayVisible(Guest& g, PresentationObjectPtr o, uint8_t visible) {
    if (const uint32_t controller = o->controller)
        CallGuest(g, GuestAddressOf<&SetOverlayControllerVisible>(), controller, visible);
}
TITLE_FUNCTION_SYNTHETIC(SetOverlayVisible);

void SetClipFigureActive(Guest&, PresentationObjectPtr o, uint8_t active) {
    // Gameplay may pass the application's object before the match built it.
    if (!o) return;
    // Writes the flag straight into the controller record, with no call into the controller.
    if (const uint32_t controller = o->controller) ClipFigureControllerPtr(controller)->active = active;
}
TITLE_FUNCTION(0x820c8220, SetClipFigureActive);

uint32_t GetPreviousBallTrailEntry(Guest&, PresentationObjectPtr o) {
    // The owner itself must not be null here, since its field is read before any test.
    const uint32_t controller = o->controller;
    return controller ? PreviousBallRingEntry(BallControllerPtr(controller)) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(GetPreviousBallTrailEntry);

void RegisterPresentationState(Guest& g, uint32_t controller) {
    Assert(g, controller != 0);
    // Replaces whatever was registered before without destroying it, because the global does not
    // own the controller.
    Store32(kCurrentPresentationState, controller);
}
TITLE_FUNCTION_SYNTHETIC(RegisterPresentationState);

void RegisterStatusController(Guest& g, uint32_t controller) {
    Assert(g, controller != 0);
    Store32(kCurrentStatusController, controller);
}
TITLE_FUNCTION_SYNTHETIC(RegisterStatusController);

void RegisterSideFigure(Guest& g, int32_t side, uint32_t controller) {
    const bool inside = side == 0 || side == 1;
    Assert(g, inside);
    // The range is tested again so that the store does not depend on Assert stopping the call.
    // Side 1 writes at 0x822c5464; side 2 would write at 0x822c5468, past the two words.
    if (inside) Store32(kSideFigureControllers + 4 * uint32_t(side), controller);
}
TITLE_FUNCTION_SYNTHETIC(RegisterSideFigure);

// Reads 0 once the registered controller has been dropped, so callers must be ready for that.
uint32_t CurrentPresentationState() { return Load32(kCurrentPresentationState); }
uint32_t CurrentStatusController() { return Load32(kCurrentStatusController); }
uint32_t RegisteredSideFigure(int32_t side) {
    // An outside side gives 0, the same answer as a side whose figure was dropped, so callers
    // cannot tell the two apart.
    return side == 0 || side == 1 ? Load32(kSideFigureControllers + 4 * uint32_t(side)) : 0u;
}

void RegisterMatchSessionRecord(Guest& g, GuestPtr<MatchSession> session,
                                GuestPtr<MatchSnapshotStore> store) {
    // Passes the address held in ball_state at the time of the call, so the session needs its
    // state record before this runs.
    CallGuest(g, GuestAddressOf<&RegisterSessionRecord>(), uint32_t(session->ball_state), store.address());
}
TITLE_FUNCTION(0x820c7be8, RegisterMatchSessionRecord);

namespace {
// These words make destruction by table work. ReleaseFinishedOverlays, for example, calls slot 0
// with flags 1, which for an overlay leads to DeletePairedObject and so to teardown followed by
// the free.
const TitleDatum kPresentationObjectTables[] = {
    DatumU32("presentation object vtable: destroy", kBaseVtable, GuestAddressOf<&DeletePresentationObject>(),
             data_origin::C),
    DatumU32("paired presentation object vtable: destroy", kPairedVtable,
             GuestAddressOf<&DeletePairedObject>(), data_origin::C),
    DatumU32("render-only presentation object vtable: destroy", kRenderOnlyVtable,
             GuestAddressOf<&DeleteRenderOnlyObject>(), data_origin::C),
};
TITLE_DATA_TABLE(kPresentationObjectTables);
}  // namespace

}  // namespace title
