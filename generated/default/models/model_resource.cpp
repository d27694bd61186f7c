/*
 * Turns a model file lying in guest memory into a ModelResource, and takes it apart again.
 * LoadModelResource walks the tagged chunks behind the header, and LoadChunk allocates an array
 * for a chunk and passes each payload to the loader of its element type. Arrays of elements carry
 * their count in the word before the first element, which the release code relies on. The string
 * table points into the file data, so that data must stay in place while the strings are used. A
 * model has to be constructed before it is loaded, since loading first releases what the array
 * fields hold.
 */
#include "generated/default/models/model_resource.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_file_extent.h"
#include "generated/default/models/model_resource_data.h"
#include "generated/default/models/render_description.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

using namespace model_resource_data;

// Packs three letters into the upper bytes and leaves the lowest byte 0, so 'S', 'T', 'R' gives
// 0x53545200. The casts to uint8_t keep a negative char from spreading into the higher bytes.
constexpr uint32_t TagWord(char a, char b, char c) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8;
}
constexpr uint32_t kStringsTag = TagWord('S', 'T', 'R');
constexpr uint32_t kMetaTag = TagWord('M', 'E', 'T');
constexpr uint32_t kMeshGroupsTag = TagWord('M', 'D', 'L');
constexpr uint32_t kTexturesTag = TagWord('T', 'E', 'X');
constexpr uint32_t kSkeletonsTag = TagWord('S', 'K', 'L');
constexpr uint32_t kMaterialsTag = TagWord('M', 'A', 'T');
constexpr uint32_t kClipsTag = TagWord('A', 'N', 'I');

// The version text is read from byte 4 of the file, and the first chunk tag stands at byte 8.
constexpr uint32_t kHeaderBytes = 8;

