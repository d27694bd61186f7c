/*
 * Builds the match session and takes down player slots and match sessions. ConstructMatchSession
 * allocates the state and the ball, creates two render objects on their layers, then makes a
 * controller and gives it the slots of both. DestructPlayerSlot releases a slot's controller,
 * render objects, player and state in that order. The two deleting destructors wrap the
 * destructors and are installed in the guest vtables by the data table at the end.
 */
#include "generated/default/scenes/presentation_objects.h"

#include "generated/default/app/player_slot_construct.h"
#include "generated/default/core/alloc.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_parts.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

// The ball draws as a placed model with a flat quad under it (chosen).
constexpr uint32_t kMatchPresentationName = objects_data::kClassNames[0];
constexpr uint32_t kMatchSecondPresentationName = objects_data::kClassNames[5];

uint32_t Allocate(Guest& g, uint32_t size) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&AllocTracked>(), size);
}

// Gives 0 when no object was created, and then nothing is attached to the layer; callers store the
// 0 as an empty field.
uint32_t CreateAttached(Guest& g, RenderManagerPtr manager, uint32_t name, int32_t layer) {
    const uint32_t object = CreateRenderObjectByName(g, manager, GuestPtr<char>(name));
    if (object) AttachToLayer(g, manager, RenderObjectPtr(object), layer);
    return object;
}

// A missing render object yields slot 0, so the controller can be filled in without a test at each
// call.
uint32_t SlotOf(uint32_t render_object) {
    return render_object ? uint32_t(RenderObjectPtr(render_object)->slot) : 0;
}

// A render object the slot never got is left alone.
void DropRenderObject(Guest& g, RenderManagerPtr manager, be<uint32_t>& field) {
    // The object leaves its layer before it is destroyed, so the layer does not keep a reference
    // to a destroyed object.
    if (const uint32_t object = field) {
        DetachFromLayer(g, manager, RenderObjectPtr(object));
        DestroyRenderObject(g, manager, RenderObjectPtr(object));
    }
    field = 0;
}

}  // namespace

// Works on memory the caller supplies and returns the same pointer. A failed allocation is not
// reported: the field concerned holds 0 and construction goes on.
GuestPtr<MatchSession> ConstructMatchSession(Guest& g, GuestPtr<MatchSession> session) {
    session->render_object = 0;
    session->controller = 0;
    session->vtable = scenes_data::kMatchSessionVtable;
    session->word16 = 0;

    const uint32_t state = Allocate(g, kMatchSessionRecordSize);
    if (state) Store8(state + kBallStateFlagOffset, 0);
    session->ball_state = state;
    // The state pointer is stored before this step, so the session handed to CopyLinkFromRecord
    // already holds it. The ball is linked only if its allocation succeeded.
    const uint32_t ball = Allocate(g, kBallSize);
    if (ball) CopyLinkFromRecord(g, GuestPtr<Ball>(ball), session);
    session->ball = ball;

    const RenderManagerPtr manager = GetRenderManager(g);
    session->render_object = CreateAttached(g, manager, kMatchPresentationName, kMatchSessionLayer);
    session->render_object2 =
        CreateAttached(g, manager, kMatchSecondPresentationName, kMatchSessionSecondLayer);
    // The controller is created by the same class name as the first render object and receives the
    // session's address. It comes after both render objects because their slots are copied into it
    // below.
    const uint32_t controller =
        CreatePresentationControllerByName(g, GuestPtr<char>(kMatchPresentationName), session.address()).address();
    session->controller = controller;
    if (controller) {
        GuestPtr<BallController> c(controller);
        c->base.slot = SlotOf(session->render_object);
        c->secondSlot = SlotOf(session->render_object2);
    }
    return session;
}
TITLE_FUNCTION(0x820c8b48, ConstructMatchSession);

void DestructPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot) {
    // The slot's own vtable is set for the length of the teardown, and the base one replaces it at
    // the end, as C++ destructors do.
    slot->vtable = kPlayerSlotVtable;
    if (slot->controller_object != 0u) DestroyPresentationController(g, PresentationControllerPtr(slot->controller_object));
    slot->controller_object = 0;
    const RenderManagerPtr manager = GetRenderManager(g);
    DropRenderObject(g, manager, slot->render_object);
    DropRenderObject(g, manager, slot->render_object2);
    if (const uint32_t player = slot->player) {
        // The parts are released while the player's memory still exists; the block itself is freed
        // afterwards.
        ReleasePlayerParts(g, player);
        CallGuest(g, GuestAddressOf<&FreeTracked>(), player);
    }
    CallGuest(g, GuestAddressOf<&FreeTracked>(), uint32_t(slot->state));
    slot->vtable = scenes_data::kAppPresentationObjectVtable;
}
TITLE_FUNCTION_SYNTHETIC(DestructPlayerSlot);

uint32_t DeletePlayerSlot(Guest& g, uint32_t object, uint32_t flags) {
    DestructPlayerSlot(g, GuestPtr<PlayerSlot>(object));
    // Bit 0 asks for the object's own memory to be freed as well. The address returned is then
    // just a value and must not be read through.
    if (flags & 1) CallGuest(g, GuestAddressOf<&FreeTracked>(), object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeletePlayerSlot);

uint32_t DeleteMatchSession(Guest& g, uint32_t object, uint32_t flags) {
    // The session's teardown is DestructBallObject, which takes the whole session.
    DestructBallObject(g, GuestPtr<MatchSession>(object));
    if (flags & 1) CallGuest(g, GuestAddressOf<&FreeTracked>(), object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteMatchSession);

namespace {
// Each entry writes a deleting destructor's guest address at the very start of a vtable, so a
// virtual delete made through that table's first entry arrives here.
const TitleDatum kPresentationObjectTables[] = {
    DatumU32("scenes: match session vtable: delete", scenes_data::kMatchSessionVtable,
             GuestAddressOf<&DeleteMatchSession>(), data_origin::C),
    DatumU32("app: player slot vtable: delete", kPlayerSlotVtable, GuestAddressOf<&DeletePlayerSlot>(),
             data_origin::C),
};
TITLE_DATA_TABLE(kPresentationObjectTables);
}  // namespace

}  // namespace title
