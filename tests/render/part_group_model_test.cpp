// The part-group model: how its set-up dresses the materials and scales the
// parts, and the order and render flag of its four part groups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/models/model_draw.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/part_group_model_object.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/render/model_object_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

// What the two fakes saw. The fakes are plain functions with no access to the fixture, so they
// share this record through PartGroupSpied().
struct PartGroupSpy {
    std::vector<std::string> registered;
    std::vector<std::pair<uint32_t, bool>> draws;  // part entry, flag 256 on
};
PartGroupSpy& PartGroupSpied() {
    static PartGroupSpy spy;
    return spy;
}

// Logs the name and registers nothing; the textures that set-up finds are the ones the fixture put
// in place beforehand.
void PartGroupFakeAddTexture(Guest&, GuestPtr<char> name, uint32_t, uint32_t, uint32_t) {
    PartGroupSpied().registered.push_back(tern::memory::ReadGuestString(name.address()));
}
TITLE_FUNCTION_SYNTHETIC(PartGroupFakeAddTexture);

// The flag is sampled at the moment of the draw, because its value after the whole render says
// nothing about the single groups.
void PartGroupFakeDrawParts(Guest&, uint32_t part, uint32_t, int32_t, uint32_t) {
    PartGroupSpied().draws.push_back(
        {part, (uint32_t(TheGraphicsDevice()->renderFlags) & kPartGroupFlag) != 0});
}
TITLE_FUNCTION_SYNTHETIC(PartGroupFakeDrawParts);

class PartGroupModel : public test::ModelObjectFixture {
  protected:
    // The order matters: the object picks up its model when it is constructed, so the patches, the
    // shared block, the textures and the model must all be in place before the last two lines.
    PartGroupModel() {
        // The spy is a function static and would otherwise carry one test's entries into the next.
        PartGroupSpied() = PartGroupSpy{};
        test::PatchFunction(base(), GuestAddressOf<&AddResourceKind1>(),
                            &TranslatedEntry<&PartGroupFakeAddTexture>);
        test::PatchFunction(base(), GuestAddressOf<&DrawMeshParts>(),
                            &TranslatedEntry<&PartGroupFakeDrawParts>);
        block = New<SharedRecordBlock>();
        // Code 5 selects the label text from which the three texture names are built, so the
        // expected names below ask for the label of 5 too.
        block->team_words[0] = 5;
        Store32(app_data::kSharedRecordBlockPointer, block.address());
        const std::string label = Text(GetIndexLabel(guest(), 5));
        // The three formats lie 32 bytes apart; the last one is read at offset 64. Each takes the
        // label as its one argument.
        for (uint32_t i = 0; i < 3; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), Text(kPartGroupLabelFormats + 32 * i).c_str(), label.c_str());
            labelNames.push_back(name);
        }
        // The first label texture is a whole texture record: its filtering is set.
        l1 = New<TextureResource>().address();
        Fakes().textures[labelNames[0]] = l1;
        l2 = Texture(labelNames[1]);
        l3 = Texture(labelNames[2]);
        for (uint32_t i = 0; i < 3; ++i) f[i] = Texture(Text(kPartGroupTextures + 32 * i));
        e = Description(Text(kPartGroupDescription));
        keep = Texture("keep");
        target = Alloc(16);
        // Target 0 of the manager is what set-up must put on stage 5 of the materials.
        manager->targets[0] = target;

        for (uint32_t i = 0; i < 6; ++i) parts.push_back(Text(kPartGroupPartNames + 32 * i));
        std::vector<test::FakeMaterial> materials;
        for (uint32_t i = 0; i < 4; ++i)
            materials.push_back({Text(kPartGroupMaterialNames + 32 * i), "keep"});
        // Index 4, the control case: its name is none of the four that choose a stage 0 texture.
        materials.push_back({"other", "keep"});
        Fakes().modelResource = MakeModel(parts, materials, 1);
        object = New<PartGroupModelObject>();
        ConstructPartGroupModelObject(guest(), object);
    }
    ~PartGroupModel() override {
        // The object goes first, while the global still points at the shared block; the pointer is
        // cleared afterwards so that it doesn't outlive this fixture.
        DestroyPartGroupModelObject(guest(), object);
        Store32(app_data::kSharedRecordBlockPointer, 0);
    }
    uint32_t Instance() { return object->base.modelInstance; }
    // Address of a part's entry in the instance. Entries are 20 bytes long, so part 5 lies 100
    // bytes after part 0. The groups and the draw log hold such addresses, not part indexes.
    uint32_t Entry(int32_t part) {
        return InstancePartPtr(ModelInstancePtr(Instance())->parts).address() + 20 * part;
    }

    GuestPtr<SharedRecordBlock> block;
    std::vector<std::string> labelNames, parts;
    uint32_t l1 = 0, l2 = 0, l3 = 0, f[3] = {}, e = 0, keep = 0, target = 0;
    GuestPtr<PartGroupModelObject> object;
};

