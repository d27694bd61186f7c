// The player figure: binding to a roster record, dressing the body for its
// team, the texture transform of a number rectangle, and what one pass draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/render_slot_creators.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/gfx/bitmap_font.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/models/node_tree.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/player_figure_object.h"
#include "generated/default/render/screen_sprite.h"
#include "generated/default/render/team_render_data.h"
#include "tests/render/model_object_fixture.h"
#include "tools/demo_game/bitmap_font_file.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::team_render_data;
using pgl::Op;
using test::Fakes;

// Instances passed to the release fake, in call order. It is kept in a function static so that the
// plain function fake can reach it, and is emptied by the fixture.
struct FigureSeen {
    std::vector<uint32_t> released;
};
FigureSeen& Seen() {
    static FigureSeen seen;
    return seen;
}

// The release is logged and not carried out.
void FigureFakeRelease(Guest&, uint32_t instance) { Seen().released.push_back(instance); }
TITLE_FUNCTION_SYNTHETIC(FigureFakeRelease);

// Fills a format that is read from guest memory at run time, so the compiler can't check the
// arguments against it; the caller must match them. Results longer than 255 characters are cut.
template <class... A>
std::string Format(const std::string& format, A... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format.c_str(), args...);
    return buffer;
}

class PlayerFigure : public test::ModelObjectFixture {
  protected:
    // Prepares the shared block, the description library and a model, but no figure. Tests fill in
    // roster records and textures first and then call Make, because loading reads them.
    PlayerFigure() {
        Seen() = FigureSeen{};
        block_ = New<SharedRecordBlock>();
        Store32(app_data::kSharedRecordBlockPointer, block_.address());
        // Side 0 has code 5 and side 1 code 6. Digit relies on this when it builds a path from 5 +
        // side.
        block_->team_words[0] = 5;
        block_->team_words[1] = 6;
        library_ = New<DrawDescriptionLibrary>();
        Store32(render_manager_data::kDrawDescriptionLibraryGlobal, library_.address());

        // The marker goes first, which shifts the figure's own parts by one: figure part 24 is
        // model part 25. The visibility checks depend on this order.
        parts_.push_back(Text(kMarkerPartName));
        for (uint32_t i = 0; i < kPlayerFigurePartCount; ++i)
            parts_.push_back(Text(kFigurePartNames + i * kFigurePartNameSize));
        std::vector<test::FakeMaterial> materials;
        for (uint32_t name : MaterialNames()) materials.push_back({Text(name), ""});
        // Index 8, a material that no row of the dressing names, kept to show that unnamed
        // materials are left alone.
        materials.push_back({"spare", ""});
        Fakes().modelResource = MakeModel(parts_, materials, 2);
    }

    // The order is the material's index in the fake model: kMaterialN4, for example, is index 3.
    // The row check finds its materials by searching this list.
    static std::vector<uint32_t> MaterialNames() {
        return {kMaterialN1, objects_data::kFigureMaterialBody,  kMaterialN2, kMaterialN4,
                kMaterialN6, objects_data::kFigureMaterialShoes, kMaterialN7, kMaterialN8};
    }
    // Records are 64 bytes long, so index 10 lies 640 bytes in. Indexes up to 9 belong to group 0
    // and those from 10 on to group 1.
    GuestPtr<FigureRosterRecord> Roster(int32_t index) {
        return GuestPtr<FigureRosterRecord>(block_.At(&SharedRecordBlock::records64).address() + 64 * index);
    }
    // A texture resource registered under the name.
    uint32_t NamedTexture(const std::string& name) {
        // A second call with the same name replaces the first resource in the map. A number such
        // as 44 would thus leave the caller's tens texture unregistered; the numbers used here
        // have two different digits.
        return Fakes().textures[name] = New<TextureResource>().address();
    }
    std::string Label(int32_t code) { return Text(GetIndexLabel(guest(), code)); }
    std::string Variant(uint32_t i) { return Text(kVariantTexts + i * kTeamTextSize); }
    // Path of a digit's texture for one side. The format takes the label twice, then the side's
    // variant text and the digit.
    std::string Digit(int32_t side, int32_t digit) {
        const std::string label = Label(5 + side);
        return Format(Text(TeamPathFormat(7)), label.c_str(), label.c_str(), Variant(uint32_t(side)).c_str(),
                      digit);
    }
    // Allocates, constructs and loads a figure without dressing it; tests that look at materials
    // or visible parts run that step themselves. The caller owns the result. A shared handle of 0
    // leaves the figure with a slot of its own.
    PlayerFigureObjectPtr Make(int32_t index, uint32_t shared = 0, uint8_t copy = 0) {
        auto o = PlayerFigureObjectPtr(AllocTracked(guest(), sizeof(PlayerFigureObject)));
        ConstructPlayerFigureObject(guest(), o);
        LoadSceneAssetsNumbered(guest(), o, index, shared, copy);
        return o;
    }
    // One flag per model part, in model order with the marker at 0. The count comes from parts_,
    // so a test that swaps the model must keep the number of parts.
    std::vector<uint8_t> Visible(PlayerFigureObjectPtr o) {
        std::vector<uint8_t> v;
        ModelInstancePtr body(o->base.modelInstance);
        for (size_t i = 0; i < parts_.size(); ++i)
            v.push_back(InstancePartPtr(body->parts)[int32_t(i)].visible);
        return v;
    }
    // Tells whether a texture of this name was requested, found or not. Names pile up over a test,
    // so loops clear the list between cases.
    bool Asked(const std::string& name) {
        return std::find(Fakes().textureNames.begin(), Fakes().textureNames.end(), name) !=
               Fakes().textureNames.end();
    }

