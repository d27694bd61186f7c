#pragma once
// A render object that builds a group of other render objects from its
// record: on the render thread it compares the record's 32 entries with the
// children it made before, replaces the children whose entry changed, makes
// the new ones (each reading the slot its entry names) and renders them all.
// Its children belong to no layer; only it renders and destroys them.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/render_object.h"

namespace title {

// The entry a child was made from.
struct CompositeChildRecord {
    be<uint32_t> kind;
    be<int32_t> number;
    be<uint32_t> parameter;
};
static_assert(sizeof(CompositeChildRecord) == 12);

struct CompositeSceneObject {
    RenderObject base;
    be<uint32_t> childRecords[kCompositeEntryCount];  // CompositeChildRecord, owned
    be<uint32_t> childObjects[kCompositeEntryCount];  // render objects, owned
};
static_assert(offsetof(CompositeSceneObject, childRecords) == 32);
static_assert(offsetof(CompositeSceneObject, childObjects) == 160);
static_assert(sizeof(CompositeSceneObject) == 288);

using CompositeSceneObjectPtr = GuestPtr<CompositeSceneObject>;

// Entry kinds and the child each makes.
enum CompositeEntryKind : uint32_t {
    kCompositePlayerFigure = 1,
    kCompositeSceneModel = 2,
    kCompositeRecordOnly = 3,  // remembered, no child
    kCompositeDigitDisplay = 4,
    kCompositePosedModel = 5,
    kCompositeWeightedMode10 = 6,
    kCompositeWeightedMode11 = 7,
    kCompositeWeightedMode12 = 8,
};

CompositeSceneObjectPtr ConstructCompositeSceneObject(Guest& g, CompositeSceneObjectPtr object);
void DestroyCompositeSceneObject(Guest& g, CompositeSceneObjectPtr object);
CompositeSceneObjectPtr DeleteCompositeSceneObject(Guest& g, CompositeSceneObjectPtr object, uint32_t flags);
void RenderCompositeScene(Guest& g, CompositeSceneObjectPtr object, uint32_t pass);

}  // namespace title