TEST_F(PartGroupModel, SetUpDressesEveryMaterialAndStageZeroOnlyByName) {
    ASSERT_NE(Instance(), 0u);
    // What a material of another name has on stage 0 when its instances are made.
    CallGuest(guest(), GuestAddressOf<&CreateMaterialInstances>(), Instance());
    // Replaces the constructor's value with what the instance really holds before set-up, so the
    // check on material 4 below means "unchanged".
    keep = OwnMaterial(Instance(), 4)->samplerTextures[0];
    SetUpPartGroupModel(guest(), object);
    // Exactly the three label names, in order. The comparison also fails if any other texture is
    // registered.
    EXPECT_EQ(PartGroupSpied().registered, labelNames);
    EXPECT_EQ(GuestPtr<TextureResource>(l1)->anisotropic, 1);
    // Indexed by material: 0 takes the second label, 1 the first, 2 the first fixed texture, 3 the
    // third label, and 4 keeps what it had.
    const uint32_t stage0[5] = {l2, l1, f[0], l3, keep};
    for (int32_t m = 0; m < 5; ++m) {
        SCOPED_TRACE(m);
        MaterialPtr material = OwnMaterial(Instance(), m);
        EXPECT_EQ(uint32_t(material->samplerTextures[0]), stage0[m]);
        // The effect and stages 1, 2 and 5 don't depend on the material's name, so the fifth
        // material gets them as well.
        EXPECT_EQ(uint32_t(material->effect), e);
        EXPECT_EQ(uint32_t(material->samplerTextures[1]), f[1]);
        EXPECT_EQ(uint32_t(material->samplerTextures[2]), f[2]);
        EXPECT_EQ(uint32_t(material->samplerTextures[5]), target);
    }
    // P1, P2 and P4 are drawn unscaled; P3, P5 and P6 get the scale.
    const bool scaled[6] = {false, false, true, true, true, true};
    // A part without an override of its own gives null here, as parts 0 and 1 do.
    for (int32_t p = 0; p < 6; ++p) EXPECT_EQ(PartOverride(Instance(), p) != nullptr, scaled[p]) << p;
    EXPECT_EQ(uint32_t(object->groupA), Entry(0));
    EXPECT_EQ(uint32_t(object->groupB), Entry(1));
    EXPECT_EQ(uint32_t(object->groupC), Entry(3));
    EXPECT_EQ(uint32_t(object->groupD), Entry(5));
}

TEST_F(PartGroupModel, GroupsDrawInOrderWithFlag256OnForCAndBOnlyWhateverItWasBefore) {
    SetUpPartGroupModel(guest(), object);
    // The target changes after set-up. Rendering must take it from the manager again and put it on
    // stage 5, or the materials would go on sampling the old one.
    const uint32_t moved = Alloc(16);
    manager->targets[0] = moved;
    // Both starting states are needed: the first group drawn inherits the flag, while the other
    // three must have it on either way.
    for (bool on_before : {false, true}) {
        SCOPED_TRACE(on_before);
        PartGroupSpied().draws.clear();
        GfxSetRenderFlag(guest(), kPartGroupFlag, on_before ? 1 : 0);
        RenderPartGroupModel(guest(), object, 0);
        // The draw order is D, C, A, B, shown by the parts on which the groups start: 5, 3, 0, 1.
        const std::vector<std::pair<uint32_t, bool>> expected = {
            {Entry(5), on_before}, {Entry(3), true}, {Entry(0), true}, {Entry(1), true}};
        EXPECT_EQ(PartGroupSpied().draws, expected);
        // The flag ends up off even when it was on before; the render doesn't restore the earlier
        // state.
        EXPECT_EQ(uint32_t(TheGraphicsDevice()->renderFlags) & kPartGroupFlag, 0u);
        EXPECT_EQ(uint32_t(OwnMaterial(Instance(), 4)->samplerTextures[5]), moved);
    }
}

TEST_F(PartGroupModel, WithoutItsModelItNeitherSetsUpNorDraws) {
    Fakes().modelResource = 0;
    // Constructed while no model can be found. The fixture's object got its model earlier, so both
    // kinds exist side by side below.
    auto bare = New<PartGroupModelObject>();
    ConstructPartGroupModelObject(guest(), bare);
    EXPECT_EQ(uint32_t(bare->base.base.slot), kNoRenderSlotHandle);
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), bare.address(), kPartGroupHasModelSlot), 0u);
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), object.address(), kPartGroupHasModelSlot), 1u);
    SetUpPartGroupModel(guest(), bare);
    RenderPartGroupModel(guest(), bare, 0);
    // Set-up stops before it registers its label textures, not merely before it dresses the
    // materials.
    EXPECT_TRUE(PartGroupSpied().registered.empty());
    EXPECT_TRUE(PartGroupSpied().draws.empty());
    // The fixture's destructor only knows its own object, so this one is destroyed here.
    DestroyPartGroupModelObject(guest(), bare);
}

// The floor registers its three label textures itself, after the match has
// registered its team textures: a path both named would be one texture held
// twice and reported, so the floor's paths are none of the team's.
TEST_F(PartGroupModel, ItsLabelTexturesAreNoneOfTheMatchsTeamTextures) {
    using team_render_data::TeamPathFormat;
    const std::string label = Text(GetIndexLabel(guest(), 5));
    // Both texts are passed to every format. A format that uses only the first is still fine,
    // since printf ignores surplus arguments.
    auto format = [](const std::string& f, const std::string& a, const std::string& b = "") {
        char name[128];
        std::snprintf(name, sizeof(name), f.c_str(), a.c_str(), b.c_str());
        return std::string(name);
    };
    std::vector<std::string> team;
    // Formats 4, 5, 8 and 9 are filled with the label alone; format 1 also takes the variant. That
    // makes six team paths to hold against the three label names.
    for (uint32_t n : {4u, 5u, 8u, 9u}) team.push_back(format(Text(TeamPathFormat(n)), label));
    for (const char* variant : {"home", "away"}) team.push_back(format(Text(TeamPathFormat(1)), label, variant));
    for (const std::string& own : labelNames)
        for (const std::string& other : team) EXPECT_NE(own, other);
}

}  // namespace