    // A description the library finds by name for the dressing's format code.
    uint32_t LibraryDescription(const std::string& name) {
        auto d = New<DrawDescription>();
        // The key must be the format the dressing asks for, as a name alone would not select the
        // entry.
        d->key = objects_data::kModelDressingFormat;
        // Entries are appended at the current count, so three calls in a row fill entries 0, 1 and
        // 2.
        const int32_t i = library_->count;
        library_->names[i] = GuestText(name);
        library_->descriptions[i] = d.address();
        library_->count = i + 1;
        return d.address();
    }

    GuestPtr<SharedRecordBlock> block_;
    GuestPtr<DrawDescriptionLibrary> library_;
    std::vector<std::string> parts_;
};

TEST_F(PlayerFigure, RosterIndexesPickGroupIconAndDigits) {
    struct Case {
        int32_t index, number;
        uint32_t group;
        const char* slot;  // the icon's slot text by index mod 5
        int32_t tens, units;
        uint8_t single;
    };
    // Index 9 is the last of group 0 and 10 the first of group 1. The icon text goes by index mod
    // 5: 9 gives 4 and "c", 10 gives 0 and "pg", while 3 and 8 both give 3 and "pf". Number 7
    // splits into 0 and 7 and counts as a single digit; 10 is already a two-digit number.
    const Case cases[] = {{9, 7, 0, "c", 0, 7, 1},
                          {10, 42, 1, "pg", 4, 2, 0},
                          {3, 10, 0, "pf", 1, 0, 0},
                          {8, 95, 0, "pf", 9, 5, 0}};
    for (const Case& c : cases) {
        Fakes().textureNames.clear();
        Roster(c.index)->number = c.number;
        const int32_t side = int32_t(c.group);
        // Both digit textures must be registered before Make, since loading looks them up and
        // stores their addresses.
        const uint32_t tens = NamedTexture(Digit(side, c.tens));
        const uint32_t units = NamedTexture(Digit(side, c.units));
        auto o = Make(c.index);
        EXPECT_EQ(uint32_t(o->group), c.group) << c.index;
        const std::string icon =
            Format(Text(kIconFormat), Text(kIconGroupTexts + c.group * kTeamTextSize).c_str(), c.slot);
        EXPECT_TRUE(Asked(icon)) << icon;
        EXPECT_EQ(uint32_t(o->tensTexture), tens) << c.index;
        EXPECT_EQ(uint32_t(o->unitsTexture), units) << c.index;
        EXPECT_EQ(o->singleDigit, c.single) << c.index;
        EXPECT_EQ(GuestPtr<TextureResource>(tens)->clampU, 1);
        EXPECT_EQ(GuestPtr<TextureResource>(units)->clampV, 1);
        DeletePlayerFigureObject(guest(), o, 1);
        // Removes this case's textures, so a wrong lookup in the next case can't succeed by
        // finding an old one.
        Fakes().textures.clear();
    }
}

TEST_F(PlayerFigure, AReloadReplacesTheBodyButKeepsTheSecondaryInstance) {
    auto o = Make(2);
    const uint32_t body = o->base.modelInstance;
    const uint32_t secondary = o->secondaryInstance;
    ASSERT_NE(body, 0u);
    ASSERT_NE(secondary, 0u);
    // Patched only after the first load, so the log starts with the releases caused by the reload.
    test::PatchFunction(base(), object_model_calls::kReleaseModelInstanceEntry,
                        &TranslatedEntry<&FigureFakeRelease>);
    Roster(4)->modelNumber = 2;
    LoadSceneAssetsNumbered(guest(), o, 4, 0, 0);
    // The reload releases the old body and nothing else; the secondary instance must not appear
    // here.
    EXPECT_EQ(Seen().released, std::vector<uint32_t>{body});
    EXPECT_NE(uint32_t(o->base.modelInstance), 0u);
    EXPECT_EQ(uint32_t(o->secondaryInstance), secondary);
    // The variant is the record's model number plus one: 2 gives 3.
    EXPECT_EQ(int32_t(o->modelVariant), 3);
    DestroyPlayerFigureObject(guest(), o);
    // One release from the reload, then two from the destruction: the new body and the secondary
    // instance.
    EXPECT_EQ(Seen().released.size(), 3u);
}

