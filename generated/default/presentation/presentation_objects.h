#pragma once
// The scene-side owners of the match presentation's elements: each builds a
// render object and the presentation controller of the same class name,
// attaches the render object to its draw layer and hands the controller the
// object's render slot; the destructors tear both down again. Also the
// accessors gameplay reaches controllers through, and the registrations of the
// controllers other code finds through globals.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

struct PresentationObject {
    be<uint32_t> vtable;        // slot 0: destroy (flags)
    be<uint32_t> renderObject;  // RenderObject, 0 before construction and after destruction
    be<uint32_t> controller;    // PresentationController, 0 when there is none
};
static_assert(sizeof(PresentationObject) == 12);

using PresentationObjectPtr = GuestPtr<PresentationObject>;

// Class tables (one slot: destroy) and the registration globals.
namespace presentation_objects {
inline constexpr uint32_t kBaseVtable = 0x840DA140;
inline constexpr uint32_t kPairedVtable = 0x840DA150;
inline constexpr uint32_t kRenderOnlyVtable = 0x840DA160;
inline constexpr uint32_t kCurrentPresentationState = 0x840DA170;
inline constexpr uint32_t kCurrentStatusController = 0x840DA174;
inline constexpr uint32_t kSideFigureControllers = 0x822c5460;  // two words: side 0 and side 1

// Draw layers of the objects.
inline constexpr int32_t kOverlayTopLayer = 3;  // kinds 1, 10, 11 and 12
inline constexpr int32_t kOverlayLayer = 6;
inline constexpr int32_t kRenderOnlyLayer = 0;
inline constexpr int32_t kSideFigureLayer = 4;
inline constexpr int32_t kPresentationStateLayer = 2;
inline constexpr int32_t kFigureGroupLayer = 1;
inline constexpr int32_t kScoreLayer = 8;
inline constexpr int32_t kSlotListLayer = 5;
inline constexpr int32_t kStatusLayer = 10;
inline constexpr int32_t kClipFigureLayer = 4;
inline constexpr int32_t kSideModelLayer = 4;
}  // namespace presentation_objects

// Constructors: each fills storage the caller allocated and returns it. A
// render object or controller the factories cannot make stays 0, and the
// steps that need it are skipped.
PresentationObjectPtr ConstructOverlayObject(Guest& g, PresentationObjectPtr o, int32_t kind, int32_t variant,
                                             float x, float y, float z, float w, uint8_t loop);
PresentationObjectPtr ConstructRenderOnlyObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructSideFigureObject(Guest& g, PresentationObjectPtr o, int32_t side);
PresentationObjectPtr ConstructPresentationStateObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructFigureGroupObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructScoreObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructSlotListObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructStatusObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructClipFigureObject(Guest& g, PresentationObjectPtr o);
PresentationObjectPtr ConstructSideModelObject(Guest& g, PresentationObjectPtr o, int32_t side,
                                               int32_t asset_set, uint8_t same_set);

// Destructor bodies; each leaves the base class table. Null fields are skipped.
void DestructPairedObject(Guest& g, PresentationObjectPtr o);
void DestructRenderOnlyObject(Guest& g, PresentationObjectPtr o);
void DestructBallObject(Guest& g, GuestPtr<MatchSession> o);
// Destroy operations (class table slot 0): the body, then the free when bit 0 of flags is set.
PresentationObjectPtr DeletePresentationObject(Guest& g, PresentationObjectPtr o, uint32_t flags);
PresentationObjectPtr DeletePairedObject(Guest& g, PresentationObjectPtr o, uint32_t flags);
PresentationObjectPtr DeleteRenderOnlyObject(Guest& g, PresentationObjectPtr o, uint32_t flags);

// Accessors through the owner. An owner without a controller reads as finished
// (nothing left to wait for) and ignores writes.
uint8_t IsOverlayFinished(Guest& g, PresentationObjectPtr o);
void SetOverlayVisible(Guest& g, PresentationObjectPtr o, uint8_t visible);
void SetClipFigureActive(Guest& g, PresentationObjectPtr o, uint8_t active);
// The ball ring's entry of the update before the newest, 0 without a controller.
uint32_t GetPreviousBallTrailEntry(Guest& g, PresentationObjectPtr o);

void RegisterPresentationState(Guest& g, uint32_t controller);
void RegisterStatusController(Guest& g, uint32_t controller);
// A side outside 0 and 1 is reported and stores nothing.
void RegisterSideFigure(Guest& g, int32_t side, uint32_t controller);
uint32_t CurrentPresentationState();
uint32_t CurrentStatusController();
uint32_t RegisteredSideFigure(int32_t side);

// Registers the ball's state record that the match session owns with the store.
void RegisterMatchSessionRecord(Guest& g, GuestPtr<MatchSession> session, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
