// The posed model: variants taken in turn, the parts each variant hides, the
// handle kept or adopted, and the frames it does not draw.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/posed_model_object.h"
#include "tests/render/model_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

class PosedModel : public test::ModelObjectFixture {
  protected:
    PosedModel() {
        // The counter sits in guest memory and picks the variant for each set-up, so it has to
        // start at 0 for the first object of a test to get the first variant.
        Store32(kPosedVariantCounter, 0);
        for (uint32_t q = 0; q < 3; ++q) parts.push_back(Text(kPosedVariantParts + 32 * q));
        Fakes().modelResource = MakeModel(parts, {{Text(kPosedMaterial), ""}}, 4);
    }
    // Handle 0 makes the loaded object create a slot of its own and set ownsSlot. A nonzero handle
    // is adopted unchanged and ownsSlot stays 0, which decides whether destruction releases the
    // slot.
    GuestPtr<PosedModelObject> Make(uint32_t handle) {
        auto o = New<PosedModelObject>();
        ConstructPosedModelObject(guest(), o);
        LoadPosedModel(guest(), o, handle);
        return o;
    }
    std::vector<uint8_t> Visible(GuestPtr<PosedModelObject> o) {
        std::vector<uint8_t> v;
        ModelInstancePtr instance(o->base.modelInstance);
        for (int32_t i = 0; i < 3; ++i) v.push_back(InstancePartPtr(instance->parts)[i].visible);
        return v;
    }
    void Write(GuestPtr<PosedModelObject> o) {
        WriteRecord<PosedModelFrame>(o->base.base.slot, [&](GuestPtr<PosedModelFrame> r) {
            r->position[0] = 5.0f;
            r->heading = 0.0f;
        });
    }

    std::vector<std::string> parts;
};

TEST_F(PosedModel, SixSetUpsTakeVariantsInTurnAndShowOnlyTheirPart) {
    struct Case {
        uint32_t texture;
        std::vector<uint8_t> visible;
    };
    // Texture and part don't advance in step: the fourth set-up pairs texture 3 with part 1, the
    // fifth texture 0 with part 2. The sixth repeats the first pair while the counter reads 6, so
    // the counter runs on and is not wrapped itself.
    const Case cases[] = {{0, {1, 0, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}},
                          {3, {0, 1, 0}}, {0, {0, 0, 1}}, {0, {1, 0, 0}}};
    for (const Case& c : cases) {
        const uint32_t texture = Texture(Text(kPosedVariantTextures + 32 * c.texture));
        auto o = Make(0);
        EXPECT_EQ(Visible(o), c.visible);
        ModelInstancePtr instance(o->base.modelInstance);
        EXPECT_EQ(uint32_t(OwnMaterial(instance.address(), 0)->samplerTextures[0]), texture);
        DestroyPosedModelObject(guest(), o);
    }
    EXPECT_EQ(Load32(kPosedVariantCounter), 6u);
}

TEST_F(PosedModel, TheOwnSlotIsKeptAndReleasedButAGivenOneIsNever) {
    auto own = Make(0);
    const uint32_t kept = own->base.base.slot;
    EXPECT_EQ(own->ownsSlot, 1);
    // The low 16 bits of a handle index the slot table, here to find the size of the record.
    EXPECT_EQ(uint32_t(table->sizes[kept & 0xFFFF]), 6932u);
    DestroyPosedModelObject(guest(), own);
    EXPECT_EQ(SlotState(kept), 0u);

    const uint32_t shared = CreateHandleObject6932(guest(), table);
    auto given = Make(shared);
    EXPECT_EQ(uint32_t(given->base.base.slot), shared);
    EXPECT_EQ(given->ownsSlot, 0);
    DestroyPosedModelObject(guest(), given);
    EXPECT_EQ(SlotState(shared), kRenderSlotAllocated);
}

TEST_F(PosedModel, ViewModeOneATooBigPoseOrNoModelDrawNothing) {
    auto o = Make(0);
    Write(o);
    RenderPosedModel(guest(), o, 0);
    // This draw is the control: it proves the same set-up does draw, with position[0] arriving as
    // the x translation in m[12]. The log is then cleared so that the final check covers the three
    // refused cases together.
    ASSERT_EQ(Fakes().draws.size(), 1u);
    EXPECT_EQ(float(Fakes().draws[0].root.m[12]), 5.0f);
    Fakes().draws.clear();

    manager->view_mode = 1u;
    Write(o);
    RenderPosedModel(guest(), o, 0);
    // View mode goes back to 0 so that the next two objects are refused for their own reasons and
    // not for this one.
    manager->view_mode = 0u;
    DestroyPosedModelObject(guest(), o);

    Fakes().modelResource = MakeModel(parts, {}, 109);
    auto big = Make(0);
    Write(big);
    RenderPosedModel(guest(), big, 0);
    DestroyPosedModelObject(guest(), big);

    Fakes().modelResource = 0;
    auto none = Make(0);
    Write(none);
    RenderPosedModel(guest(), none, 0);
    DestroyPosedModelObject(guest(), none);
    EXPECT_TRUE(Fakes().draws.empty());
    // Each refusal must still give back the read lock taken on the slot.
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

}  // namespace