TEST_F(PlayerFigure, ASharedSlotIsReadButNeverReleased) {
    auto own = Make(1);
    const uint32_t kept = own->base.base.slot;
    // The low 16 bits of a handle are the slot's index in the table.
    EXPECT_EQ(uint32_t(table->sizes[kept & 0xFFFF]), kPlayerFigureSlotSize);
    DestroyPlayerFigureObject(guest(), own);
    // A slot the figure made for itself is given back when the figure is destroyed.
    EXPECT_EQ(SlotState(kept), 0u);

    auto copy = PlayerFigureObjectPtr(AllocTracked(guest(), sizeof(PlayerFigureObject)));
    ConstructPlayerFigureObject(guest(), copy);
    // Construction already allocates a slot. Loading with a shared handle must free that one
    // before it switches over, or the slot would be lost.
    const uint32_t constructed = copy->base.base.slot;
    // This slot belongs to the test, standing for another object whose slot the copy only reads.
    const uint32_t shared = CreateHandleObject8364(guest(), table);
    LoadSceneAssetsNumbered(guest(), copy, 1, shared, 1);
    EXPECT_EQ(SlotState(constructed), 0u);
    EXPECT_EQ(uint32_t(copy->base.base.slot), shared);
    // A second load with the shared handle gives nothing back either.
    LoadSceneAssetsNumbered(guest(), copy, 1, shared, 1);
    DestroyPlayerFigureObject(guest(), copy);
    // After two loads and a destruction the shared slot is still allocated, as its real owner
    // needs it to be.
    EXPECT_EQ(SlotState(shared), kRenderSlotAllocated);
}

class FigureMaterials : public PlayerFigure {
  protected:
    uint32_t Desc(uint32_t name) { return Description(Text(name)); }
};

TEST_F(FigureMaterials, ElevenMaterialRowsAreBoundAsTheTableSays) {
    // The roster fields are set before Make because the chosen texture names depend on them.
    Roster(0)->wordC = 2;
    Roster(0)->wordB = 0;
    Roster(0)->number = 42;
    const std::string label = Label(5),
                      prefix = Text(kTeamPrefixes + kTeamTextSize);  // group 0: second prefix
    // Index 0 stays unused, so t[n] lines up with the T number in the constant names. Every
    // texture gets its own address, which makes a swapped stage show up.
    uint32_t t[13] = {};
    t[1] = NamedTexture(Text(objects_data::kFigureStageThreeTexture));
    t[2] = NamedTexture(Format(Text(kTextureT2Format), 3));
    t[3] = NamedTexture(Format(Text(kTextureT3Format), 3));
    t[4] = NamedTexture(Format(Text(kTextureT4Format), label.c_str(), prefix.c_str()));
    t[5] = NamedTexture(Format(Text(kTextureT5Format), prefix.c_str()));
    t[6] = NamedTexture(Format(Text(kTextureT6Formats), label.c_str(), label.c_str(), prefix.c_str()));
    // Five fixed names lie kFigureTextSize apart and fill t[7] to t[11].
    for (uint32_t i = 0; i < 5; ++i) t[7 + i] = NamedTexture(Text(kTexturesT7ToT11 + i * kFigureTextSize));
    t[12] = NamedTexture(Text(kTexturesT12 + 2 * kFigureTextSize));
    const uint32_t tens = NamedTexture(Digit(0, 4)), units = NamedTexture(Digit(0, 2));
    const uint32_t a = Desc(objects_data::kFigureDescriptionA), b = Desc(objects_data::kFigureDescriptionB);
    const uint32_t c = Desc(kDescriptionC);
    // D, E and F are found through the description library, whereas A, B and C are registered by
    // name like other resources. Both kinds must exist before the dressing runs.
    const uint32_t d = LibraryDescription(Text(kDescriptionD)), e = LibraryDescription(Text(kDescriptionE)),
                   f = LibraryDescription(Text(kDescriptionF));

    auto o = Make(0);
    // Here the dressing runs through the object's virtual set-up slot; the tests below call
    // ApplyTeamMaterials directly.
    CallVirtual(guest(), o.address(), kRenderObjectSetUpSlot);

    // One expected binding: which instance, which material, its description and the textures by
    // stage. A stage that isn't listed must be empty.
    struct Row {
        bool secondary;
        uint32_t name, description;
        std::vector<std::pair<int, uint32_t>> stages;
    };
    // Eight rows for the body and three for the secondary instance. The secondary uses the same
    // stage 0 textures as the body's rows of the same names, but description F throughout and no
    // further stages. Only kMaterialN8 takes the number's two digit textures, on stages 4 and 5.
    const Row rows[] = {
        {false, kMaterialN1, a, {{0, t[2]}, {3, t[1]}}},
        {false, kMaterialN2, a, {{0, t[3]}, {3, t[1]}}},
        {false, objects_data::kFigureMaterialBody, b, {{0, t[6]}, {1, t[7]}, {3, t[8]}}},
        {false, kMaterialN4, e, {{0, t[9]}, {1, t[10]}, {3, t[11]}}},
        {false, objects_data::kFigureMaterialShoes, d, {{0, t[12]}, {1, t[2]}}},
        {false, kMaterialN6, d, {{0, t[4]}}},
        {false, kMaterialN7, d, {{0, t[5]}}},
        {false, kMaterialN8, c, {{0, t[6]}, {1, t[7]}, {3, t[8]}, {4, tens}, {5, units}}},
        {true, kMaterialN1, f, {{0, t[2]}}},
        {true, kMaterialN2, f, {{0, t[3]}}},
        {true, objects_data::kFigureMaterialBody, f, {{0, t[6]}}},
    };
    const std::vector<uint32_t> order = MaterialNames();
    for (const Row& row : rows) {
        // The same index serves both instances, since they list their materials in the same order
        // here.
        const int32_t index = int32_t(std::find(order.begin(), order.end(), row.name) - order.begin());
        const uint32_t instance =
            row.secondary ? uint32_t(o->secondaryInstance) : uint32_t(o->base.modelInstance);
        MaterialPtr m = OwnMaterial(instance, index);
        EXPECT_EQ(uint32_t(m->effect), row.description)
            << Text(row.name) << (row.secondary ? " (secondary)" : "");
        // Starts at zero, so all eight stages are compared. For kMaterialN6 that means t[4] on
        // stage 0 and nothing on stages 1 to 7.
        uint32_t expected[8] = {};
        for (auto [stage, texture] : row.stages) expected[stage] = texture;
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ(uint32_t(m->samplerTextures[s]), expected[s]) << Text(row.name) << " stage " << s;
    }
    // The spare material is left alone, and the figure keeps descriptions A to D.
    EXPECT_EQ(uint32_t(OwnMaterial(o->base.modelInstance, 8)->effect), 0u);
    EXPECT_EQ(uint32_t(o->effects[0]), a);
    EXPECT_EQ(uint32_t(o->effects[3]), d);
    // The marker's index is looked up by name; it is 0 because the fixture lists the marker first.
    EXPECT_EQ(int32_t(o->markerPartIndex), 0);
}

