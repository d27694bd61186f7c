// The composite scene: children made, kept, replaced and destroyed as its
// record's entries change, what it does on frames without a record, and
// children that cannot be remembered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/render/objects/composite_scene_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/posed_model_object.h"
#include "generated/default/render/objects/weighted_model_object.h"
#include "tests/render/model_object_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::objects_data;

// The fakes are free functions called through patched guest addresses and get no fixture pointer,
// so what they record and the switch they obey live in one shared object.
struct CompositeSpy {
    int posedRenders = 0;
    bool failRecords = false;
    std::vector<std::vector<int32_t>> modeLoads;  // mode, side, handle
};
CompositeSpy& CompositeSpied() {
    static CompositeSpy spy;
    return spy;
}

// Counting replaces the real drawing, so a posed child needs no usable model for the tests to see
// that it was rendered.
void CompositeFakeRenderPosed(Guest&, uint32_t, uint32_t) { ++CompositeSpied().posedRenders; }
TITLE_FUNCTION_SYNTHETIC(CompositeFakeRenderPosed);

// Refuses a request by its size alone, so any other allocation of exactly that size would fail too
// while the switch is on. Everything else goes on to the real allocator, which keeps the heap's
// byte count meaningful.
uint32_t CompositeFakeAlloc(Guest& g, uint32_t size) {
    if (CompositeSpied().failRecords && size == sizeof(CompositeChildRecord)) return 0;
    return AllocTracked(g, size);
}
TITLE_FUNCTION_SYNTHETIC(CompositeFakeAlloc);

// Only notes the arguments. The handle is stored as a signed value so that it fits in the same row
// as mode and side.
void CompositeFakeLoadByMode(Guest&, uint32_t, int32_t mode, int32_t side, uint32_t handle) {
    CompositeSpied().modeLoads.push_back({mode, side, int32_t(handle)});
}
TITLE_FUNCTION_SYNTHETIC(CompositeFakeLoadByMode);

// The kind fills the low half and the number the high half, so a kind must stay below 0x10000.
// Entry(5, 1) is 0x00010005, and Entry(3, -2) is 0xFFFE0003, whose high half reads back as -2 only
// when taken as signed.
constexpr uint32_t Entry(uint32_t kind, int32_t number) { return kind | uint32_t(number) << 16; }

class CompositeScene : public test::ModelObjectFixture {
  protected:
    CompositeScene() {
        // The spy is static and outlives each fixture, so its counts and the failure switch are
        // reset before every test.
        CompositeSpied() = CompositeSpy{};
        test::PatchFunction(base(), GuestAddressOf<&RenderPosedModel>(),
                            &TranslatedEntry<&CompositeFakeRenderPosed>);
        test::PatchFunction(base(), GuestAddressOf<&AllocTracked>(), &TranslatedEntry<&CompositeFakeAlloc>);
        test::PatchFunction(base(), GuestAddressOf<&LoadSceneModelByMode>(),
                            &TranslatedEntry<&CompositeFakeLoadByMode>);
        // The block comes from the tracked allocator because DestroyRenderObject gives it back, as
        // the byte count in the last test shows.
        object = CompositeSceneObjectPtr(AllocTracked(guest(), sizeof(CompositeSceneObject)));
        ConstructCompositeSceneObject(guest(), object);
    }
    ~CompositeScene() override {
        // A test that destroys the composite itself must set the pointer to null, or it would be
        // destroyed a second time here.
        if (object) DestroyRenderObject(guest(), manager, object.At(&CompositeSceneObject::base));
    }