// Bytes of a count-word block of n elements; 0xFFFFFFFF, which no allocation
// satisfies, when that has no 32-bit size.
uint32_t CountWordBlockBytes(uint32_t n, uint32_t element) {
    // The sum is made in 64 bits because a 32-bit one could wrap to a tiny block: 0x10000000
    // elements of 32 bytes would come out as 4. The added 4 bytes are the count word.
    const uint64_t bytes = uint64_t(n) * element + 4;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

// C run-time decimal conversion of the version text, stopping at the file's end.
int32_t ReadVersionText(uint32_t at, const ModelFileExtent& file) {
    // Each byte is tested against the file before it is loaded, so text that touches the end of
    // the file simply ends there.
    auto in_file = [&](uint32_t a) { return file.Holds(a, 1); };
    while (in_file(at) && (Load8(at) == ' ' || (Load8(at) >= '\t' && Load8(at) <= '\r'))) ++at;
    bool negative = false;
    if (in_file(at) && (Load8(at) == '-' || Load8(at) == '+')) negative = Load8(at++) == '-';
    uint32_t value = 0;
    while (in_file(at) && Load8(at) >= '0' && Load8(at) <= '9') value = value * 10 + (Load8(at++) - '0');
    // The digits gather in an unsigned value, so a long number wraps instead of overflowing a
    // signed one. "-12" becomes 0 - 12 in unsigned arithmetic and reads back as -12. Text without
    // digits gives 0.
    return int32_t(negative ? 0u - value : value);
}

// The file offset `offset` as an address, or nullopt past 32 bits.
bool OffsetAddress(uint32_t data, uint32_t offset, uint32_t& address) {
    // A 64-bit sum exposes the carry: data 0x80000000 with offset 0x90000000 makes 0x110000000 and
    // is refused. Success only means that the address fits 32 bits; whether it lies in the file is
    // for the reader of the payload to check.
    const uint64_t a = uint64_t(data) + offset;
    if (a > 0xFFFFFFFFull) return false;
    address = uint32_t(a);
    return true;
}

// The arrays of a model, released in the destructor's order. A block is freed
// whenever it exists, even for an element count of 0 (it still holds its word).
void ReleaseMeshGroups(Guest& g, ModelResourcePtr model) {
    if (const uint32_t groups = model->meshGroups) {
        // With a count of 0 there is no first group whose class table could be called, so the
        // block is freed directly. Otherwise slot 0 gets flags 3: bit 1 destroys the whole array
        // and bit 0 frees its block.
        if (Load32(groups - 4) == 0) {
            FreeTracked(g, groups - 4);
        } else {
            CallVirtual<uint32_t>(g, groups, 0, 3u);
        }
    }
    // Clearing the pointer makes a second release do nothing, which both a repeated chunk and the
    // destructor depend on.
    model->meshGroups = 0u;
    model->meshGroupCount = 0;
}

void ReleaseSkeletons(Guest& g, ModelResourcePtr model) {
    if (const uint32_t skeletons = model->skeletons) {
        // The count comes from the block's own word rather than from skeletonCount. Elements go
        // last to first: a count of 3 destroys indices 2, 1 and 0.
        for (uint32_t i = Load32(skeletons - 4); i > 0; --i) {
            DestroySkeletonDefinition(g, SkeletonDefinitionPtr(skeletons) + int32_t(i - 1));
        }
        // The allocation begins at the count word, 4 bytes before the address the model keeps.
        FreeTracked(g, skeletons - 4);
    }
    model->skeletons = 0u;
    model->skeletonCount = 0;
}

void ReleaseMaterials(Guest& g, ModelResourcePtr model) {
    if (const uint32_t materials = model->materials) {
        for (uint32_t i = Load32(materials - 4); i > 0; --i) {
            DestroyNamedEntry(g, MaterialPtr(materials) + int32_t(i - 1));
        }
        FreeTracked(g, materials - 4);
    }
    model->materials = 0u;
    model->materialCount = 0;
}

void ReleaseClips(Guest& g, ModelResourcePtr model) {
    if (const uint32_t clips = model->clips) {
        for (uint32_t i = Load32(clips - 4); i > 0; --i) {
            DestroyAnimationClip(g, AnimationClipPtr(clips) + int32_t(i - 1));
        }
        FreeTracked(g, clips - 4);
    }
    model->clips = 0u;
    model->clipCount = 0;
}

void ReleaseStrings(Guest& g, ModelResourcePtr model) {
    // This array has no count word, so the stored pointer is the allocation itself. The texts
    // belong to the file data and are not freed.
    if (const uint32_t strings = model->strings) FreeTracked(g, strings);
    model->strings = 0u;
}

// Builds an array of pointers to the texts where they lie in the file. Entries are packed one
// after another as a length word, the bytes and a terminator, so a text of length 3 takes 4 + 3 +
// 1 = 8 bytes, and the next length word need not be aligned.
bool LoadModelStringTable(Guest& g, ModelResourcePtr model, uint32_t table, const ModelFileExtent& file) {
    // A second table replaces the first.
    ReleaseStrings(g, model);
    model->stringCount = 0;
    if (!file.Holds(table, 4)) return RefuseModelPastEnd("the string table", table);
    const uint32_t count = Load32(table);
    // Every entry takes at least its length word and terminator.
    if (!file.Holds(table + 4, uint64_t(count) * 5)) return RefuseModelPastEnd("the string table", table);
    // 0x3FFFFFFF is the largest count whose 4-byte pointers still have a 32-bit size; a larger one
    // asks for a size that cannot be met. A null result is accepted for a count of 0, where no
    // pointer is stored.
    const uint32_t array = AllocTracked(g, count > 0x3FFFFFFF ? 0xFFFFFFFFu : count * 4);
    if (count > 0 && !array) {
        WarnAboutModelFile("no memory for {} strings; the model is refused", count);
        return false;
    }
    // The model owns the array from here on, so a refusal inside the loop leaves it for
    // ReleaseStrings to free.
    model->stringCount = int32_t(count);
    model->strings = array;
    uint32_t at = table + 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (!file.Holds(at, 4)) return RefuseModelPastEnd("a string", at);
        const uint32_t length = Load32(at);
        // The text is read up to its terminator: it must be there.
        if (!file.Holds(at + 4, uint64_t(length) + 1) || Load8(at + 4 + length) != 0) {
            return RefuseModelPastEnd("a string", at);
        }
        Store32(array + 4 * i, at + 4);
        at += 4 + length + 1;
    }
    return true;
}

