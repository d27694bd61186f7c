#pragma once
// The named shader parameters of one material: float arrays and texts, in the
// order they were added, in an array of entry pointers that grows by doubling.
// A list owns its entries; a text parameter's value text is never owned.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kFloatArrayParameterKind = 256;
inline constexpr int32_t kTextParameterKind = 512;

struct MaterialParameter {
    be<uint32_t> vtable;
    be<int32_t> kind;
    GameString name;
    be<int32_t> userA;  // -1 when created; kept across a resize
    be<int32_t> userB;
};
static_assert(sizeof(MaterialParameter) == 28);

// A text parameter: the base and its value (32 bytes).
struct TextParameter {
    MaterialParameter base;
    be<uint32_t> value;  // not owned
};
static_assert(sizeof(TextParameter) == 32);

struct FloatArrayParameter {
    MaterialParameter base;
    be<int32_t> count;
    be<uint32_t> values;  // its own copy of count floats
};
static_assert(sizeof(FloatArrayParameter) == 36);

struct MaterialParameterList {
    be<uint32_t> vtable;
    be<int32_t> capacity;
    be<int32_t> count;
    be<uint32_t> name;   // a text of the model's string table, not owned
    be<uint32_t> slots;  // capacity entry pointers, 0 for an empty slot
};
static_assert(sizeof(MaterialParameterList) == 20);

using MaterialParameterPtr = GuestPtr<MaterialParameter>;
using MaterialParameterListPtr = GuestPtr<MaterialParameterList>;
using FloatArrayParameterPtr = GuestPtr<FloatArrayParameter>;

// A list whose slot array cannot be allocated is left with capacity 0.
MaterialParameterListPtr ConstructMaterialParameterList(Guest& g, MaterialParameterListPtr list,
                                                        int32_t capacity, uint32_t name);
MaterialParameterListPtr CloneMaterialParameterList(Guest& g, MaterialParameterListPtr list,
                                                    MaterialParameterListPtr source);
// Replaces the list's entries with copies of the source's (new +20/+24 of -1).
void CopyMaterialParameterList(Guest& g, MaterialParameterListPtr list, MaterialParameterListPtr source);
// An entry that cannot be allocated or placed is dropped: it takes no slot and
// is not counted.
void AddFloatArrayParameter(Guest& g, MaterialParameterListPtr list, uint32_t name, int32_t count,
                            uint32_t values);
void AddTextParameter(Guest& g, MaterialParameterListPtr list, uint32_t name, uint32_t value);
// The first empty slot, growing the list (to at least one slot) when all are
// taken; -1 when no slot can be had.
int32_t FindFreeParameterSlot(Guest& g, MaterialParameterListPtr list);
void ResizeMaterialParameterList(Guest& g, MaterialParameterListPtr list, int32_t capacity);
void DestroyMaterialParameterList(Guest& g, MaterialParameterListPtr list);
MaterialParameterListPtr DeleteMaterialParameterList(Guest& g, MaterialParameterListPtr list, uint32_t flags);

MaterialParameterPtr ConstructMaterialParameter(Guest& g, MaterialParameterPtr entry, int32_t kind,
                                                uint32_t name);
MaterialParameterPtr DeleteMaterialParameter(Guest& g, MaterialParameterPtr entry, uint32_t flags);
FloatArrayParameterPtr ConstructFloatArrayParameter(Guest& g, FloatArrayParameterPtr entry, uint32_t name,
                                                    int32_t count, uint32_t values);
void DestroyFloatArrayParameter(Guest& g, FloatArrayParameterPtr entry);
FloatArrayParameterPtr DeleteFloatArrayParameter(Guest& g, FloatArrayParameterPtr entry, uint32_t flags);

}  // namespace title
