/*
 * Keeps a set of child render objects in step with a per-frame list of entries and draws them.
 * RenderCompositeScene copies the frame out of the slot, then compares each entry with the small
 * record kept from when its child was made. An unchanged entry keeps its child, a changed one has
 * it destroyed and made again through MakeChild, and an empty one loses it. Drawing starts only
 * after the whole list has been settled. The object owns both the records and the children, and
 * DestroyChild is the one place that gives them up.
 */
#include "generated/default/render/objects/composite_scene_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/render/objects/digit_display_object.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/player_figure_object.h"
#include "generated/default/render/objects/posed_model_object.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/objects/scene_model_object.h"
#include "generated/default/render/objects/weighted_model_object.h"
#include "generated/default/render/render_slot_allocators.h"

namespace title {

using namespace objects_data;

namespace {

RenderObjectPtr CompositeBase(CompositeSceneObjectPtr object) {
    return object.At(&CompositeSceneObject::base);
}

// A child made again in the frame its predecessor was destroyed in can get
// the same pose address; the device skips bone uploads from an address it
// has seen, so it must forget them.
void ForgetUploadedBoneMatrices() {
    if (GraphicsDevicePtr device = TheGraphicsDevice())
        for (auto& m : device->boneMatrices) m = 0u;
}

// Record and child are tested separately because an entry can have a record and no child. Both
// fields are zeroed after release, so calling this again for the same entry does nothing.
void DestroyChild(Guest& g, RenderManagerPtr manager, CompositeSceneObjectPtr object, uint32_t i) {
    const uint32_t record = object->childRecords[i];
    if (record != 0) {
        FreeTracked(g, record);
        object->childRecords[i] = 0u;
    }
    const uint32_t child = object->childObjects[i];
    if (child != 0) {
        DestroyRenderObject(g, manager, RenderObjectPtr(child));
        object->childObjects[i] = 0u;
        ForgetUploadedBoneMatrices();
    }
}

// The factory creates by name, so the class number is first turned into the name in its table; the
// numbers used in MakeChild must therefore match the order of that table.
uint32_t CreateByClass(Guest& g, RenderManagerPtr manager, uint32_t class_number) {
    return CreateRenderObjectByName(g, manager, GuestPtr<char>(RenderObjectClassAt(class_number).name));
}

// The child of one entry, set up to read the slot `parameter`; 0 for a kind
// that makes none or a class that could not be made.
uint32_t MakeChild(Guest& g, RenderManagerPtr manager, uint32_t kind, int32_t number, uint32_t parameter,
                   int32_t extra) {
    // Class numbers of the factory.
    constexpr uint32_t kFigureClass = 3, kDigitClass = 7, kSceneClass = 11, kPosedClass = 12,
                       kWeightedClass = 2;
    uint32_t child = 0;
    // Each kind loads its assets with its own function, and each of those receives the parameter
    // as the slot to read. The figure and the digit display also need their virtual set-up call,
    // made after loading.
    switch (kind) {
        case kCompositePlayerFigure:
            child = CreateByClass(g, manager, kFigureClass);
            if (child != 0) {
                CallGuest(g, GuestAddressOf<&LoadSceneAssetsNumbered>(), child, number, parameter, 1u);
                CallVirtual(g, child, kRenderObjectSetUpSlot);
            }
            break;
        case kCompositeSceneModel:
            child = CreateByClass(g, manager, kSceneClass);
            if (child != 0) CallGuest(g, GuestAddressOf<&LoadSceneAssets>(), child, 1u, parameter);
            break;
        case kCompositeRecordOnly:
            // The result stays 0, but the caller's record marks the entry as handled, so it is not
            // tried again each frame.
            break;
        case kCompositeDigitDisplay:
            child = CreateByClass(g, manager, kDigitClass);
            if (child != 0) {
                CallGuest(g, GuestAddressOf<&LoadSceneModel>(), child, -1, parameter);
                CallVirtual(g, child, kRenderObjectSetUpSlot);
            }
            break;
        case kCompositePosedModel:
            child = CreateByClass(g, manager, kPosedClass);
            if (child != 0) CallGuest(g, GuestAddressOf<&LoadPosedModel>(), child, parameter);
            break;
        case kCompositeWeightedMode10:
        case kCompositeWeightedMode11:
        case kCompositeWeightedMode12: {
            // The mode follows from the distance to the first weighted kind, so the three
            // enumerators must stay consecutive: the second one gives 10 + 1 = 11. The extra value
            // reaches mode 10 alone; the other two get 0.
            const int32_t mode = 10 + int32_t(kind - kCompositeWeightedMode10);
            child = CreateByClass(g, manager, kWeightedClass);
            if (child != 0)
                CallGuest(g, GuestAddressOf<&LoadSceneModelByMode>(), child, mode,
                          kind == kCompositeWeightedMode10 ? extra : 0, parameter);
            break;
        }
        default:
            // Reported once: the record stays while the entry does.
            AssertMsgValue(g, 0, kCompositeUnknownKindMessage, kind);
            break;
    }
    return child;
}

}  // namespace

CompositeSceneObjectPtr ConstructCompositeSceneObject(Guest& g, CompositeSceneObjectPtr object) {
    ConstructRenderObject(g, CompositeBase(object));
    object->base.vtable = kCompositeSceneVtable;
    NameRenderObject(g, CompositeBase(object), kCompositeSceneTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.slot = AllocateCompositeSceneSlot(g, table);
    // Zero marks an entry as empty; DestroyChild and the render loop would otherwise take leftover
    // memory for addresses.
    for (uint32_t i = 0; i < kCompositeEntryCount; ++i) {
        object->childRecords[i] = 0u;
        object->childObjects[i] = 0u;
    }
    return object;
}
TITLE_FUNCTION(0x820e2188, ConstructCompositeSceneObject);

void DestroyCompositeSceneObject(Guest& g, CompositeSceneObjectPtr object) {
    object->base.vtable = kCompositeSceneVtable;
    ReleaseObjectSlot(g, CompositeBase(object));
    RenderManagerPtr manager = GetRenderManager(g);
    // The children must go while this object's arrays are still valid, before the base is
    // destructed.
    for (uint32_t i = 0; i < kCompositeEntryCount; ++i) DestroyChild(g, manager, object, i);
    DestructRenderObject(g, CompositeBase(object));
}
TITLE_FUNCTION(0x820e20b0, DestroyCompositeSceneObject);

CompositeSceneObjectPtr DeleteCompositeSceneObject(Guest& g, CompositeSceneObjectPtr object, uint32_t flags) {
    DestroyCompositeSceneObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e2228, DeleteCompositeSceneObject);

void RenderCompositeScene(Guest& g, CompositeSceneObjectPtr object, uint32_t pass) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.slot;
    GuestPtr<CompositeSceneFrame> record(LockRenderSlotForRead(g, table, handle));
    // Without a record this frame the children stay as they are, undrawn.
    if (!record) return;
    // Working on a copy lets the slot be unlocked before children are made and drawn, which can
    // lock slots of their own.
    const CompositeSceneFrame frame = *record.get();
    UnlockRenderSlotRead(g, table, handle);

    for (uint32_t i = 0; i < kCompositeEntryCount; ++i) {
        const uint32_t word = frame.entries[i];
        // The whole word has to be 0 for an empty entry; a kind of 0 with a nonzero number still
        // counts as an entry.
        if (word == 0) {
            DestroyChild(g, manager, object, i);
            continue;
        }
        // The low half is the kind and the high half a signed number: 0xFFFF0002 gives kind 2 and
        // number -1. The casts through 16 bits are what keep the sign.
        const uint32_t kind = word & 0xFFFF;
        const int32_t number = int16_t(uint16_t(word >> 16));
        const uint32_t parameter = frame.parameters[i];
        if (GuestPtr<CompositeChildRecord> made{object->childRecords[i]}) {
            // All three values must match for the child to survive. The extra value is not
            // compared, so a change in it alone keeps the existing child.
            if (made->kind == kind && made->number == number && made->parameter == parameter) continue;
            DestroyChild(g, manager, object, i);
        }
        // No child without the record that remembers it, or the next frame
        // would make a second one; the next frame tries again instead.
        GuestPtr<CompositeChildRecord> made(
            CallGuest<uint32_t>(g, GuestAddressOf<&AllocTracked>(), uint32_t(sizeof(CompositeChildRecord))));
        if (!made) continue;
        made->kind = kind;
        made->number = number;
        made->parameter = parameter;
        // The record is stored whether or not a child results. A class that could not be made is
        // thus not retried until the entry changes, whereas a failed record allocation is retried
        // on the next render.
        object->childRecords[i] = made.address();
        object->childObjects[i] = MakeChild(g, manager, kind, number, parameter, frame.extraValue);
    }

    // Children are drawn in entry order with the caller's pass. Entries without a child, such as
    // the record-only kind, hold 0 and are skipped.
    for (uint32_t i = 0; i < kCompositeEntryCount; ++i) {
        if (const uint32_t child = object->childObjects[i])
            CallVirtual(g, child, kRenderObjectRenderSlot, pass);
    }
}
TITLE_FUNCTION(0x820e1d28, RenderCompositeScene);

KEL_RENDER_OBJECT_TABLE(CompositeSceneObject, kCompositeSceneVtable, DeleteCompositeSceneObject,
                        RenderCompositeScene)

namespace {
using data_origin::C;
const TitleDatum kCompositeSceneData[] = {
    DatumText("composite scene: unknown entry kind", kCompositeUnknownKindMessage,
              "composite scene: no child of entry kind %u", C),
};
TITLE_DATA_TABLE(kCompositeSceneData);
}  // namespace

}  // namespace title