TEST_F(FigureMaterials, MaterialsAndPartsTheModelLacksAreLeftOut) {
    // A body without the fourth material and without part 20.
    std::vector<std::string> parts = parts_;
    // Model part 21 is figure part 20, because of the marker in front. Renaming it keeps the
    // number of parts, which Visible depends on.
    parts[21] = "elsewhere";
    std::vector<test::FakeMaterial> materials;
    for (uint32_t name : MaterialNames())
        materials.push_back({name == kMaterialN4 ? "other" : Text(name), ""});
    materials.push_back({"spare", ""});
    // Replaces the fixture's model; it takes effect because the figure is only made further down.
    Fakes().modelResource = MakeModel(parts, materials, 2);
    const uint32_t e = LibraryDescription(Text(kDescriptionE));
    Roster(0)->wordA = 5;
    Roster(0)->bytes[0] = 1;  // the second set: accessory part 24
    auto o = Make(0);
    ApplyTeamMaterials(guest(), o);
    // Description E belongs to the missing material alone, so finding it anywhere would mean that
    // the row was bound to the wrong material.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NE(uint32_t(OwnMaterial(o->base.modelInstance, i)->effect), e) << i;
    // A part whose name isn't found is stored as -1, and the code that sets visibility has to skip
    // it rather than use it as an index.
    EXPECT_EQ(int32_t(o->partIndexes[20]), -1);
    EXPECT_EQ(int32_t(o->partIndexes[24]), 25);
    std::vector<uint8_t> visible = Visible(o);
    EXPECT_EQ(visible[21], 1);  // the model's own part there is never touched
    EXPECT_EQ(visible[25], 1);
    // Figure part 0, shown because record byte 0 is set.
    EXPECT_EQ(visible[1], 1);
}

TEST_F(FigureMaterials, LabelAndPrefixFollowGroupAndSpecialCodes) {
    struct Case {
        int32_t index, code;
        bool special;
        uint32_t prefix;
    };
    // With code 5, group 0 (index 0) uses prefix 1 and group 1 (index 12) prefix 0. With codes 30
    // and 31 the label becomes one fixed text, and in these two cases the prefix is the other way
    // round: 0 for index 0 and 1 for index 12.
    const Case cases[] = {{0, 5, false, 1}, {12, 5, false, 0}, {0, 30, true, 0}, {12, 31, true, 1}};
    for (const Case& c : cases) {
        // Both sides get the same code, so a case tests the prefix rule without depending on which
        // word the group reads.
        block_->team_words[0] = c.code;
        block_->team_words[1] = c.code;
        Fakes().textureNames.clear();
        auto o = Make(c.index);
        ApplyTeamMaterials(guest(), o);
        const std::string label = c.special ? Text(kSpecialTeamLabel) : Label(c.code);
        const std::string prefix = Text(kTeamPrefixes + c.prefix * kTeamTextSize);
        // This path is the one checked because it contains both the label and the prefix.
        EXPECT_TRUE(Asked(Format(Text(kTextureT4Format), label.c_str(), prefix.c_str())))
            << c.index << "/" << c.code;
        DeletePlayerFigureObject(guest(), o, 1);
    }
}

TEST_F(FigureMaterials, AccessoryAndRecordBytesChooseTheVisibleParts) {
    struct Case {
        int32_t wordA;
        std::vector<uint8_t> bytes;  // nonzero record bytes by index
        std::set<int> shown;         // figure part indexes
    };
    // Word A picks an accessory: 1 to 5 give parts 15, 16, 18, 17 and 19, so 3 and 4 are not in
    // numeric order, while 0 and 6 give none. With byte 0 set, 2 to 5 use the second set instead
    // (21, 23, 22, 24), but 1 stays at 15. Byte 0 shows part 0 as well, just as bytes 3 and 14
    // show parts 3 and 14.
    const Case cases[] = {
        {0, {}, {}},       {6, {}, {}},       {1, {}, {15}},         {2, {}, {16}},     {2, {0}, {0, 21}},
        {3, {}, {18}},     {3, {0}, {0, 23}}, {4, {}, {17}},         {4, {0}, {0, 22}}, {5, {}, {19}},
        {5, {0}, {0, 24}}, {1, {0}, {0, 15}}, {0, {3, 14}, {3, 14}},
    };
    for (const Case& c : cases) {
        GuestPtr<FigureRosterRecord> record = Roster(0);
        record->wordA = c.wordA;
        // All cases reuse roster record 0, so bytes set by the case before must be cleared.
        std::memset(record->bytes, 0, sizeof(record->bytes));
        for (uint8_t j : c.bytes) record->bytes[j] = 1;
        auto o = Make(0);
        ApplyTeamMaterials(guest(), o);
        std::vector<uint8_t> expected(parts_.size(), 0);
        // Part i of the figure is the model's part i + 1 (the marker comes first).
        for (int i : c.shown) expected[size_t(i) + 1] = 1;
        expected[0] = 1;  // the marker part is not among the figure's 25
        EXPECT_EQ(Visible(o), expected) << "word A " << c.wordA;
        DeletePlayerFigureObject(guest(), o, 1);
    }
}

