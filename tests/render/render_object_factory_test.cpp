// Render objects made by class name: what each built class comes out as, the
// names that make nothing, and create/destroy cycles that leave no slot or
// block behind.

#include "generated/default/render/objects/render_object_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/gfx/render_target.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/placed_model_object.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "generated/default/render/render_object.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/render/render_object_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::objects_data;

// What the fake lookups hand out: one texture for every name, one model resource.
uint32_t g_factory_texture = 0;
// Read by the fakes at call time, so a test that sets one of these to 0 makes later lookups miss,
// while objects already built keep what they were given.
uint32_t g_factory_model_resource = 0;

uint32_t FactoryFakeFindTexture(Guest&, GuestPtr<char>) { return g_factory_texture; }
TITLE_FUNCTION_SYNTHETIC(FactoryFakeFindTexture);
uint32_t FactoryFakeFindModel(Guest&, GuestPtr<char>) { return g_factory_model_resource; }
TITLE_FUNCTION_SYNTHETIC(FactoryFakeFindModel);

class RenderObjectFactory : public test::RenderObjectFixture {
  protected:
    RenderObjectFactory() {
        // Set again for each test, because gtest builds a new fixture per test; a test that zeroes
        // the globals does not affect the next one.
        g_factory_texture = New<TextureResource>().address();
        // A model with one mesh group (of no parts): what objects are built over.
        const GuestPtr<ModelResource> model(Alloc(512));
        // Clearing the header leaves the fields not set below at zero, so a class that reads them
        // finds null pointers and zero counts. The group is cleared for the same reason.
        std::memset(model.get(), 0, sizeof(ModelResource));
        const GuestPtr<ModelMeshGroup> group(Alloc(sizeof(ModelMeshGroup)));
        std::memset(group.get(), 0, sizeof(ModelMeshGroup));
        model->meshGroups = group.address();
        model->meshGroupCount = 1;
        g_factory_model_resource = model.address();
        // Patching the guest addresses sends translated callers to the fakes too. TranslatedEntry
        // wraps a fake in the calling form the function table expects.
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind1>(),
                            &TranslatedEntry<&FactoryFakeFindTexture>);
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(),
                            &TranslatedEntry<&FactoryFakeFindModel>);
    }
    uint32_t Create(std::string_view name) {
        return CreateRenderObjectByName(guest(), manager, GuestPtr<char>(GuestText(name)));
    }
    // Takes the spelling from the class table itself, so the tests pick classes by number and do
    // not repeat the names.
    std::string ClassName(uint32_t number) {
        return tern::memory::ReadGuestString(RenderObjectClassAt(number).name);
    }
};