// Reads a chunk's count and offsets: false when they run past the file.
bool ReadChunkCount(uint32_t at, const ModelFileExtent& file, uint32_t& n) {
    // A chunk of this form is a tag at byte 0, a count at byte 4 and the offsets from byte 8.
    if (!file.Holds(at + 4, 4)) return RefuseModelPastEnd("a chunk", at);
    n = Load32(at + 4);
    // The 64-bit product matters: in 32 bits a count of 0x40000000 would give a size of 0 and pass
    // the test.
    if (!file.Holds(at + 8, 4ull * n)) return RefuseModelPastEnd("the offsets of a chunk", at);
    return true;
}

using ElementLoader = void (*)(Guest&, uint32_t element, ModelResourcePtr, uint32_t payload);

// Loads element i of each offset of the chunk at `at`; stops at the first that
// fails the load.
bool LoadChunkElements(Guest& g, ModelResourcePtr model, uint32_t data, uint32_t at, uint32_t n,
                       uint32_t first, uint32_t element_bytes, ElementLoader load,
                       const ScopedModelLoad& scope) {
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t payload = 0;
        // Offsets count from the start of the file, not from the chunk.
        if (!OffsetAddress(data, Load32(at + 8 + 4 * i), payload))
            return RefuseModelPastEnd("an element", at);
        // Loaders return nothing; a failure inside one shows only in the scope, so it is asked
        // after each element.
        load(g, first + i * element_bytes, model, payload);
        if (scope.failed()) return false;
    }
    return true;
}

// A new count-word block of n elements, or 0 with a report when there is no memory.
uint32_t AllocElementBlock(Guest& g, uint32_t n, uint32_t element_bytes, const char* what) {
    // The result is the address of the count word, so callers add 4 to reach the first element.
    const uint32_t block = AllocTracked(g, CountWordBlockBytes(n, element_bytes));
    if (!block) {
        WarnAboutModelFile("no memory for {} {}; the model is refused", n, what);
        return 0;
    }
    Store32(block, n);
    return block;
}

// Only kNext moves the caller's position past the chunk. kUnknown leaves the report to the caller.
enum class ChunkResult { kNext, kRefused, kUnknown };

