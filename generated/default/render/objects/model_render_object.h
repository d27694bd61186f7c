#pragma once
// What every render-object class shares: naming the object after its type,
// its slot on the manager's table, and the base of the model-carrying classes
// with the routine that hands a renderable node's matrices to the device.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/render_object.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/title_data.h"

namespace title {

struct ModelRenderObject {
    RenderObject base;
    be<uint32_t> modelResource;  // found by name, not owned
    be<uint32_t> model;          // the resource's model data
    be<uint32_t> modelInstance;  // owned
    be<uint32_t> sceneLightCount;
    be<uint32_t> sceneLights[2];  // registered scene lights, not owned
    be<uint32_t> reserved[2];
};
static_assert(sizeof(ModelRenderObject) == 64);
static_assert(offsetof(ModelRenderObject, modelInstance) == 40);
static_assert(offsetof(ModelRenderObject, sceneLights) == 48);

using ModelRenderObjectPtr = GuestPtr<ModelRenderObject>;

// The base constructor, its table and its seven words cleared.
ModelRenderObjectPtr ConstructModelRenderObject(Guest& g, ModelRenderObjectPtr object);
// Restores the base table, then the RenderObject destructor.
void DestroyModelRenderObject(Guest& g, ModelRenderObjectPtr object);
ModelRenderObjectPtr DeleteModelRenderObject(Guest& g, ModelRenderObjectPtr object, uint32_t flags);

// Uploads a renderable node's bone matrices (its slots 3 and 2) and then its
// world matrix (slot 1; null takes the current one).
void SubmitRenderable(Guest& g, uint32_t node);

// The object's name becomes a copy of the type-name text.
void NameRenderObject(Guest& g, RenderObjectPtr object, uint32_t type_name);
// The render manager's slot table (made with the manager on first use); null
// when there is none.
RenderSlotTablePtr ObjectSlotTable(Guest& g);
// Releases the object's slot on the manager's table; an object without one
// (kNoRenderSlotHandle) has nothing to release.
void ReleaseObjectSlot(Guest& g, RenderObjectPtr object);

// Releases and frees the model instance a field holds, and clears the field.
void ReleaseOwnedModelInstance(Guest& g, GuestPtr<be<uint32_t>> field);
// 1 when both texts are there and equal byte for byte.
bool GuestTextsEqual(uint32_t a, uint32_t b);
// The index label of the shared record block's team word `word` (0 or 1), or
// 0 when there is no block or no label.
uint32_t TeamWordLabel(Guest& g, int32_t word);
// The texture named by `format` applied to the label (one text argument), or 0.
uint32_t FindLabelledTexture(Guest& g, uint32_t format, uint32_t label);

// out = (S x R) x T: scaled uniformly, turned about the vertical axis, then
// moved (rows as vectors on the left, so the left factor applies first).
void BuildScaledTurnedPlacement(Guest& g, MatrixPtr out, float scale, float turn, float x, float y, float z);
// Sets the replacement effect word of every material of the instance.
void SetMaterialReplacementEffects(Guest& g, uint32_t instance, uint32_t effect);

}  // namespace title

// A class's table of virtual functions: slot 0 deletes, slot 1 renders, slots
// 2 to 6 give the object itself and slot 7 is the model set-up (one that does
// nothing for a class without its own). Each class file makes its own
// fillers, so its table names only functions that its own file registered
// before it (static start-up order across files is not fixed).
#define KEL_RENDER_OBJECT_TABLE(Class, vtable, delete_fn, render_fn) \
    namespace {                                                      \
    void Class##NoSetUp(Guest&, uint32_t) {}                         \
    TITLE_FUNCTION_SYNTHETIC(Class##NoSetUp);                        \
    }                                                                \
    KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(Class, vtable, delete_fn, render_fn, Class##NoSetUp)

#define KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(Class, vtable, delete_fn, render_fn, set_up_fn)                  \
    namespace {                                                                                              \
    uint32_t Class##Itself(Guest&, uint32_t object) { return object; }                                       \
    TITLE_FUNCTION_SYNTHETIC(Class##Itself);                                                                 \
    const ::title::TitleDatum k##Class##TableData[] = {                                                      \
        ::title::DatumU32(#Class " vtable: delete", (vtable) + 0, ::title::GuestAddressOf<&delete_fn>(),     \
                          ::title::data_origin::G),                                                          \
        ::title::DatumU32(#Class " vtable: render", (vtable) + 4, ::title::GuestAddressOf<&render_fn>(),     \
                          ::title::data_origin::G),                                                          \
        ::title::DatumU32(#Class " vtable: slot 2", (vtable) + 8, ::title::GuestAddressOf<&Class##Itself>(), \
                          ::title::data_origin::C),                                                          \
        ::title::DatumU32(#Class " vtable: slot 3", (vtable) + 12,                                           \
                          ::title::GuestAddressOf<&Class##Itself>(), ::title::data_origin::C),               \
        ::title::DatumU32(#Class " vtable: slot 4", (vtable) + 16,                                           \
                          ::title::GuestAddressOf<&Class##Itself>(), ::title::data_origin::C),               \
        ::title::DatumU32(#Class " vtable: slot 5", (vtable) + 20,                                           \
                          ::title::GuestAddressOf<&Class##Itself>(), ::title::data_origin::C),               \
        ::title::DatumU32(#Class " vtable: slot 6", (vtable) + 24,                                           \
                          ::title::GuestAddressOf<&Class##Itself>(), ::title::data_origin::C),               \
        ::title::DatumU32(#Class " vtable: set-up", (vtable) + 28, ::title::GuestAddressOf<&set_up_fn>(),    \
                          ::title::data_origin::C),                                                          \
    };                                                                                                       \
    TITLE_DATA_TABLE(k##Class##TableData);                                                                   \
    }
