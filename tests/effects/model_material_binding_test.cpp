/*
 * Checks how BindModelMaterialTextures fills the materials of a model. A shared texture, looked up
 * by name and vertex kinds in the draw description library, goes into each material's effect; a
 * material's own texture, looked up by a path made of prefix and texture name, goes into its first
 * sampler slot. The registry lookup is replaced by a fake that answers from g_textures and logs to
 * g_asked. MakeModel builds the guest model and points materials_ and table_ at its parts, so it
 * has to run before a test reads them.
 */
#include "generated/default/effects/model_material_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/text_data.h"
#include "generated/default/models/material.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// The registered kind-1 textures, and every path asked for.
std::map<std::string, uint32_t> g_textures;
std::vector<std::string> g_asked;

uint32_t FakeFindResourceKind1(Guest&, GuestPtr<char> path) {
    // Logged before the lookup, so paths that are not registered show up as well.
    g_asked.push_back(path.get());
    const auto it = g_textures.find(path.get());
    return it == g_textures.end() ? 0 : it->second;
}
TITLE_FUNCTION_SYNTHETIC(FakeFindResourceKind1);

// Marks a field as not written. Zero could not do that, because the binding stores 0 for a texture
// it does not find.
constexpr uint32_t kUntouched = 0xDEAD0000;
constexpr uint32_t kMask = 0x13;  // the first part's vertex kinds
// A plain marker value, expected to arrive unchanged in the table's boundSkeleton.
constexpr uint32_t kSkeleton = 0x5550;

class MaterialBinding : public test::GuestFixture {
  protected:
    MaterialBinding() {
        // Both globals outlive a test, so each one starts by resetting them; the capacity test
        // adds an entry of its own.
        g_textures = {{"tex/ball.dds", 0x1111}, {"tex/skin.dds", 0x2222}, {"tex/plain", 0x3333}};
        g_asked.clear();
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind1>(),
                            &TranslatedEntry<&FakeFindResourceKind1>);

        // The texture cache holds "shiny" for the first part's kinds and
        // "other" for different ones.
        library_ = New<DrawDescriptionLibrary>();
        // AddDrawObject appends at count, so the library must start zeroed.
        std::memset(static_cast<void*>(library_.get()), 0, sizeof(DrawDescriptionLibrary));
        // Placed first, so that a lookup ignoring name and kinds would return this object instead
        // of "shiny".
        AddDrawObject("other", 0x40);
        shiny_ = AddDrawObject("shiny", kMask);
        // The lookup reaches the library through this global pointer, not through an argument.
        Store32(text_data::kDrawDescriptionLibraryPointer, library_.address());
    }

    uint32_t AddDrawObject(const char* name, uint32_t key) {
        const int32_t i = library_->count;
        auto d = New<DrawDescription>();
        std::memset(static_cast<void*>(d.get()), 0, sizeof(DrawDescription));
        d->key = key;
        // Names and descriptions are parallel arrays: index i in both belongs to the same object.
        library_->names[i] = GuestText(name);
        library_->descriptions[i] = d.address();
        library_->count = i + 1;
        return d.address();
    }

    // A model of the given materials' texture names (nullopt: none), with a
    // part table of `parts` parts unless `with_table` is false.
    ModelResourcePtr MakeModel(const std::vector<std::optional<std::string>>& names, bool with_table,
                               uint32_t parts) {
        auto model = New<ModelResource>();
        std::memset(static_cast<void*>(model.get()), 0, sizeof(ModelResource));
        std::strcpy(model->name, "models/ball");
        const uint32_t count = uint32_t(names.size());
        // At least one material is allocated, so an empty name list does not ask for a block of
        // size 0.
        materials_ = MaterialPtr(Alloc(uint32_t(sizeof(Material)) * (count ? count : 1)));
        for (uint32_t i = 0; i < count; ++i) {
            const MaterialPtr m = materials_ + int32_t(i);
            std::memset(static_cast<void*>(m.get()), 0, sizeof(Material));
            m->effect = kUntouched;
            m->samplerTextures[0] = kUntouched;
            // A null name stands for a material without a texture, which the binding has to skip.
            m->textureNames[0] = names[i] ? GuestText(*names[i]) : 0u;
        }
        model->materialCount = int32_t(count);
        model->materials = materials_.address();
        model->skeletons = kSkeleton;
        if (with_table) {
            table_ = New<ModelMeshGroup>();
            std::memset(static_cast<void*>(table_.get()), 0, sizeof(ModelMeshGroup));
            table_->partCount = parts;
            // With no parts the table's parts pointer stays null, so the binding must check
            // partCount before reading a first entry.
            if (parts) {
                const RenderDescriptionPtr entries(Alloc(uint32_t(sizeof(RenderDescription)) * parts));
                std::memset(static_cast<void*>(entries.get()), 0, sizeof(RenderDescription) * parts);
                const uint32_t mesh = Alloc(16);
                // The vertex kinds sit at offset 8 of the mesh. Only the first entry gets a mesh;
                // later ones stay zeroed, so the shared lookup must use the first.
                Store32(mesh + 8, kMask);
                entries->mesh = mesh;
                table_->parts = entries.address();
            }
            model->meshGroups = table_.address();
        }
        return model;
    }

    // Null stays address 0, which tells a missing argument from an empty string.
    uint32_t Text(const char* text) { return text ? GuestText(text) : 0; }

    GuestPtr<DrawDescriptionLibrary> library_;
    uint32_t shiny_ = 0;
    MaterialPtr materials_;
    ModelMeshGroupPtr table_;
};