    struct Slot {
        uint32_t index, word, parameter;
    };
    void Frame(const std::vector<Slot>& slots, int32_t extra = 0) {
        WriteRecord<CompositeSceneFrame>(object->base.slot, [&](GuestPtr<CompositeSceneFrame> r) {
            // Entries that a frame does not list are zero, and a zero entry drops its child. Each
            // call must therefore list every child that is meant to survive.
            std::memset(r.get(), 0, sizeof(CompositeSceneFrame));
            for (const Slot& s : slots) {
                r->entries[s.index] = s.word;
                r->parameters[s.index] = s.parameter;
            }
            r->extraValue = extra;
        });
        RenderCompositeScene(guest(), object, 0);
    }
    // A frame in which the composite's slot was not written.
    void FrameWithoutRecord() {
        // Moves writing on without filling the current bank, then advances reading until it
        // reaches that skipped bank, so the render finds no record for its slot.
        const uint32_t written = table->write_bank;
        AdvanceWriteBank(guest(), table);
        while (uint32_t(table->read_bank) != written) AdvanceReadBank(guest(), table);
        RenderCompositeScene(guest(), object, 0);
    }
    uint32_t Child(uint32_t i) { return object->childObjects[i]; }
    // The first word of a child is its vtable address, which tells the class that was built. An
    // empty entry gives 0 and is not dereferenced.
    uint32_t ChildVtable(uint32_t i) { return Child(i) ? Load32(Child(i)) : 0u; }
    GuestPtr<CompositeChildRecord> Record(uint32_t i) {
        return GuestPtr<CompositeChildRecord>(object->childRecords[i]);
    }

    CompositeSceneObjectPtr object;
};

TEST_F(CompositeScene, EntriesMakeKeepReplaceAndDropChildren) {
    const uint32_t p1 = CreateHandleObject6932(guest(), table);
    const uint32_t p2 = CreateHandleObject6932(guest(), table);
    // Measured after the two handles are made, so their storage does not count against the
    // children's when the balance is checked at the end.
    const uint32_t before = heap().bytes_in_use();

    // Covers a posed model (5), a scene model (2), an unknown kind (9) and kind 3, which leaves a
    // record but no child here.
    Frame({{0, Entry(5, 1), p1},
           {1, Entry(3, 2), p2},
           {2, Entry(2, 0), 0},
           {3, Entry(9, 0), 0},
           {4, Entry(3, -2), 7}});
    EXPECT_EQ(ChildVtable(0), kPosedModelVtable);
    EXPECT_EQ(uint32_t(PosedModelObjectPtr(Child(0))->base.base.slot), p1);
    EXPECT_EQ(Child(1), 0u);
    ASSERT_TRUE(Record(1));
    EXPECT_EQ(ChildVtable(2), kSceneModelVtable);
    EXPECT_EQ(Child(3), 0u);
    EXPECT_TRUE(Record(3)) << "an unknown kind is remembered";
    EXPECT_EQ(int32_t(Record(4)->number), -2) << "the number is signed";
    EXPECT_EQ(ReportCount(), 1u);
    // The child is rendered in the same frame that made it.
    EXPECT_EQ(CompositeSpied().posedRenders, 1);

    // Only the parameter of entry 0 changes; entry 1 turns from kind 3 to kind 5.
    TheGraphicsDevice()->boneMatrices[0] = 0x1234u;
    // The address is kept because an equal vtable would not show whether the child was kept or
    // rebuilt.
    const uint32_t scene = Child(2);
    // Entry 0 has the same word and a new parameter, and that alone must replace the child.
    Frame({{0, Entry(5, 1), p2},
           {1, Entry(5, 2), p2},
           {2, Entry(2, 0), 0},
           {3, Entry(9, 0), 0},
           {4, Entry(3, -2), 7}});
    EXPECT_EQ(ChildVtable(0), kPosedModelVtable);
    EXPECT_EQ(uint32_t(PosedModelObjectPtr(Child(0))->base.base.slot), p2) << "made again the same frame";
    EXPECT_EQ(uint32_t(TheGraphicsDevice()->boneMatrices[0]), 0u) << "bone uploads are forgotten";
    EXPECT_EQ(ChildVtable(1), kPosedModelVtable);
    EXPECT_EQ(Child(2), scene) << "an unchanged entry keeps its child";
    EXPECT_EQ(ReportCount(), 1u) << "the unknown kind is not reported again";
    // One render from the first frame, plus entries 0 and 1 in this one.
    EXPECT_EQ(CompositeSpied().posedRenders, 3);

    // An all-zero record drops each child and its record, including the records that had no child.
    Frame({});
    for (uint32_t i = 0; i < kCompositeEntryCount; ++i) {
        EXPECT_EQ(Child(i), 0u) << i;
        EXPECT_FALSE(Record(i)) << i;
    }
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_EQ(SlotState(p1), kRenderSlotAllocated) << "a given slot stays its writer's";
}