// The rectangle arithmetic needs no model or device, so these tests build on the plain guest
// fixture.
class FigureRectangles : public test::GuestFixture {
  protected:
    // Runs one transform and returns its four floats: two offsets, then two scales. An empty
    // rectangle is passed as a null pointer.
    std::vector<float> Transform(float k, std::vector<int32_t> rect) {
        StoreF32(kRectUvScale, k);
        GuestPtr<be<float>> out(Alloc(16));
        GuestPtr<be<int32_t>> r(rect.empty() ? 0u : Alloc(16));
        for (size_t i = 0; i < rect.size(); ++i) r[int32_t(i)] = rect[i];
        RectToUvTransform(guest(), out, r);
        return {out[0], out[1], out[2], out[3]};
    }
};

TEST_F(FigureRectangles, HandWorkedRectanglesAndTheDefaults) {
    // The default applies to the two offsets only; the scales fall back to 1.
    StoreF32(kRectUvDefault, 0.25f);
    struct Case {
        float k;
        std::vector<int32_t> rect;
        std::vector<float> out;
    };
    // A is (r0 - r1) * k and B is (r3 - r2) * k. The scales are out[2] = 1 / B and out[3] = 1 / A;
    // the offsets are out[0] = -r2 * k / B and out[1] = -r1 * k / A. First case: A = 5 - 1 = 4 and
    // B = 6 - 2 = 4, so the offsets are -2 / 4 = -0.5 and -1 / 4 = -0.25. If either A or B is 0,
    // all four values are defaults: {5, 5, 1, 9} has B = 4 but A = 0.
    const Case cases[] = {
        // A = 10k - 2k = 4, B = 12k - 4k = 4 at k = 0.5.
        {0.5f, {10, 2, 4, 12}, {-0.5f, -0.25f, 0.25f, 0.25f}},
        // Axes running backwards give negative scales.
        {0.5f, {0, 8, 0, -4}, {0.0f, 1.0f, -0.5f, -0.25f}},
        {1.0f, {64, 0, 0, 32}, {-0.0f, -0.0f, 1.0f / 32.0f, 1.0f / 64.0f}},
        // No rectangle, and rectangles without extent (a team file that never
        // came): the default transform, never a division by zero.
        {0.5f, {}, {0.25f, 0.25f, 1.0f, 1.0f}},
        {0.5f, {0, 0, 0, 0}, {0.25f, 0.25f, 1.0f, 1.0f}},
        {0.5f, {5, 5, 1, 9}, {0.25f, 0.25f, 1.0f, 1.0f}},
        {0.5f, {5, 1, 9, 9}, {0.25f, 0.25f, 1.0f, 1.0f}},
    };
    // The comparison is exact, which works because the values are exact in binary. Negative and
    // positive zero compare equal, so the sign of a zero isn't checked.
    for (const Case& c : cases) EXPECT_EQ(Transform(c.k, c.rect), c.out) << c.rect.size();
}

TEST_F(FigureRectangles, EachDifferenceIsOneFusedMultiplyAdd) {
    const float k = 0.1f;
    // A rectangle whose first difference rounds differently when fused.
    int32_t p0 = 1;
    // Searches for a value at which rounding once (fused) and rounding twice give different
    // floats. Without such a value the checks below would pass for either way of computing.
    for (; p0 < 1000; ++p0) {
        const float fused = std::fma(float(p0), k, -(1.0f * k));
        const float product = float(p0) * k;
        if (fused != product - 1.0f * k) break;
    }
    // Guards the search: running through to 1000 would mean that no telling value was found.
    ASSERT_LT(p0, 1000);
    const float a = std::fma(float(p0), k, -(1.0f * k));
    const float b = std::fma(float(p0), k, -(2.0f * k));
    // The same p0 serves both axes: a comes from elements 0 and 1 (p0 and 1), b from elements 3
    // and 2 (p0 and 2).
    const std::vector<float> out = Transform(k, {p0, 1, 2, p0});
    EXPECT_EQ(out[3], 1.0f / a);
    EXPECT_EQ(out[2], 1.0f / b);
    // The offset is a product with the reciprocal, not a division. The two can differ in the last
    // bit, and the comparison is exact.
    EXPECT_EQ(out[1], -(1.0f * k) * (1.0f / a));
    EXPECT_EQ(out[0], -(2.0f * k) * (1.0f / b));
}

