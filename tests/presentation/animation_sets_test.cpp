// The figure, clip-figure and side-figure loaders and releasers over a fake
// registry of model resources keyed by name.

#include "generated/default/presentation/animation_sets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "generated/default/app/pointer_array.h"
#include "generated/default/core/system_services.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace as = title::animation_sets;

// The fake registry: resource by path; a resource's skeleton and clip list.
std::map<std::string, uint32_t> g_sets_resources;
// Records misses as well as hits, so an empty list proves that no lookup was tried.
std::vector<std::string> g_sets_lookups;
uint8_t g_sets_quit = 0;

uint32_t SetsFakeFind(Guest&, GuestPtr<char> path) {
    const std::string name = tern::memory::ReadGuestString(path.address());
    g_sets_lookups.push_back(name);
    const auto it = g_sets_resources.find(name);
    return it == g_sets_resources.end() ? 0u : it->second;
}
TITLE_FUNCTION_SYNTHETIC(SetsFakeFind);

uint8_t SetsFakeQuit(Guest&) { return g_sets_quit; }
TITLE_FUNCTION_SYNTHETIC(SetsFakeQuit);

// Bone index = the bone name's length (enough to tell the three apart), or -1 for "head".
int32_t SetsFakeBone(Guest&, uint32_t, GuestPtr<char> name) {
    // The third entry of the bone name table is the one reported as missing; it is read from guest
    // memory, so the fake follows the table's text.
    const std::string text = tern::memory::ReadGuestString(name.address());
    return text == tern::memory::ReadGuestString(as::kFigureBoneNames + 2 * as::kNameSize)
               ? -1
               : int32_t(text.size());
}
TITLE_FUNCTION_SYNTHETIC(SetsFakeBone);

class AnimationSets : public test::GuestFixture {
  protected:
    AnimationSets() {
        g_sets_resources.clear();
        g_sets_lookups.clear();
        g_sets_quit = 0;
        // With these three replaced, a loader's resource lookups, quit check and bone searches end
        // in the fakes above, and a test steers them through the globals.
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(), &TranslatedEntry<&SetsFakeFind>);
        test::PatchFunction(base(), GuestAddressOf<&IsQuitRequested>(), &TranslatedEntry<&SetsFakeQuit>);
        test::PatchFunction(base(), GuestAddressOf<&FindSkeletonBone>(), &TranslatedEntry<&SetsFakeBone>);
    }
    // A model resource whose skeleton and first clip are distinct fake words.
    uint32_t AddResource(const std::string& name) {
        auto model = New<ModelResource>();
        model->skeletons = Alloc(16);
        model->clips = Alloc(16);
        // Adding a name again replaces the earlier resource. ClipOf reads the same map as the fake
        // lookup, so expectations still hold if two table names are equal.
        g_sets_resources[name] = model.address();
        return model.address();
    }
    uint32_t ClipOf(const std::string& name) { return ModelResourcePtr(g_sets_resources.at(name))->clips; }
    uint32_t SkeletonOf(const std::string& name) {
        return ModelResourcePtr(g_sets_resources.at(name))->skeletons;
    }
    std::string Text(uint32_t address) { return tern::memory::ReadGuestString(address); }
    std::string BaseName(int j) {
        return Text(as::kFigureBaseClipNames + as::kBaseClipNameSize * uint32_t(j));
    }
    // Builds the expected name without using the guest's format string, so a wrong format shows
    // up. Base name 7 in set 3 becomes that name followed by "_3.x".
    std::string ClipName(int j, int n) { return BaseName(j) + "_" + std::to_string(n) + ".x"; }
    void AddEverything() {
        AddResource(Text(as::kFigureModelName));
        AddResource(Text(as::kClipFigureModelName));
        AddResource(Text(as::kSideFigureModelName));
        for (int n = 1; n <= 5; ++n)
            for (int j = 0; j < as::kFigureClipsPerSet; ++j) AddResource(ClipName(j, n));
        for (uint32_t i = 0; i < 2; ++i) AddResource(Text(as::kClipFigureClipNames + as::kNameSize * i));
        for (uint32_t i = 0; i < 5; ++i) AddResource(Text(as::kSideFigureClipNames + as::kNameSize * i));
    }
    GuestPtr<PointerArray> Array(uint32_t word) { return GuestPtr<PointerArray>(Load32(word)); }
};