// The caller must have checked that the tag word lies in the file. The array kinds share one
// order: release the old array, allocate, bring every element into a state that can be destroyed,
// store the array in the model, and only then load. A load that stops half-way therefore leaves a
// model that can still be destroyed.
ChunkResult LoadChunk(Guest& g, ModelResourcePtr model, uint32_t data, uint32_t& at,
                      const ModelFileExtent& file, const ScopedModelLoad& scope) {
    const uint32_t tag = Load32(at);
    uint32_t n = 0;
    // These two kinds have a single word after the tag instead of a count and offsets. For strings
    // it is the offset of the table; for kMetaTag it is stepped over unread.
    if (tag == kStringsTag || tag == kMetaTag) {
        if (!file.Holds(at + 4, 4)) return RefuseModelPastEnd("a chunk", at), ChunkResult::kRefused;
        if (tag == kStringsTag) {
            uint32_t table = 0;
            if (!OffsetAddress(data, Load32(at + 4), table) || !LoadModelStringTable(g, model, table, file)) {
                return ChunkResult::kRefused;
            }
        }
        at += 8;
        return ChunkResult::kNext;
    }
    // An unknown tag is turned away before its count is read, since its layout cannot be assumed.
    if (tag != kMeshGroupsTag && tag != kTexturesTag && tag != kSkeletonsTag && tag != kMaterialsTag &&
        tag != kClipsTag) {
        return ChunkResult::kUnknown;
    }
    if (!ReadChunkCount(at, file, n)) return ChunkResult::kRefused;
    // Stays true for kTexturesTag, which has no branch below: its count and offsets are checked
    // and stepped over, and nothing is loaded.
    bool loaded = true;
    if (tag == kMeshGroupsTag) {
        // A repeated chunk replaces the earlier array. Releasing first also leaves a null pointer
        // and a count of 0 if the allocation then fails.
        ReleaseMeshGroups(g, model);
        const uint32_t block = AllocElementBlock(g, n, sizeof(ModelMeshGroup), "mesh groups");
        if (!block) return ChunkResult::kRefused;
        const ModelMeshGroupPtr groups(block + 4);
        // Releasing the array calls slot 0 through the first group's class table, so the tables
        // must be set before the model holds the array. The zeroed parts pointer tells
        // DestroyModelMeshGroup that a group not yet loaded has nothing to free.
        for (uint32_t i = 0; i < n; ++i) {
            std::memset(&groups[i], 0, sizeof(ModelMeshGroup));
            groups[i].vtable = kModelMeshGroupVtable;
        }
        model->meshGroupCount = int32_t(n);
        model->meshGroups = block + 4;
        // The lambda captures nothing, so it converts to a plain ElementLoader; it only gives the
        // element address its type.
        loaded = LoadChunkElements(
            g, model, data, at, n, block + 4, sizeof(ModelMeshGroup),
            [](Guest& g, uint32_t e, ModelResourcePtr m, uint32_t p) {
                LoadRenderDescriptionFile(g, ModelMeshGroupPtr(e), m, p);
            },
            scope);
    } else if (tag == kSkeletonsTag) {
        ReleaseSkeletons(g, model);
        const uint32_t block = AllocElementBlock(g, n, sizeof(SkeletonDefinition), "skeletons");
        if (!block) return ChunkResult::kRefused;
        // Cleared so that a load stopped part-way leaves nothing for the destructor to misread.
        std::memset(GuestPtr<uint8_t>(block + 4).get(), 0, size_t(n) * sizeof(SkeletonDefinition));
        model->skeletonCount = int32_t(n);
        model->skeletons = block + 4;
        loaded = LoadChunkElements(
            g, model, data, at, n, block + 4, sizeof(SkeletonDefinition),
            [](Guest& g, uint32_t e, ModelResourcePtr m, uint32_t p) {
                LoadSkeletonDefinition(g, SkeletonDefinitionPtr(e), m, p);
            },
            scope);
    } else if (tag == kMaterialsTag) {
        ReleaseMaterials(g, model);
        const uint32_t block = AllocElementBlock(g, n, sizeof(Material), "materials");
        if (!block) return ChunkResult::kRefused;
        // All n materials are constructed before the first is loaded, because the release destroys
        // all n even when loading stops early.
        for (uint32_t i = 0; i < n; ++i) ConstructMaterial(g, MaterialPtr(block + 4) + int32_t(i));
        model->materialCount = int32_t(n);
        model->materials = block + 4;
        loaded = LoadChunkElements(
            g, model, data, at, n, block + 4, sizeof(Material),
            [](Guest& g, uint32_t e, ModelResourcePtr m, uint32_t p) {
                LoadMaterial(g, MaterialPtr(e), m, p);
            },
            scope);
    } else if (tag == kClipsTag) {
        ReleaseClips(g, model);
        const uint32_t block = AllocElementBlock(g, n, sizeof(AnimationClip), "animation clips");
        if (!block) return ChunkResult::kRefused;
        for (uint32_t i = 0; i < n; ++i) {
            const AnimationClipPtr clip = AnimationClipPtr(block + 4) + int32_t(i);
            clip->name = 0u;
            clip->channelCount = 0u;
            ConstructAnimationClip(g, clip);
        }
        model->clipCount = int32_t(n);
        model->clips = block + 4;
        loaded = LoadChunkElements(
            g, model, data, at, n, block + 4, sizeof(AnimationClip),
            [](Guest& g, uint32_t e, ModelResourcePtr m, uint32_t p) {
                LoadAnimationClip(g, AnimationClipPtr(e), m, p);
            },
            scope);
    }
    if (!loaded) return ChunkResult::kRefused;
    // Steps over the tag, the count and the offsets: 3 elements make 8 + 12 = 20 bytes. The
    // payloads lie elsewhere and do not affect where the next chunk starts.
    at += 8 + 4 * n;
    return ChunkResult::kNext;
}

}  // namespace