TEST_F(CompositeScene, WeightedKindsLoadModesTenToTwelveAndOnlyKindSixTakesTheExtraValue) {
    // The modes are the kinds plus four. The parameters can be plain numbers, since the fake
    // loader records them without using them as handles.
    Frame({{0, Entry(6, 0), 11}, {1, Entry(7, 0), 12}, {2, Entry(8, 0), 13}}, 42);
    const std::vector<std::vector<int32_t>> loads = {{10, 42, 11}, {11, 0, 12}, {12, 0, 13}};
    EXPECT_EQ(CompositeSpied().modeLoads, loads);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ChildVtable(i), kWeightedModelVtable);
}

TEST_F(CompositeScene, AFrameWithoutARecordKeepsTheChildrenButRendersNone) {
    Frame({{0, Entry(5, 0), 0}});
    const uint32_t child = Child(0);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(CompositeSpied().posedRenders, 1);
    // The render count stays at 1 while the child stays in place: a missing record means nothing
    // to draw, whereas an empty one would have destroyed the child.
    FrameWithoutRecord();
    EXPECT_EQ(Child(0), child);
    EXPECT_EQ(CompositeSpied().posedRenders, 1);
}

TEST_F(CompositeScene, NoChildIsMadeWithoutItsRecordAndTheNextFrameMakesIt) {
    // With no record nothing is remembered for the entry, so the identical entry in the next frame
    // still counts as new and its child is made then.
    CompositeSpied().failRecords = true;
    Frame({{0, Entry(5, 0), 0}});
    EXPECT_EQ(Child(0), 0u);
    EXPECT_FALSE(Record(0));
    CompositeSpied().failRecords = false;
    Frame({{0, Entry(5, 0), 0}});
    EXPECT_EQ(ChildVtable(0), kPosedModelVtable);
    EXPECT_TRUE(Record(0));
}

TEST_F(CompositeScene, DestroyingTheCompositeDestroysItsChildrenAndReleasesItsSlot) {
    // Destroys the fixture's own composite first, so the baselines below hold neither its memory
    // nor its slot.
    DestroyRenderObject(guest(), manager, object.At(&CompositeSceneObject::base));
    object = CompositeSceneObjectPtr();
    const uint32_t before = heap().bytes_in_use();
    const uint32_t slots = table->used_count;

    object = CompositeSceneObjectPtr(AllocTracked(guest(), sizeof(CompositeSceneObject)));
    ConstructCompositeSceneObject(guest(), object);
    // The indices are spread out so that clean-up has to walk past empty entries. The kind 3 entry
    // takes no slot, which is why the count rises by three and not four.
    Frame({{0, Entry(5, 0), 0}, {5, Entry(2, 0), 0}, {9, Entry(3, 0), 0}});
    ASSERT_NE(Child(0), 0u);
    EXPECT_EQ(uint32_t(table->used_count), slots + 3) << "its own and the two children's";
    DestroyRenderObject(guest(), manager, object.At(&CompositeSceneObject::base));
    object = CompositeSceneObjectPtr();
    EXPECT_EQ(uint32_t(table->used_count), slots);
    EXPECT_EQ(heap().bytes_in_use(), before);
}

}  // namespace
