#pragma once
// A model instance and its skeleton pose as the render objects use them: the
// instance owns its pose, its parts (each with a visible flag and an optional
// override matrix), its draw order, its weight table and its own material
// copies; the pose's root matrix is where a render object places the instance
// before drawing it.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/title_function.h"

namespace title {

struct ModelInstance {
    be<uint32_t> group;  // ModelMeshGroup
    be<uint32_t> pose;   // owned SkeletonPose
    be<uint32_t> weightTable;
    be<int32_t> partCount;
    be<uint32_t> parts;
    be<uint32_t> drawOrder;
    be<int32_t> materialCount;
    be<uint32_t> materials;
    be<int32_t> lightCount;
    be<uint32_t> lights[5];
};
static_assert(sizeof(ModelInstance) == 56);
static_assert(offsetof(ModelInstance, lightCount) == 32);

struct InstancePart {
    be<uint32_t> vtable;
    be<uint32_t> description;  // RenderDescription, borrowed
    uint8_t visible;           // 1 after initialisation
    uint8_t pad9[3];
    be<uint32_t> matrixSource;
    be<uint32_t> overrideMatrix;  // owned Matrix44, 0 until SetNodeMatrix
};
static_assert(sizeof(InstancePart) == 20);

struct WeightTableEntry {
    be<float> weight;
    be<uint32_t> value;  // the material's name text, 0 for an unnamed one
};
static_assert(sizeof(WeightTableEntry) == 8);

struct WeightTable {
    be<int32_t> count;
    be<uint32_t> entries;
};
static_assert(sizeof(WeightTable) == 8);

using ModelInstancePtr = GuestPtr<ModelInstance>;
using InstancePartPtr = GuestPtr<InstancePart>;
using WeightTablePtr = GuestPtr<WeightTable>;

ModelInstancePtr CreateSceneNode(Guest& g, uint32_t model);
void ClearModelInstance(Guest& g, ModelInstancePtr instance);
// Its own pose on the group's skeleton, one visible part per part of the
// group with its matrix source, and the draw order 0, 1, ...
void InitModelInstance(Guest& g, ModelInstancePtr instance, uint32_t model);
// Releases what the instance owns; the caller frees the instance.
void ReleaseModelInstance(Guest& g, ModelInstancePtr instance);

// The index-th part, or 0 (reported) for an index outside the parts.
uint32_t GetPartEntry(Guest& g, ModelInstancePtr instance, int32_t index);
// Reported and ignored for an index outside the parts.
void SetPartVisible(Guest& g, ModelInstancePtr instance, int32_t index, uint8_t visible);
// Copies the matrix into the part's override matrix, allocated on first use.
void SetNodeMatrix(Guest& g, InstancePartPtr part, MatrixPtr matrix);
// Copies the first min(count, part count) indices into the draw order.
void SetPartDrawOrder(Guest& g, ModelInstancePtr instance, GuestPtr<be<int32_t>> order, int32_t count);
// The instance's own materials when it has them, else the group's bound ones.
void GetNodeRange(Guest& g, ModelInstancePtr instance, GuestPtr<be<uint32_t>> array,
                  GuestPtr<be<int32_t>> count);
// Gives the instance its own copies of the group's bound materials.
void CreateMaterialInstances(Guest& g, ModelInstancePtr instance);
// Makes sure the instance has own materials, then sets texture `slot` of own
// material `index` to `texture`, or to the group material's when it is 0.
// Reported and ignored for an index outside the own materials.
void CreateModelMaterials(Guest& g, ModelInstancePtr instance, int32_t index, int32_t slot, uint32_t texture);
// One weight entry per bound material of the group, named after it.
void BuildWeightTable(Guest& g, ModelInstancePtr instance);

InstancePartPtr ConstructInstancePart(Guest& g, InstancePartPtr part);
void InitInstancePart(Guest& g, InstancePartPtr part, uint32_t description, uint8_t paletteFits,
                      SkeletonPosePtr pose);
void DestroyInstancePart(Guest& g, InstancePartPtr part);
// Slot 0 of the part's table: flags bit 1 destroys the whole counted array
// the part starts, bit 0 frees it; gives the freed address.
uint32_t DeleteInstanceParts(Guest& g, InstancePartPtr part, uint32_t flags);

// Weight tables: an index outside the table is reported and touches nothing
// (the getter then gives 0).
WeightTablePtr ConstructWeightTable(Guest& g, WeightTablePtr table, int32_t count);
void SetWeightTableWeight(Guest& g, WeightTablePtr table, int32_t index, float weight);
float GetWeightTableWeight(Guest& g, WeightTablePtr table, int32_t index);
void SetWeightTableValue(Guest& g, WeightTablePtr table, int32_t index, uint32_t value);
// The first entry whose value text equals `name`, or -1; an entry without a
// text never matches.
int32_t FindWeightTableEntry(Guest& g, WeightTablePtr table, GuestPtr<char> name);
// Frees the entries; the caller frees the table.
void DeleteHeldObject(Guest& g, WeightTablePtr table);

}  // namespace title