ModelResourcePtr ConstructModelResource(Guest&, ModelResourcePtr model) {
    model->vtable = kModelResourceVtable;
    model->reserved4 = 0u;
    model->reserved8 = 0u;
    // Clears the 48 bytes from creatorWord (offset 268) to the end of the 316-byte record. The
    // null array pointers are what the release functions need to see on a model that has loaded
    // nothing.
    std::memset(&model->creatorWord, 0, sizeof(ModelResource) - offsetof(ModelResource, creatorWord));
    model->name[0] = 0;
    return model;
}
TITLE_FUNCTION(0x8211d058, ConstructModelResource);

// Entry for callers that have no extent at hand: it uses that of the load in progress and marks
// that load as failed, since the returned model does not tell success from failure.
ModelResourcePtr LoadModelStrings(Guest& g, ModelResourcePtr model, uint32_t table) {
    if (!LoadModelStringTable(g, model, table, CurrentModelLoadExtent())) FailCurrentModelLoad();
    return model;
}
TITLE_FUNCTION(0x8211d120, LoadModelStrings);

uint32_t LoadModelResource(Guest& g, ModelResourcePtr model, GuestPtr<char> path, uint32_t data,
                           uint32_t size) {
    // The end is worked out in 64 bits and capped: data 0xF0000000 with size 0x20000000 ends at
    // 0xFFFFFFFF instead of wrapping to 0x10000000.
    const ModelFileExtent file{data, uint32_t(std::min<uint64_t>(uint64_t(data) + size, 0xFFFFFFFFull))};
    ScopedModelLoad scope(file, path ? std::string(path.get()) : std::string());
    if (!data) return RefuseModelPastEnd("the file header", data), 0;
    const bool letters = file.Holds(data, 2) && Load8(data) == 'H' && Load8(data + 1) == 'X';
    AssertMsg(g, letters, kNotModelFileFormat, path);
    // Only the two letters may be damaged: loading goes on, and the chunks say
    // whether a model is there (a zeroed file reads as a model of nothing,
    // which what draws models leaves alone).
    if (!letters) WarnAboutModelFile("not a model file (it does not begin with \"HX\"); loading goes on");
    model->formatVersion = ReadVersionText(data + 4, file);
    uint32_t at = data + kHeaderBytes;
    for (;;) {
        if (!file.Holds(at, 4)) return RefuseModelPastEnd("a chunk tag", at), 0;
        // A zero tag ends the chunk list and is the only way to success; a file that stops without
        // one is refused.
        if (Load32(at) == 0) return 1;
        switch (LoadChunk(g, model, data, at, file, scope)) {
            case ChunkResult::kNext:
                break;
            case ChunkResult::kRefused:
                // What was loaded so far stays in the model, and the caller has to delete it.
                return 0;
            case ChunkResult::kUnknown:
                AssertMsgValue(g, 0, kUnknownChunkFormat);
                WarnAboutModelFile("an unknown chunk at offset {}; the model is refused", at - data);
                return 0;
        }
    }
}
TITLE_FUNCTION(0x8211d1e8, LoadModelResource);

// Leaves each array pointer null, so a second call finds nothing to free. The record itself is not
// freed here.
void DestroyModelResource(Guest& g, ModelResourcePtr model) {
    ReleaseMeshGroups(g, model);
    ReleaseSkeletons(g, model);
    ReleaseMaterials(g, model);
    ReleaseClips(g, model);
    ReleaseStrings(g, model);
}
TITLE_FUNCTION(0x8211d6c0, DestroyModelResource);