TEST_F(MaterialBinding, EachMaterialGetsTheSharedAndItsOwnTexture) {
    const std::vector<std::optional<std::string>> names = {
        "ball.tga",                      // extension replaced
        "#/skin.tga",                    // skip marker dropped
        "missing.tga",                   // not registered: null, reported
        "plain",                         // no source extension: used as composed
        std::nullopt,                    // no texture name: own texture untouched
        std::string(300, 'x') + ".tga",  // too long: refused, null, reported
    };
    const uint32_t kBall = 0x1111, kSkin = 0x2222, kPlain = 0x3333, kNone = 0;
    struct Case {
        const char* prefix;
        const char* texture;
        bool with_table;
        uint32_t parts;
        bool shared_found;
        std::vector<uint32_t> own;  // per material
        std::vector<std::string> asked;
        size_t reports;
    };
    const std::vector<uint32_t> resolved = {kBall, kSkin, kNone, kPlain, kUntouched, kNone};
    // Four paths for six materials: the one without a name and the one too long never reach the
    // registry.
    const std::vector<std::string> asked = {"tex/ball.dds", "tex/skin.dds", "tex/missing.dds", "tex/plain"};
    const std::vector<uint32_t> untouched(names.size(), kUntouched);
    // With a prefix, the unregistered and the overlong texture give 2 reports, and an absent
    // shared texture makes it 3. Without a prefix no own texture is resolved, so only the shared
    // lookup can report.
    const Case cases[] = {
        // Neither: only the table's members; shared textures cleared.
        {nullptr, nullptr, true, 2, false, untouched, {}, 0},
        {nullptr, "shiny", true, 2, true, untouched, {}, 0},
        {nullptr, "absent", true, 2, false, untouched, {}, 1},
        {"tex/", nullptr, true, 2, false, resolved, asked, 2},
        {"tex/", "shiny", true, 1, true, resolved, asked, 2},
        {"tex/", "absent", true, 1, false, resolved, asked, 3},
        // No part table, or one without parts: no shared texture is looked up.
        {"tex/", "shiny", false, 0, false, resolved, asked, 2},
        {"tex/", "shiny", true, 0, false, resolved, asked, 2},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.prefix ? c.prefix : "-") + " " +
                                  (c.texture ? c.texture : "-") + " table " + std::to_string(c.with_table) +
                                  " parts " + std::to_string(c.parts);
        g_asked.clear();
        ClearReports();
        // MakeModel sets table_ only when a table is wanted; otherwise the previous case's table
        // would remain.
        table_ = nullptr;
        const ModelResourcePtr model = MakeModel(names, c.with_table, c.parts);
        BindModelMaterialTextures(guest(), model, GuestPtr<char>(Text(c.prefix)),
                                  GuestPtr<char>(Text(c.texture)));

        for (size_t i = 0; i < names.size(); ++i) {
            const MaterialPtr m = materials_ + int32_t(i);
            // A shared texture that is not found, or not looked up, is stored as 0, so kUntouched
            // must not survive in effect.
            EXPECT_EQ(uint32_t(m->effect), c.shared_found ? shiny_ : 0u) << label << " material " << i;
            EXPECT_EQ(uint32_t(m->samplerTextures[0]), c.own[i]) << label << " material " << i;
        }
        EXPECT_EQ(g_asked, c.asked) << label;
        EXPECT_EQ(ReportCount(), c.reports) << label;
        // The table's members are filled in every case that has a table, even with no parts or
        // with neither name given.
        if (c.with_table) {
            EXPECT_EQ(uint32_t(table_->boundMaterials), materials_.address()) << label;
            EXPECT_EQ(int32_t(table_->boundMaterialCount), int32_t(names.size())) << label;
            EXPECT_EQ(uint32_t(table_->boundSkeleton), kSkeleton) << label;
        }
    }
}

TEST_F(MaterialBinding, ANullModelIsReportedAndNothingChanges) {
    BindModelMaterialTextures(guest(), nullptr, GuestPtr<char>(GuestText("tex/")),
                              GuestPtr<char>(GuestText("shiny")));
    EXPECT_EQ(ReportCount(), 1u);
    // The report names the shared texture, the only clue to the caller when there is no model.
    EXPECT_NE(reports().at(0).text.find("shiny"), std::string::npos);
    EXPECT_TRUE(g_asked.empty());
}

TEST_F(MaterialBinding, APathOfExactlyTheCapacityIsKeptAndOneMoreIsRefused) {
    // prefix "tex/" (4) + name: the composed path before the extension swap.
    const std::string fits = std::string(kMaterialPathCapacity - 4 - 4, 'a') + ".tga";
    const std::string over = std::string(kMaterialPathCapacity - 4 - 4 + 1, 'a') + ".tga";
    // ".dds" is as long as ".tga", so the path asked for has the full capacity too.
    g_textures["tex/" + fits.substr(0, fits.size() - 4) + ".dds"] = 0x4444;
    const ModelResourcePtr model = MakeModel({fits, over}, false, 0);
    BindModelMaterialTextures(guest(), model, GuestPtr<char>(GuestText("tex/")), nullptr);
    EXPECT_EQ(uint32_t(materials_->samplerTextures[0]), 0x4444u);
    EXPECT_EQ(uint32_t((materials_ + 1)->samplerTextures[0]), 0u);
    // The refused path is dropped before the lookup, so only the fitting one was asked for.
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0].size(), size_t(kMaterialPathCapacity));
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(MaterialBinding, GetModelPartEntryReportsAnIndexOutOfRange) {
    // No materials are needed; the call is made for the table_ it leaves behind.
    MakeModel({}, true, 2);
    EXPECT_EQ(GetModelPartEntry(guest(), table_, 1).address(),
              uint32_t(table_->parts) + uint32_t(sizeof(RenderDescription)));
    EXPECT_EQ(ReportCount(), 0u);
    // An index equal to the part count is the first one out of range.
    GetModelPartEntry(guest(), table_, 2);
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