class FigureRendering : public PlayerFigure {
  protected:
    // A dressed figure with a camera, ready to render. The logs are cleared last, so tests see
    // only the commands of their own render calls.
    FigureRendering() {
        // One digit, which the number upload test asserts and relies on. It has to be set before
        // Make.
        Roster(0)->number = 7;
        figure_ = Make(0);
        ApplyTeamMaterials(guest(), figure_);
        GuestPtr<NodeTreeTable> trees = GetNodeTreeTable(guest());
        NodeTreePtr rig(CreateNodeTree(guest(), trees));
        // Makes the tree current and hangs the camera on it as its controller. The camera shares x
        // = 3 with the position that Write stores and stands 22 units away from it in z.
        trees->current_tree = rig.address();
        trees->flag = 0;
        camera_ = New<CameraController>();
        camera_->position[0] = 3.0f;
        camera_->position[1] = 2.0f;
        camera_->position[2] = 20.0f;
        rig->controller = camera_.address();
        recorder().ClearLog();
        Fakes().draws.clear();
    }
    // Publishes one frame record at a fixed position with heading 0. A control index of -1 means
    // that nobody controls the figure.
    void Write(int32_t control, uint8_t marker, uint32_t kind = 0) {
        WriteRecord<PlayerFigureFrame>(figure_->base.base.slot, [&](GuestPtr<PlayerFigureFrame> r) {
            r->position[0] = 3.0f;
            r->position[1] = 0.5f;
            r->position[2] = -2.0f;
            r->heading = 0.0f;
            r->controlIndex = control;
            r->markerPart = marker;
            r->markerKind = kind;
        });
    }
    // Only the quads sent straight to the device: icon, markers and label. Model draws go through
    // the fixture's fakes and are found in Fakes().draws, so the two lists together show what a
    // pass drew.
    std::vector<pgl::Command> Draws() {
        std::vector<pgl::Command> draws;
        for (const auto& c : recorder().Commands())
            if (c.op == Op::kDrawPrimitiveUP) draws.push_back(c);
        return draws;
    }
    // The floats of the last upload that began at `start`, or none.
    std::vector<float> Uploaded(uint32_t start) {
        // A later match overwrites an earlier one. Only uploads that begin exactly at `start`
        // count; one that begins lower and runs across it isn't seen.
        std::vector<float> floats;
        for (const auto& c : recorder().Commands())
            if (c.op == Op::kSetVertexShaderConstants && !c.args.empty() && c.args[0] == start)
                floats = c.floats;
        return floats;
    }
    uint8_t MarkerVisible() {
        return InstancePartPtr(ModelInstancePtr(figure_->base.modelInstance)->parts)[0].visible;
    }
    // Gives the figure a font with the single glyph 'A' and the one-letter name "A". Until this is
    // called, these tests give the figure no label, so they can count the other draws alone.
    void GiveLabelFont() {
        auto font = BitmapFontPtr(AllocTracked(guest(), sizeof(BitmapFont)));
        ConstructBitmapFont(guest(), font);
        const std::string bytes = demo_game::BitmapFontFile(3, 10, 7, {{'A', 0, 0, 4, 8, 1, 5}});
        const uint32_t data = Alloc(uint32_t(bytes.size()));
        std::memcpy(GuestToHost(data), bytes.data(), bytes.size());
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(LoadBitmapFont(guest(), font, GuestPtr<char>(GuestText("f")), data, uint32_t(bytes.size())),
                  1u);
        auto texture = New<TextureResource>();
        texture->width = 16u;
        texture->height = 16u;
        SetFontTexture(guest(), font, texture);
        figure_->labelFont = font.address();
        figure_->nameText = GuestText("A");
    }

    PlayerFigureObjectPtr figure_;
    GuestPtr<CameraController> camera_;
};

TEST_F(FigureRendering, TheOverviewDrawsOnlyTheIconAndStillSetsTheMarkerPart) {
    // View mode 1 is the overview. The mode alone selects it; the render call is the same as for
    // the normal view.
    manager->view_mode = 1u;
    struct Case {
        int32_t control;
        uint8_t marker;
        float size;
    };
    // The icon's size follows the control index: -1 gives 1.0 and any index from 0 up gives
    // kIconSize. The marker flag has no influence on it, as the first case shows with its marker
    // on.
    const Case cases[] = {{-1, 1, 1.0f}, {0, 0, LoadF32(kIconSize)}, {4, 1, LoadF32(kIconSize)}};
    const float half = LoadF32(objects_data::kSpriteHalfSize);
    for (const Case& c : cases) {
        recorder().ClearLog();
        // Kind 1 would bring an off-screen marker in the normal view; here the icon must stay the
        // only draw.
        Write(c.control, c.marker, 1);
        RenderPlayerFigure(guest(), figure_, 0);
        // One screen sprite: its first corner lies half its size left and down.
        const std::vector<pgl::Command> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(test::VertexFloat(draws[0], 0, 32, 0), 3.0f);
        // Vertices are 32 bytes, or 8 floats: float 0 is the x of the shared position, and floats
        // 6 and 7 are the corner's offset from it.
        EXPECT_EQ(test::VertexFloat(draws[0], 0, 32, 6), -c.size * half) << c.control;
        EXPECT_EQ(test::VertexFloat(draws[0], 0, 32, 7), -c.size * half) << c.control;
        // The marker part's visibility is set from the record although the body itself isn't drawn
        // in this view.
        EXPECT_EQ(MarkerVisible(), c.marker) << c.control;
    }
    EXPECT_TRUE(Fakes().draws.empty());
}

