// The render resource sets: every model optional and looked up quietly on the
// calling thread only, the shared textures bound into every material of their
// model, and the definition groups' calls in their order.

#include "generated/default/render/render_resource_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generated/default/effects/model_material_binding.h"
#include "generated/default/models/material.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/render/model_object_fixture.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace title::team_render_data;

struct DefinitionCallSeen {
    uint32_t model;
    std::string prefix;  // "-" for none
    std::string name;
    uint8_t quiet;
};

struct SetsSeen {
    std::vector<DefinitionCallSeen> calls;
    // A find made meanwhile by another thread (a context of its own).
    uint32_t otherThreadLocalStorage = 0;
    size_t otherThreadReports = 0;
    std::function<size_t()> reportCount;
};
SetsSeen& Seen() {
    static SetsSeen seen;
    return seen;
}

std::string TextOrDash(uint32_t text) { return text ? tern::memory::ReadGuestString(text) : "-"; }

void SetsFakeBinding(Guest& g, uint32_t model, uint32_t prefix, uint32_t name) {
    Seen().calls.push_back({model, TextOrDash(prefix), TextOrDash(name), QuietResourceLookup(g)});
    if (Seen().otherThreadLocalStorage != 0 && Seen().calls.size() == 1) {
        PPCContext other = g.ctx;
        // The other thread's processor block points at its own local storage.
        const uint32_t block = Seen().otherThreadLocalStorage + 64;
        Store32(block, Seen().otherThreadLocalStorage);
        other.r13.u64 = block;
        Guest elsewhere{other, g.base};
        const size_t before = Seen().reportCount();
        FindResourceKind7(elsewhere, GuestPtr<char>(kSharedTexturesModel));
        Seen().otherThreadReports = Seen().reportCount() - before;
    }
}
TITLE_FUNCTION_SYNTHETIC(SetsFakeBinding);

// The binding has no entry of the image, so the fake replaces it through the
// resolver, for the length of one test.
class BindingOverride {
  public:
    BindingOverride()
        : address_(GuestAddressOf<&BindModelMaterialTextures>()),
          replaced_(tern::runtime::OverrideFunction(address_, &TranslatedEntry<&SetsFakeBinding>)) {}
    ~BindingOverride() { tern::runtime::OverrideFunction(address_, replaced_); }

  private:
    uint32_t address_;
    PPCFunc* replaced_;
};

class ResourceSetsWithoutModels : public test::GuestFixture {
  protected:
    ResourceSetsWithoutModels() {
        Seen() = SetsSeen{};
        Seen().reportCount = [this] { return ReportCount(); };
    }
    BindingOverride binding_;
};

TEST_F(ResourceSetsWithoutModels, EveryCallReturnsQuietlyAndTheFlagEndsClear) {
    for (uint8_t before : {0, 1}) {
        Seen().calls.clear();
        Seen().otherThreadLocalStorage = Alloc(128);
        ClearReports();
        SetQuietResourceLookup(guest(), before);
        LoadRenderResourceSets(guest());
        EXPECT_EQ(QuietResourceLookup(guest()), 0) << int(before);
        ASSERT_EQ(Seen().calls.size(), 30u);
        for (const DefinitionCallSeen& c : Seen().calls) {
            EXPECT_EQ(c.model, 0u);
            EXPECT_EQ(c.quiet, 1);
        }
        // The other thread's miss is reported; the run's own misses are not,
        // only the presence check's 172 x 5 assertions.
        EXPECT_EQ(Seen().otherThreadReports, 1u);
        EXPECT_EQ(ReportCount(), 172u * 5u + Seen().otherThreadReports);
    }
}

class ResourceSetsWithModels : public test::ModelObjectFixture {
  protected:
    ResourceSetsWithModels() { Seen() = SetsSeen{}; }
    BindingOverride binding_;
    std::string SetText(uint32_t first, uint32_t i) { return Text(first + i * kSetTextSize); }
};

TEST_F(ResourceSetsWithModels, TheSharedModelGetsItsTexturesAndTheGroupsTheirDefinitions) {
    const uint32_t model = MakeModel({"body"}, {{"a", ""}, {"b", ""}, {"c", ""}}, 1);
    ModelResourcePtr resource(model);
    ModelMeshGroupPtr group(resource->meshGroups);
    resource->materials = group->boundMaterials;
    group->boundMaterials = 0u;
    group->boundMaterialCount = 0;
    test::Fakes().modelResource = model;
    const uint32_t a = Texture(SetText(kSharedTexturePaths, 0));
    const uint32_t b = Texture(SetText(kSharedTexturePaths, 1));
    const uint32_t c = Texture(SetText(kSharedTexturePaths, 2));
    const uint32_t d = Description(Text(kSharedModelDescription));
    Store32(render_manager_data::kDrawDescriptionLibraryGlobal, Alloc(16));

    LoadRenderResourceSets(guest());

    for (int32_t i = 0; i < 3; ++i) {
        MaterialPtr m = MaterialPtr(resource->materials) + i;
        EXPECT_EQ(uint32_t(m->effect), d);
        EXPECT_EQ(uint32_t(m->samplerTextures[0]), a);
        EXPECT_EQ(uint32_t(m->samplerTextures[1]), b);
        EXPECT_EQ(uint32_t(m->samplerTextures[2]), 0u);
        EXPECT_EQ(uint32_t(m->samplerTextures[3]), c);
    }
    EXPECT_EQ(uint32_t(group->boundMaterials), uint32_t(resource->materials));
    EXPECT_EQ(int32_t(group->boundMaterialCount), 3);
    EXPECT_EQ(uint32_t(group->boundSkeleton), uint32_t(resource->skeletons));

    ASSERT_EQ(Seen().calls.size(), 30u);
    const std::string shared = Text(kSharedDescriptionName);
    const std::string group2_prefix = SetText(kGroupPrefixes, 3);
    for (size_t i = 0; i < 30; ++i) {
        const DefinitionCallSeen& call = Seen().calls[i];
        EXPECT_EQ(call.model, model) << i;
        // Group 1 names its first two descriptions; everything else takes the shared one.
        EXPECT_EQ(call.name, i < 2 ? SetText(kGroupOneDescriptions, uint32_t(i)) : shared) << i;
        if (i >= 3 && i < 16) {
            EXPECT_EQ(call.prefix, group2_prefix) << i;  // group 2
        } else if (i >= 16 && i < 22) {
            EXPECT_EQ(call.prefix, "-") << i;  // group 3, calls 1 to 6
        } else if (i == 22) {
            EXPECT_EQ(call.prefix, group2_prefix);  // group 3, call 7
        }
    }
    EXPECT_NE(Seen().calls[23].prefix, Seen().calls[24].prefix);
    // Every numbered name model is there, so the presence check is silent.
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