TEST_F(AnimationSets, FigureSetsHoldTheClipNamedFromEachBaseNameAndSetNumber) {
    AddEverything();
    LoadFigureClipSets(guest());
    EXPECT_EQ(Load32(as::kFigureSkeleton), SkeletonOf(Text(as::kFigureModelName)));
    EXPECT_EQ(int32_t(Load32(as::kFigureBoneIndices)), int32_t(Text(as::kFigureBoneNames).size()));
    // Offset 8 is the third bone index, the name for which the fake returns -1; the loader stores
    // that value unchanged.
    EXPECT_EQ(int32_t(Load32(as::kFigureBoneIndices + 8)), -1);
    EXPECT_EQ(Load32(as::kFigureSideMarks), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(as::kFigureSideMarks + 4), 0xFFFFFFFFu);
    for (int n = 1; n <= 5; ++n) {
        // Names number the sets from 1 but the table starts at 0, with 4 bytes per word: set 3 is
        // at offset 8.
        auto set = Array(as::kFigureClipSets + 4 * uint32_t(n - 1));
        ASSERT_TRUE(set);
        ASSERT_EQ(int32_t(set->count), 172);
        for (int j = 0; j < 172; ++j)
            ASSERT_EQ(GetPointerArrayAt(guest(), set, j), ClipOf(ClipName(j, n)))
                << "set " << n << " entry " << j;
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(AnimationSets, ClipFigureAndSideFigureTablesHoldTheirNamedClips) {
    AddEverything();
    LoadClipFigureClips(guest());
    LoadSideFigureClips(guest());
    EXPECT_EQ(Load32(as::kClipFigureSkeleton), SkeletonOf(Text(as::kClipFigureModelName)));
    EXPECT_EQ(Load32(as::kSideFigureSkeleton), SkeletonOf(Text(as::kSideFigureModelName)));
    // The globals hold the address of a pointer array, not the clips themselves, so an array is
    // loaded first and its count checked before entries are read.
    auto clip = Array(as::kClipFigureClips);
    ASSERT_TRUE(clip);
    ASSERT_EQ(int32_t(clip->count), 2);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(GetPointerArrayAt(guest(), clip, int32_t(i)),
                  ClipOf(Text(as::kClipFigureClipNames + as::kNameSize * i)));
    auto side = Array(as::kSideFigureClips);
    ASSERT_TRUE(side);
    ASSERT_EQ(int32_t(side->count), 5);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(GetPointerArrayAt(guest(), side, int32_t(i)),
                  ClipOf(Text(as::kSideFigureClipNames + as::kNameSize * i)));
}

TEST_F(AnimationSets, AMissingResourceLeavesItsEntryNull) {
    AddEverything();
    // Entry 7 of set 3 goes missing. Checking entry 8 as well shows that the gap keeps its place
    // and later clips do not shift down.
    g_sets_resources.erase(ClipName(7, 3));
    g_sets_resources.erase(Text(as::kFigureModelName));
    LoadFigureClipSets(guest());
    EXPECT_EQ(Load32(as::kFigureSkeleton), 0u);
    // The fake ignores the skeleton it is given and would return this name's length, so the -1 is
    // the loader's own answer to a missing figure model.
    EXPECT_EQ(int32_t(Load32(as::kFigureBoneIndices)), -1);
    EXPECT_EQ(GetPointerArrayAt(guest(), Array(as::kFigureClipSets + 8), 7), 0u);
    EXPECT_EQ(GetPointerArrayAt(guest(), Array(as::kFigureClipSets + 8), 8), ClipOf(ClipName(8, 3)));
    ReleaseFigureClipSets(guest());
}

TEST_F(AnimationSets, WithAQuitPendingEveryTableStaysNullAndTheFigureGlobalsAreUntouched) {
    AddEverything();
    const uint32_t skeleton = Alloc(16);
    Store32(as::kFigureSkeleton, skeleton);
    Store32(as::kFigureSideMarks, 5);
    Store32(as::kFigureSideMarks + 4, 6);
    // The marker values tell two outcomes apart: the clip table words must be overwritten with 0
    // even when quitting, while the skeleton and side marks set above must keep their values.
    for (uint32_t n = 0; n < 5; ++n) Store32(as::kFigureClipSets + 4 * n, 0xDEAD0000u);
    Store32(as::kClipFigureClips, 0xDEAD0000u);
    Store32(as::kSideFigureClips, 0xDEAD0000u);
    g_sets_quit = 1;
    // Taken after the test's own allocations, so any difference at the end would be memory the
    // loaders took despite the quit.
    const uint32_t before = heap().bytes_in_use();
    LoadFigureClipSets(guest());
    LoadClipFigureClips(guest());
    LoadSideFigureClips(guest());
    for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(Load32(as::kFigureClipSets + 4 * n), 0u);
    EXPECT_EQ(Load32(as::kClipFigureClips), 0u);
    EXPECT_EQ(Load32(as::kSideFigureClips), 0u);
    EXPECT_EQ(Load32(as::kFigureSkeleton), skeleton);
    EXPECT_EQ(Load32(as::kFigureSideMarks), 5u);
    EXPECT_EQ(Load32(as::kFigureSideMarks + 4), 6u);
    EXPECT_TRUE(g_sets_lookups.empty());
    EXPECT_EQ(heap().bytes_in_use(), before);
}

TEST_F(AnimationSets, ReleasesFreeEverythingOnceAndClearTheirGlobals) {
    AddEverything();
    // Measured with the fake resources already allocated. Ending above this would mean a leaked
    // table; ending below it would mean that a release freed a resource's memory, which the tables
    // merely point to.
    const uint32_t baseline = heap().bytes_in_use();
    LoadFigureClipSets(guest());
    LoadClipFigureClips(guest());
    LoadSideFigureClips(guest());
    const uint32_t clip_skeleton = Load32(as::kClipFigureSkeleton);
    // The second round releases globals that the first has already cleared. It must free nothing
    // more and add no report, which the unchanged byte count and the final ReportCount check.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ReleaseClipFigureClips(guest());
        ReleaseFigureClipSets(guest());
        ReleaseSideFigureClips(guest());
        EXPECT_EQ(heap().bytes_in_use(), baseline);
        for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(Load32(as::kFigureClipSets + 4 * n), 0u);
        EXPECT_EQ(Load32(as::kFigureSkeleton), 0u);
        EXPECT_EQ(Load32(as::kClipFigureClips), 0u);
        EXPECT_EQ(Load32(as::kClipFigureSkeleton), clip_skeleton);  // kept
        EXPECT_EQ(Load32(as::kSideFigureClips), 0u);
        EXPECT_EQ(Load32(as::kSideFigureSkeleton), 0u);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

// A formatted clip name longer than the buffer is reported and never looked
// up; a clip-figure name is copied as text, not used as a format.
TEST_F(AnimationSets, ClipNamesAreFormattedBoundedAndCopiedVerbatim) {
    AddEverything();
    // "%70s" pads a base name to at least 70 characters, too long for the buffer. All 5 times 172
    // = 860 clip names fail, one report for each, yet the sets are still created with null
    // entries.
    tern::memory::WriteGuestString(as::kClipNameFormat, "%70s_%d", as::kNameSize);
    LoadFigureClipSets(guest());
    EXPECT_EQ(ReportCount(), 5u * 172u);
    EXPECT_EQ(g_sets_lookups.size(), 1u);  // the figure model only
    EXPECT_EQ(GetPointerArrayAt(guest(), Array(as::kFigureClipSets), 0), 0u);
    ReleaseFigureClipSets(guest());

    // Used as a format, this name would read arguments that were never passed, and "%n" would
    // write through one. The lookup succeeds only if the text reaches it unchanged, because the
    // resource is registered under exactly these characters.
    tern::memory::WriteGuestString(as::kClipFigureClipNames, "a%s%n%d", as::kNameSize);
    AddResource("a%s%n%d");
    LoadClipFigureClips(guest());
    EXPECT_EQ(GetPointerArrayAt(guest(), Array(as::kClipFigureClips), 0), ClipOf("a%s%n%d"));
    ReleaseClipFigureClips(guest());
}

}  // namespace