TEST_F(FigureRendering, TheScaledViewPassDrawsOnlyTheSecondaryInstance) {
    // The label, the marker part and the off-screen marker are all asked for, so the empty list at
    // the end shows that the pass left them out.
    GiveLabelFont();
    Write(0, 1, 2);
    RenderPlayerFigure(guest(), figure_, 1);
    ASSERT_EQ(Fakes().draws.size(), 1u);
    EXPECT_EQ(Fakes().draws[0].instance, uint32_t(figure_->secondaryInstance));
    // The flags were saved when the draw was made, so this holds for the draw itself and not just
    // for the state left afterwards.
    EXPECT_NE(Fakes().draws[0].renderFlags & kRenderFlagAlphaBlend, 0u);
    EXPECT_EQ(float(Fakes().draws[0].root.m[12]), 3.0f);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(FigureRendering, TheFloorMarkerIsAStripOfFourAroundThePosition) {
    // No control and no marker means no label, which leaves the floor marker as the only quad.
    Write(-1, 0);
    RenderPlayerFigure(guest(), figure_, 0);
    const std::vector<pgl::Command> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const float h = LoadF32(kFloorMarkerHeight), w = LoadF32(kFloorMarkerHalfWidth),
                d = LoadF32(kFloorMarkerHalfDepth);
    // Strip order: left and right on the +depth side with v = 1, then left and right on the -depth
    // side with v = 0. The centre is the record's x = 3 and z = -2; the height is absolute and
    // ignores the record's y of 0.5.
    const float expected[4][5] = {{3 - w, h, -2 + d, 0, 1},
                                  {3 + w, h, -2 + d, 1, 1},
                                  {3 - w, h, -2 - d, 0, 0},
                                  {3 + w, h, -2 - d, 1, 0}};
    for (uint32_t v = 0; v < 4; ++v) {
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(test::VertexFloat(draws[0], v, 24, i), expected[v][i]) << v;
        // A vertex is 24 bytes: three position floats, the colour word (white here) and two
        // texture coordinates.
        EXPECT_EQ(test::VertexWord(draws[0], v, 24, 3), 0xFFFFFFFFu);
        EXPECT_EQ(test::VertexFloat(draws[0], v, 24, 4), expected[v][3]);
        EXPECT_EQ(test::VertexFloat(draws[0], v, 24, 5), expected[v][4]);
    }
    // The body follows at the position, scaled by the base scale and the figure scale.
    ASSERT_EQ(Fakes().draws.size(), 1u);
    EXPECT_EQ(Fakes().draws[0].instance, uint32_t(figure_->base.modelInstance));
    // The value at kFloorMarkerHeight also serves as the base scale here. Heading 0 means no
    // rotation, so the first element is the plain product of the two scales.
    EXPECT_EQ(float(Fakes().draws[0].root.m[0]), h * LoadF32(kFigureScale));
    EXPECT_EQ(float(Fakes().draws[0].root.m[14]), -2.0f);
}

TEST_F(FigureRendering, TheLabelIsFourOutlinesThenTheFill) {
    GiveLabelFont();
    Write(0, 0);
    RenderPlayerFigure(guest(), figure_, 0);
    const std::vector<pgl::Command> draws = Draws();
    ASSERT_EQ(draws.size(), 6u);  // the floor marker, then five label draws
    const float a = LoadF32(kLabelOffsetA), b = LoadF32(kLabelOffsetB);
    // Offsets from the fill, in draw order: the four combinations of a and b, then the fill itself
    // at 0, 0. The fill must come last or the outlines would cover it.
    const float offsets[5][2] = {{a, a}, {b, a}, {a, b}, {b, b}, {0, 0}};
    const uint32_t stride = draws[1].stride;
    for (uint32_t i = 1; i < 6; ++i) {
        // Subtracting the fill's first vertex removes the label's own place on the screen and
        // leaves the pure offset.
        EXPECT_FLOAT_EQ(test::VertexFloat(draws[i], 0, stride, 0) - test::VertexFloat(draws[5], 0, stride, 0),
                        offsets[i - 1][0])
            << i;
        EXPECT_FLOAT_EQ(test::VertexFloat(draws[i], 0, stride, 1) - test::VertexFloat(draws[5], 0, stride, 1),
                        offsets[i - 1][1])
            << i;
    }
    // Word 3 of a vertex is its colour. The four outlines share one, and the fill must have
    // another.
    const uint32_t outline = test::VertexWord(draws[1], 0, stride, 3);
    for (uint32_t i = 2; i < 5; ++i) EXPECT_EQ(test::VertexWord(draws[i], 0, stride, 3), outline);
    EXPECT_NE(test::VertexWord(draws[5], 0, stride, 3), outline);

    // A presentation copy, or no control and no marker, has no label.
    for (auto [control, copy] : {std::pair{-1, 0}, std::pair{0, 1}}) {
        recorder().ClearLog();
        figure_->presentationCopy = uint8_t(copy);
        Write(control, 0);
        RenderPlayerFigure(guest(), figure_, 0);
        // Only the floor marker is left. Each of the two conditions is tried alone, so each is
        // shown to be enough to drop the label.
        EXPECT_EQ(Draws().size(), 1u) << control << "/" << copy;
    }
}

TEST_F(FigureRendering, TheOffScreenMarkerIsASpriteStripBeforeTheFloorMarkerButNotForACopy) {
    struct Case {
        uint32_t kind;
        uint8_t copy;
        size_t draws;
    };
    // Kind 0 draws no off-screen marker, while 1, 4 and 7 do. The last case has a kind but is a
    // presentation copy, so it falls back to the floor marker alone.
    const Case cases[] = {{0, 0, 1}, {1, 0, 2}, {4, 0, 2}, {7, 0, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        recorder().ClearLog();
        figure_->presentationCopy = c.copy;
        Write(-1, 0, c.kind);
        RenderPlayerFigure(guest(), figure_, 0);
        const std::vector<pgl::Command> draws = Draws();
        ASSERT_EQ(draws.size(), c.draws) << c.kind << "/" << int(c.copy);
        if (c.draws == 2) {
            // Four sprite vertices sharing one position, then the floor strip.
            EXPECT_EQ(draws[0].stride, 32u);
            for (uint32_t v = 1; v < 4; ++v)
                EXPECT_EQ(test::VertexWord(draws[0], v, 32, 0), test::VertexWord(draws[0], 0, 32, 0));
            EXPECT_EQ(draws[1].stride, 24u);
        }
    }
}

TEST_F(FigureRendering, ASingleDigitUploadsItsTwoRecordsAndDefaults) {
    ASSERT_EQ(figure_->singleDigit, 1);
    // Scale 1 and default 0 make the expected floats easy to work out from the rectangles.
    StoreF32(kRectUvScale, 1.0f);
    StoreF32(kRectUvDefault, 0.0f);
    MatchTextRecordPtr first = MatchTextRecordAt(0, 0, 0, 2), second = MatchTextRecordAt(0, 0, 1, 2);
    // First rectangle: A = 8 - 0 = 8 and B = 4 - 0 = 4 give scales 0.25 and 0.125 with zero
    // offsets. Second: A = 4 - 2 = 2 and B = 6 - 2 = 4 give scales 0.25 and 0.5 and offsets -2 / 4
    // = -0.5 and -2 / 2 = -1.
    const int32_t r1[4] = {8, 0, 0, 4}, r2[4] = {4, 2, 2, 6};
    for (int i = 0; i < 4; ++i) {
        first->value[i] = r1[i];
        second->value[i] = r2[i];
    }
    Write(-1, 0);
    RenderPlayerFigure(guest(), figure_, 0);
    // Each record fills two registers: first the default transform (0, 0, 1, 1), which takes the
    // place of the unused digit, then the rectangle's own. Sixteen floats cover registers 61 to
    // 64, so the next upload starts at 65.
    const std::vector<float> expected = {0, 0, 1, 1, -0.0f, -0.0f, 0.25f, 0.125f,
                                         0, 0, 1, 1, -0.5f, -1.0f, 0.25f, 0.5f};
    EXPECT_EQ(Uploaded(61), expected);
    EXPECT_EQ(Uploaded(65), (std::vector<float>{1.0f, LoadF32(gfx_data::kAxisSign), 0.0f, 0.0f}));

    // Uploaded searches the whole log, so without this it would find the uploads of the first
    // render.
    recorder().ClearLog();
    figure_->numberStyle = 1;
    Write(-1, 0);
    RenderPlayerFigure(guest(), figure_, 0);
    // Any upload at 61 or 65 would be a number upload; with number style 1 there must be none.
    EXPECT_TRUE(Uploaded(61).empty());
    EXPECT_TRUE(Uploaded(65).empty());
}

// Without its body a figure still shows where it stands: the floor marker and
// its name label, but no body, no off-screen marker (it needs the pose) and
// nothing posed.
TEST_F(FigureRendering, AFigureWithoutABodyDrawsOnlyItsFloorMarkerAndLabel) {
    GiveLabelFont();
    Fakes().modelResource = 0;
    // The figure had a body until now. Reloading without a model must leave the field at 0 rather
    // than keep the old instance.
    LoadSceneAssetsNumbered(guest(), figure_, 0, 0, 0);
    ASSERT_EQ(uint32_t(figure_->base.modelInstance), 0u);
    // Set again after the reload, so the label has its text whatever the load did to it. The font
    // is the one given above.
    figure_->nameText = GuestText("A");
    // Dressing must cope with a missing body; a crash here would fail the test before anything is
    // drawn.
    ApplyTeamMaterials(guest(), figure_);
    // Asks for everything: a controlled figure, the marker part and an off-screen marker. What is
    // missing from the draws was then left out for want of a body.
    Write(0, 1, 1);
    RenderPlayerFigure(guest(), figure_, 0);
    EXPECT_TRUE(Fakes().draws.empty());
    EXPECT_EQ(Draws().size(), 6u);  // the floor marker, then five label draws
    // The shortened path through the render must give back its read lock too.
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);

    recorder().ClearLog();
    RenderPlayerFigure(guest(), figure_, 1);
    EXPECT_TRUE(Fakes().draws.empty());
    EXPECT_TRUE(Draws().empty()) << "the scaled view draws only the body's copy";
}

}  // namespace
