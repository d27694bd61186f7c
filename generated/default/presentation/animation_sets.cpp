/*
 * Fills fixed guest words with the skeletons and clip arrays of three kinds of figure, and frees
 * the arrays again. Each loader zeroes its array words, stops if a quit is pending, then looks up
 * a skeleton and fills new pointer arrays with clips found by name. A missing model or clip leaves
 * 0 in its place, so readers must expect null words. Release before loading again, because the
 * loaders overwrite the array words without freeing what they point to. The tables at the end
 * supply names and the clip-name format.
 */
#include "generated/default/presentation/animation_sets.h"

#include <array>
#include <cstdio>
#include <string>

#include "generated/default/app/pointer_array.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"

namespace title {

using namespace animation_sets;

namespace {

bool QuitIsPending(Guest& g) { return CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0; }

// The registered model resource at `path` (a guest text), 0 when missing.
uint32_t FindModel(Guest& g, uint32_t path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), path);
}
uint32_t SkeletonOf(Guest& g, uint32_t resource) {
    return resource ? CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField296>(), resource) : 0u;
}
// The first clip of the resource's clip list, 0 without a resource.
uint32_t ClipOfResource(Guest& g, uint32_t resource) {
    return resource ? CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField312>(), resource) : 0u;
}

// Looks a clip up by a host-formatted name copied into a guest buffer; a name
// that does not fit the buffer is reported and not looked up.
uint32_t ClipByName(Guest& g, const char* text, int length) {
    // snprintf returns the length the whole text would have had, so 64 or more means the buffer
    // holds a cut-off name, and a negative value means formatting failed. The longest accepted
    // name is 63 characters plus terminator.
    if (length < 0 || uint32_t(length) >= kClipNameBufferSize) {
        AssertMsg(g, 0u, kClipNameTooLongMessage, uint32_t(length));
        return 0;
    }
    StackBuffer buffer(g, kClipNameBufferSize);
    tern::memory::WriteGuestString(buffer.address(), std::string_view(text, size_t(length)),
                                   kClipNameBufferSize);
    return ClipOfResource(g, FindModel(g, buffer.address()));
}

// A new pointer array record of `count` entries, 0 when either allocation failed.
GuestPtr<PointerArray> NewArray(Guest& g, int32_t count) {
    // The caller owns the result and keeps its address in a table word, from which ReleaseArrayAt
    // frees both allocations.
    GuestPtr<PointerArray> array(AllocTracked(g, sizeof(PointerArray)));
    if (!array) return array;
    array->count = 0;
    // Cleared before the call, so that 0 afterwards shows the entry storage was not allocated.
    array->words = 0u;
    InitPointerArray(g, array, count);
    if (array->words == 0u) {
        FreeTracked(g, array.address());
        return GuestPtr<PointerArray>(0u);
    }
    return array;
}

// The entry storage goes first, since only the record knows where it is. Zeroing the word makes a
// second release do nothing.
void ReleaseArrayAt(Guest& g, uint32_t word) {
    const uint32_t array = Load32(word);
    if (array) {
        FreePointerArray(g, GuestPtr<PointerArray>(array));
        FreeTracked(g, array);
    }
    Store32(word, 0u);
}

}  // namespace