uint32_t DeleteModelResource(Guest& g, ModelResourcePtr model, uint32_t flags) {
    DestroyModelResource(g, model);
    // The table is switched to the base one only after the arrays are gone and before the record
    // may be freed. The returned address must not be read through when bit 0 was set.
    model->vtable = kResourceObjectVtable;
    if (flags & 1) FreeTracked(g, model.address());
    return model.address();
}
TITLE_FUNCTION(0x8211d850, DeleteModelResource);

// The number in the name is the byte offset of the returned field. A chunk with a count of 0 still
// gives a non-null address just past its count word, so a non-zero result does not prove that an
// element exists.
uint32_t GetModelField288(Guest&, ModelResourcePtr model) { return model->meshGroups; }
TITLE_FUNCTION(0x8211d1c8, GetModelField288);
uint32_t GetModelField296(Guest&, ModelResourcePtr model) { return model->skeletons; }
TITLE_FUNCTION(0x8211d1d0, GetModelField296);
uint32_t GetModelField304(Guest&, ModelResourcePtr model) { return model->materials; }
TITLE_FUNCTION(0x8211d1e0, GetModelField304);
uint32_t GetModelField312(Guest&, ModelResourcePtr model) { return model->clips; }
TITLE_FUNCTION(0x8211d1d8, GetModelField312);

// A null model gives 0 without a warning. The group is not compared with model->meshGroups, so the
// caller must pass that model's own.
uint32_t DrawableMeshGroup(ModelResourcePtr model, uint32_t group) {
    if (!model) return 0;
    const ModelMeshGroupPtr first(group);
    // A count of 0 leaves the pointer past an empty block; parts counted but
    // not there would be read from address 0. No parts at all draw nothing.
    const bool usable = first && model->meshGroupCount > 0 && (first->partCount == 0u || first->parts != 0u);
    if (!usable) {
        // strnlen bounds the read to the 256 bytes of the field, in case the name fills it without
        // a terminator.
        const std::string name(model->name, strnlen(model->name, sizeof(model->name)));
        WarnAboutNamedModelFile(
            name.empty() ? "a model file" : name,
            !first || model->meshGroupCount <= 0
                ? "the model has no mesh group; what is made of it is not shown"
                : "the model's mesh group lacks its parts; what is made of it is not shown");
        return 0;
    }
    return group;
}

// Frees only the parts. The bound materials and skeleton are borrowed and stay untouched. The
// parts pointer is not cleared, so a group may be destroyed only once.
void DestroyModelMeshGroup(Guest& g, ModelMeshGroupPtr group) {
    group->vtable = kModelMeshGroupVtable;
    const uint32_t parts = group->parts;
    if (!parts) return;
    if (Load32(parts - 4) == 0) {
        FreeTracked(g, parts - 4);
    } else {
        CallVirtual<uint32_t>(g, parts, 0, 3u);
    }
}
TITLE_FUNCTION(0x82121bf0, DestroyModelMeshGroup);

uint32_t DeleteModelMeshGroups(Guest& g, ModelMeshGroupPtr group, uint32_t flags) {
    if (flags & 2) {
        // With bit 1 set, group must be the first of its array, since the word before it is taken
        // as the count.
        const uint32_t block = group.address() - 4;
        for (uint32_t i = Load32(block); i > 0; --i) DestroyModelMeshGroup(g, group + int32_t(i - 1));
        if (flags & 1) FreeTracked(g, block);
        // The array form returns the block, 4 bytes below the group it was given.
        return block;
    }
    DestroyModelMeshGroup(g, group);
    if (flags & 1) FreeTracked(g, group.address());
    return group.address();
}
TITLE_FUNCTION(0x8211d628, DeleteModelMeshGroups);

// Stores the pointer without taking ownership. FindMaterialIndex walks count elements from it, so
// the array must hold that many and stay in place while bound.
void SetNodeRange(Guest&, ModelMeshGroupPtr group, uint32_t materials, int32_t count) {
    group->boundMaterials = materials;
    group->boundMaterialCount = count;
}
TITLE_FUNCTION(0x82121c38, SetNodeRange);