TEST_F(RenderObjectFactory, EachBuiltClassComesOutAsItsClassTableSays) {
    // The size is compared after rounding up to the heap's unit: 40 becomes 48, 52 becomes 64, and
    // 288 stays 288. The slot_bytes value is compared exactly with the size the slot table
    // recorded.
    struct Case {
        uint32_t number;
        uint32_t size;
        uint32_t vtable;
        uint32_t type_name;
        uint32_t slot_bytes;
    };
    const Case cases[] = {
        {1, 40, kPlacedModelVtable, kPlacedModelTypeName, 68},
        {5, 32, kUiFrameHookVtable, kUiFrameHookTypeName, 1},
        {6, 32, kColoredQuadVtable, kColoredQuadTypeName, 156},
        {15, 52, kTexturedBandVtable, kTexturedBandTypeName, 56},
        {2, 52, kWeightedModelVtable, kWeightedModelTypeName, 964},
        {7, 104, kDigitDisplayVtable, kDigitDisplayTypeName, 2076},
        {11, 80, kSceneModelVtable, kSceneModelTypeName, 6936},
        {12, 72, kPosedModelVtable, kPosedModelTypeName, 6932},
        {14, 72, kBlendedModelVtable, kBlendedModelTypeName, 408},
        {9, 288, kCompositeSceneVtable, kCompositeSceneTypeName, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const uint32_t object = Create(ClassName(c.number));
        // Stops the test here, since the lines below read through the address.
        ASSERT_NE(object, 0u);
        RenderObjectPtr made(object);
        // The heap hands out whole 16-byte units.
        EXPECT_EQ(heap().BlockSize(object), (c.size + 15) & ~15u);
        EXPECT_EQ(uint32_t(made->vtable), c.vtable);
        // Compares the characters, not the addresses, so the object may hold its own copy of the
        // type name.
        EXPECT_EQ(tern::memory::ReadGuestString(made->name.chars.address()),
                  tern::memory::ReadGuestString(c.type_name));
        EXPECT_EQ(int32_t(made->layer), -1) << "made, not attached";
        const uint32_t handle = made->slot;
        ASSERT_NE(handle, kNoRenderSlotHandle);
        // The low 16 bits of a handle are the index into the slot table's arrays, so the handle
        // has to be masked before use.
        EXPECT_EQ(uint32_t(table->sizes[handle & 0xFFFF]), c.slot_bytes);
        DestroyRenderObject(guest(), manager, made);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderObjectFactory, EveryFilledTableSlotNamesAFunction) {
    // A table written before its functions were registered would hold zeros.
    for (uint32_t vtable :
         {kModelRenderObjectVtable, kPlacedModelVtable, kUiFrameHookVtable, kColoredQuadVtable,
          kTexturedBandVtable, kWeightedModelVtable, kDigitDisplayVtable, kSceneModelVtable,
          kPosedModelVtable, kBlendedModelVtable, kPartGroupVtable, kArenaModelVtable, kCompositeSceneVtable,
          kImpostorGridVtable, kScreenFilterVtable}) {
        // Checks the words at offsets 0 to 28. The word at offset 32 is checked below for two
        // tables only.
        for (uint32_t slot = 0; slot < 8; ++slot)
            EXPECT_NE(Load32(vtable + 4 * slot), 0u) << vtable << " " << slot;
    }
    EXPECT_NE(Load32(kUiFrameHookVtable + 32), 0u);
    EXPECT_NE(Load32(kPartGroupVtable + 32), 0u);
}

TEST_F(RenderObjectFactory, NamesOfNoClassMakeNothingAndAllocateNothing) {
    // Wrong case, a missing letter, an added letter and trailing whitespace: these would catch a
    // lookup that ignores case, trims, or compares only a prefix.
    std::vector<std::string> names = {"", "nosuchclass", "Band", "ban", "band ", "bandX", "prop\t"};
    for (const std::string& name : names) {
        // The text is placed in guest memory before the counters are read, so its own storage
        // cannot be taken for something the factory allocated.
        const uint32_t text = GuestText(name);
        const uint32_t used = heap().bytes_in_use();
        const uint32_t slots = table->used_count;
        EXPECT_EQ(CreateRenderObjectByName(guest(), manager, GuestPtr<char>(text)), 0u) << name;
        EXPECT_EQ(heap().bytes_in_use(), used) << name;
        EXPECT_EQ(uint32_t(table->used_count), slots) << name;
    }
    EXPECT_EQ(ReportCount(), 0u) << "an unknown name is not reported";
}

// The report count runs on through the test: the null name brings it to 1 and the manager that is
// not ready brings it to 2. The second call uses a valid class name, so only the cleared flag can
// make it fail.
TEST_F(RenderObjectFactory, ANullNameOrAManagerNotReadyIsReportedAndMakesNothing) {
    EXPECT_EQ(CreateRenderObjectByName(guest(), manager, GuestPtr<char>()), 0u);
    EXPECT_EQ(ReportCount(), 1u);
    manager->initialised = 0;
    EXPECT_EQ(Create(ClassName(15)), 0u);
    EXPECT_EQ(ReportCount(), 2u);
}

// Compares the counters only after 300 rounds, so a slot or block lost in a round shows up as a
// difference at the end.
TEST_F(RenderObjectFactory, CreateDestroyCyclesLeaveSlotsAndHeapAsTheyWere) {
    for (uint32_t number : {1u, 5u, 6u, 15u}) {
        SCOPED_TRACE(number);
        // Made once, ahead of the baseline. Calling Create in the loop would place a new text in
        // guest memory on each round.
        const uint32_t name = GuestText(ClassName(number));
        const uint32_t used = heap().bytes_in_use();
        const uint32_t slots = table->used_count;
        for (int i = 0; i < 300; ++i) {
            RenderObjectPtr object(CreateRenderObjectByName(guest(), manager, GuestPtr<char>(name)));
            ASSERT_TRUE(object);
            // Attaching first means the destroy call gets an object that is in a layer; the class
            // table test destroys objects that were never attached.
            AttachToLayer(guest(), manager, object, 4);
            DestroyRenderObject(guest(), manager, object);
        }
        EXPECT_EQ(uint32_t(table->used_count), slots);
        EXPECT_EQ(heap().bytes_in_use(), used);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderObjectFactory, ThePlacedModelOwnsAnInstanceOnlyWhenItsModelIsFound) {
    PlacedModelObjectPtr found(Create(ClassName(1)));
    EXPECT_NE(uint32_t(found->modelInstance), 0u);
    EXPECT_EQ(found->ownsSlot, 1);
    // From here the model lookup misses. The object is still made, but with a null instance, and
    // destroying it must not cause a report.
    g_factory_model_resource = 0;
    PlacedModelObjectPtr missing(Create(ClassName(1)));
    EXPECT_EQ(uint32_t(missing->modelInstance), 0u);
    DestroyRenderObject(guest(), manager, found.At(&PlacedModelObject::base));
    DestroyRenderObject(guest(), manager, missing.At(&PlacedModelObject::base));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderObjectFactory, TheBandClampsEachTextureItFindsAndKeepsMissingOnesNull) {
    TexturedBandObjectPtr band(Create(ClassName(15)));
    // The fake answers any name with the same texture, so all the entries hold one address.
    for (uint32_t i = 0; i < kBandTextureCount; ++i)
        EXPECT_EQ(uint32_t(band->textures[i]), g_factory_texture);
    GuestPtr<TextureResource> texture(g_factory_texture);
    EXPECT_EQ(texture->clampU, 1);
    EXPECT_EQ(texture->clampV, 1);
    // The clamp flags were read through the texture pointer taken above, so the global can now be
    // zeroed to make the second band's lookups miss.
    g_factory_texture = 0;
    TexturedBandObjectPtr bare(Create(ClassName(15)));
    for (uint32_t i = 0; i < kBandTextureCount; ++i) EXPECT_EQ(uint32_t(bare->textures[i]), 0u);
    DestroyRenderObject(guest(), manager, band.At(&TexturedBandObject::base));
    DestroyRenderObject(guest(), manager, bare.At(&TexturedBandObject::base));
}

}  // namespace