// Builds five arrays of 172 clips, 860 name lookups in all. The words are zeroed before the quit
// check, so a load cut short leaves nothing for ReleaseFigureClipSets to free.
void LoadFigureClipSets(Guest& g) {
    for (uint32_t n = 0; n < kFigureClipSetCount; ++n) Store32(kFigureClipSets + 4 * n, 0u);
    if (QuitIsPending(g)) return;
    const uint32_t skeleton = SkeletonOf(g, FindModel(g, kFigureModelName));
    Store32(kFigureSkeleton, skeleton);
    for (uint32_t i = 0; i < 3; ++i) {
        // Indices follow the order of the bone names in the data table: root, hand_r, head.
        // Without a skeleton each one is -1.
        const int32_t index = skeleton ? CallGuest<int32_t>(g, GuestAddressOf<&FindSkeletonBone>(), skeleton,
                                                            kFigureBoneNames + kNameSize * i)
                                       : -1;
        Store32(kFigureBoneIndices + 4 * i, uint32_t(index));
    }
    Store32(kFigureSideMarks, 0xFFFFFFFFu);
    Store32(kFigureSideMarks + 4, 0xFFFFFFFFu);
    const std::string format = tern::memory::ReadGuestString(kClipNameFormat, kNameSize);
    for (uint32_t n = 1; n <= kFigureClipSetCount; ++n) {
        GuestPtr<PointerArray> set = NewArray(g, kFigureClipsPerSet);
        // Set n lives in word n - 1. A set that could not be allocated keeps 0 there, and the
        // remaining sets still load.
        Store32(kFigureClipSets + 4 * (n - 1), set.address());
        if (!set) continue;
        for (int32_t j = 0; j < kFigureClipsPerSet; ++j) {
            const std::string base = tern::memory::ReadGuestString(
                kFigureBaseClipNames + kBaseClipNameSize * uint32_t(j), kNameSize);
            std::array<char, kClipNameBufferSize> name{};
            // The format must take a string, then an int. Base name anims/fig12 in set 3 gives
            // anims/fig12_3.x; the longest name, anims/fig171_5.x, has 16 characters.
            const int length = std::snprintf(name.data(), name.size(), format.c_str(), base.c_str(), int(n));
            SetPointerArrayAt(g, set, j, ClipByName(g, name.data(), length));
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(LoadFigureClipSets);

// The skeleton is stored before the array is made, so it is there even when that allocation fails.
void LoadClipFigureClips(Guest& g) {
    Store32(kClipFigureClips, 0u);
    if (QuitIsPending(g)) return;
    Store32(kClipFigureSkeleton, SkeletonOf(g, FindModel(g, kClipFigureModelName)));
    GuestPtr<PointerArray> clips = NewArray(g, kClipFigureClipCount);
    Store32(kClipFigureClips, clips.address());
    if (!clips) return;
    for (int32_t i = 0; i < kClipFigureClipCount; ++i) {
        // The name is copied as text, never used as a format.
        const std::string text = tern::memory::ReadGuestString(kClipFigureClipNames + kNameSize * uint32_t(i),
                                                               kClipNameBufferSize);
        std::array<char, kClipNameBufferSize> name{};
        const int length = std::snprintf(name.data(), name.size(), "%s", text.c_str());
        SetPointerArrayAt(g, clips, i, ClipByName(g, name.data(), length));
    }
}
TITLE_FUNCTION_SYNTHETIC(LoadClipFigureClips);

// These names need no formatting, so their guest addresses go straight to FindModel. Their order
// in the data table fixes the clip numbers: 0 is side_idle, 4 is side_wave.
void LoadSideFigureClips(Guest& g) {
    Store32(kSideFigureClips, 0u);
    if (QuitIsPending(g)) return;
    Store32(kSideFigureSkeleton, SkeletonOf(g, FindModel(g, kSideFigureModelName)));
    GuestPtr<PointerArray> clips = NewArray(g, kSideFigureClipCount);
    Store32(kSideFigureClips, clips.address());
    if (!clips) return;
    for (int32_t i = 0; i < kSideFigureClipCount; ++i)
        SetPointerArrayAt(g, clips, i,
                          ClipOfResource(g, FindModel(g, kSideFigureClipNames + kNameSize * uint32_t(i))));
}
TITLE_FUNCTION_SYNTHETIC(LoadSideFigureClips);

// The skeleton word is only cleared, not freed. Bone indices and side marks keep their values.
void ReleaseFigureClipSets(Guest& g) {
    for (uint32_t n = 0; n < kFigureClipSetCount; ++n) ReleaseArrayAt(g, kFigureClipSets + 4 * n);
    Store32(kFigureSkeleton, 0u);
}
TITLE_FUNCTION_SYNTHETIC(ReleaseFigureClipSets);

void ReleaseClipFigureClips(Guest& g) { ReleaseArrayAt(g, kClipFigureClips); }
TITLE_FUNCTION_SYNTHETIC(ReleaseClipFigureClips);

void ReleaseSideFigureClips(Guest& g) {
    ReleaseArrayAt(g, kSideFigureClips);
    Store32(kSideFigureSkeleton, 0u);
}
TITLE_FUNCTION_SYNTHETIC(ReleaseSideFigureClips);

namespace {

// The 172 base clip names: "anims/fig0" to "anims/fig171".
struct BaseNames {
    // The longest name, anims/fig171, takes 12 of the 16 bytes; a longer stem must still fit.
    char text[kFigureClipsPerSet][kBaseClipNameSize];
    size_t length[kFigureClipsPerSet];
};
constexpr BaseNames MakeBaseNames() {
    BaseNames names{};
    constexpr char kStem[] = "anims/fig";
    for (int j = 0; j < kFigureClipsPerSet; ++j) {
        size_t k = 0;
        for (; kStem[k] != 0; ++k) names.text[j][k] = kStem[k];
        if (j >= 100) names.text[j][k++] = char('0' + j / 100);
        // The test is on j, not on the tens digit, so 105 keeps its middle zero: 1, then 105 / 10
        // % 10 = 0, then 5.
        if (j >= 10) names.text[j][k++] = char('0' + j / 10 % 10);
        names.text[j][k++] = char('0' + j % 10);
        names.length[j] = k;
    }
    return names;
}
constexpr BaseNames kBaseNames = MakeBaseNames();

// Expands to one datum per name, J from 0 to 171, placed 16 * J bytes past the base address. The
// views point into kBaseNames, which must outlive the table.
template <size_t... J>
constexpr std::array<TitleDatum, sizeof...(J)> BaseNameData(std::index_sequence<J...>) {
    return {DatumText("presentation: figure base clip name", kFigureBaseClipNames + kBaseClipNameSize * J,
                      std::string_view(kBaseNames.text[J], kBaseNames.length[J]), data_origin::C)...};
}
constexpr auto kBaseNameData = BaseNameData(std::make_index_sequence<kFigureClipsPerSet>());
TITLE_DATA_TABLE(kBaseNameData);

using data_origin::C;
// Entry k of a name list sits 32 * k bytes past its base, the stride the loaders use. A clip added
// here is not loaded until the matching count constant is raised.
constexpr TitleDatum kAnimationSetData[] = {
    DatumText("presentation: figure model", kFigureModelName, "models/figure.x", C),
    DatumText("presentation: clip figure model", kClipFigureModelName, "clipfigure.mdl", C),
    DatumText("presentation: clip figure clip 1", kClipFigureClipNames, "clipfigure_a", C),
    DatumText("presentation: clip figure clip 2", kClipFigureClipNames + kNameSize, "clipfigure_b", C),
    DatumText("presentation: side figure clip 1", kSideFigureClipNames, "side_idle", C),
    DatumText("presentation: side figure clip 2", kSideFigureClipNames + kNameSize, "side_cheer", C),
    DatumText("presentation: side figure clip 3", kSideFigureClipNames + 2 * kNameSize, "side_clap", C),
    DatumText("presentation: side figure clip 4", kSideFigureClipNames + 3 * kNameSize, "side_sigh", C),
    DatumText("presentation: side figure clip 5", kSideFigureClipNames + 4 * kNameSize, "side_wave", C),
    DatumText("presentation: figure bone 1", kFigureBoneNames, "root", C),
    DatumText("presentation: figure bone 2", kFigureBoneNames + kNameSize, "hand_r", C),
    DatumText("presentation: figure bone 3", kFigureBoneNames + 2 * kNameSize, "head", C),
    DatumText("presentation: clip name format", kClipNameFormat, "%s_%d.x", C),
    DatumText("presentation: clip name too long", kClipNameTooLongMessage, "Clip name too long (%d)", C),
    DatumU32("presentation: figure side mark 0", kFigureSideMarks, 0xFFFFFFFFu, C),
    DatumU32("presentation: figure side mark 1", kFigureSideMarks + 4, 0xFFFFFFFFu, C),
};
TITLE_DATA_TABLE(kAnimationSetData);

}  // namespace

}  // namespace title