void EnableNodeOverride(Guest& g, ModelMeshGroupPtr group, uint32_t skeleton) {
    group->boundSkeleton = skeleton;
    // The skinned flag is read at this moment, so the group must be loaded before a skeleton is
    // bound. A null skeleton just clears the binding.
    if (group->skinned && skeleton) ComputeInverseBindMatrices(g, SkeletonDefinitionPtr(skeleton));
}
TITLE_FUNCTION(0x82121c48, EnableNodeOverride);

// Compares names exactly and returns the first match, so a later part with the same name is not
// found.
int32_t FindPartIndex(Guest&, ModelMeshGroupPtr group, GuestPtr<char> name) {
    // No group (a model without one) has no parts.
    if (!group) return -1;
    const uint32_t parts = group->parts;
    if (!parts || !name) return -1;
    for (uint32_t i = 0; i < uint32_t(group->partCount); ++i) {
        const uint32_t part_name = (RenderDescriptionPtr(parts) + int32_t(i))->name;
        // A part without a name counts as the empty text, so searching for "" finds the first such
        // part.
        const char* text = part_name ? GuestPtr<char>(part_name).get() : "";
        if (std::strcmp(text, name.get()) == 0) return int32_t(i);
    }
    return -1;
}
TITLE_FUNCTION(0x82121d40, FindPartIndex);

// The result indexes the materials bound by SetNodeRange; before any are bound it is -1.
int32_t FindMaterialIndex(Guest&, ModelMeshGroupPtr group, GuestPtr<char> name) {
    if (!group) return -1;
    const uint32_t materials = group->boundMaterials;
    if (!materials || !name) return -1;
    // The count is signed, so a zero or negative one skips the loop and gives -1.
    for (int32_t i = 0; i < int32_t(group->boundMaterialCount); ++i) {
        const Material& material = MaterialPtr(materials)[i];
        // An unnamed material compares as the empty text.
        const char* text = material.name.length != 0u && material.name.chars ? material.name.chars.get() : "";
        if (std::strcmp(text, name.get()) == 0) return i;
    }
    return -1;
}
TITLE_FUNCTION(0x82121cc8, FindMaterialIndex);

// Reached only through class tables of the title.
void DoNothingForMeshGroupTable(Guest&) {}
TITLE_FUNCTION(0x82121c34, DoNothingForMeshGroupTable);
void DoNothingForMeshGroupTableToo(Guest&) {}
TITLE_FUNCTION(0x82121c60, DoNothingForMeshGroupTableToo);

namespace {
using data_origin::C;
// Slots are 4 bytes wide, so + 4 and + 8 are slots 1 and 2 of the resource table. The mesh group
// table begins 4 bytes before that table and thus has room for slot 0 alone.
const TitleDatum kModelResourceClasses[] = {
    DatumU32("ModelMeshGroup vtable: delete", kModelMeshGroupVtable, GuestAddressOf<&DeleteModelMeshGroups>(),
             C),
    DatumU32("ModelResource vtable: delete", kModelResourceVtable + 4, GuestAddressOf<&DeleteModelResource>(),
             C),
    DatumU32("ModelResource vtable: load", kModelResourceVtable + 8, GuestAddressOf<&LoadModelResource>(), C),
};
TITLE_DATA_TABLE(kModelResourceClasses);

// The conversions must match what the reporting code passes: kNotModelFileFormat takes one text,
// the path given to LoadModelResource, while kUnknownChunkFormat is used without arguments.
constexpr TitleDatum kModelResourceFormats[] = {
    DatumText("model resource: unknown chunk format", kUnknownChunkFormat, "Unknown chunk", C),
    DatumText("model resource: not a model file format", kNotModelFileFormat, "%s is not a model", C),
    DatumText("skeleton: unprepared format", kUnpreparedSkeletonFormat, "Skeleton not skinned", C),
    DatumText("skeleton: bone index format", kBoneIndexFormat, "Bone %d of %d", C),
};
TITLE_DATA_TABLE(kModelResourceFormats);
}  // namespace

}  // namespace title
