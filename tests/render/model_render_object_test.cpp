// The model-carrying base: construction and deletion, and the order in which
// a renderable node's matrices reach the device.

#include "generated/default/render/objects/model_render_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/render/objects/objects_data.h"
#include "tests/render/render_object_fixture.h"

namespace {

using namespace title;
using pgl::Op;

// The node's slots as SubmitRenderable calls them, and what they answer.
std::vector<uint32_t> g_submit_slots;
uint32_t g_submit_world = 0;
uint32_t g_submit_bones = 0;

// Each fake logs the index of its word in the fake table (offset 4 is 1, 8 is 2, 12 is 3), so the
// log reads as the order of the virtual calls.
uint32_t SubmitFakeWorld(Guest&, uint32_t) {
    g_submit_slots.push_back(1);
    return g_submit_world;
}
TITLE_FUNCTION_SYNTHETIC(SubmitFakeWorld);
uint32_t SubmitFakeBones(Guest&, uint32_t) {
    g_submit_slots.push_back(2);
    return g_submit_bones;
}
TITLE_FUNCTION_SYNTHETIC(SubmitFakeBones);
int32_t SubmitFakeBoneCount(Guest&, uint32_t) {
    g_submit_slots.push_back(3);
    // Must match the two matrix pointers stored in g_submit_bones; a larger count would make the
    // caller read past that 8-byte array.
    return 2;
}
TITLE_FUNCTION_SYNTHETIC(SubmitFakeBoneCount);

using ModelRenderObjectTest = test::RenderObjectFixture;

TEST_F(ModelRenderObjectTest, ConstructionClearsItsWordsAndDeletionFreesEverything) {
    // Taken before the allocation, so the comparison at the end covers the object's own memory as
    // well as anything its construction allocates.
    const uint32_t used = heap().bytes_in_use();
    ModelRenderObjectPtr object(AllocTracked(guest(), sizeof(ModelRenderObject)));
    // The fill makes stale memory visible: a word the constructor skipped would read 0xABABABAB
    // and not 0.
    std::memset(GuestToHost(object.address()), 0xAB, sizeof(ModelRenderObject));
    ConstructModelRenderObject(guest(), object);
    EXPECT_EQ(uint32_t(object->base.vtable), objects_data::kModelRenderObjectVtable);
    EXPECT_EQ(uint32_t(object->base.slot), kNoRenderSlotHandle);
    for (uint32_t offset = 32; offset < 64; offset += 4)
        EXPECT_EQ(Load32(object.address() + offset), 0u) << offset;
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), object.address(), 4), object.address())
        << "slots 2 to 6: itself";
    // Slot 0 with argument 1 destroys the object and frees its memory, so the object must not be
    // read after this call.
    CallVirtual(guest(), object.address(), 0, 1u);
    EXPECT_EQ(heap().bytes_in_use(), used);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ModelRenderObjectTest, ARenderableNodesBonesGoUpBeforeItsWorldMatrix) {
    const uint32_t table = Alloc(16);
    Store32(table + 4, GuestAddressOf<&SubmitFakeWorld>());
    Store32(table + 8, GuestAddressOf<&SubmitFakeBones>());
    Store32(table + 12, GuestAddressOf<&SubmitFakeBoneCount>());
    const uint32_t node = Alloc(4);
    // The node is a single word, its table pointer, so the bones and the world matrix can only
    // come from the three slots.
    Store32(node, table);
    g_submit_bones = Alloc(8);
    Store32(g_submit_bones, Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).address());
    Store32(g_submit_bones + 4, Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}).address());
    g_submit_world = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}).address();
    // The log is a global that outlives a test, so it is emptied just before the call.
    g_submit_slots.clear();
    SubmitRenderable(guest(), node);
    // The count is asked for first, then the bones, then the world.
    EXPECT_EQ(g_submit_slots, (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(uint32_t(device_->boneMatrices[0]), Load32(g_submit_bones));
    EXPECT_EQ(uint32_t(device_->boneMatrices[1]), Load32(g_submit_bones + 4));
    // The bones (registers 120 on) are uploaded before the world's constants.
    auto uploads = Uploads();
    // Two bones and the world make three uploads at least. Each bone takes four registers, so bone
    // 1 starts at 120 + 4 = 124.
    ASSERT_GE(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].args.at(0), 120u);
    EXPECT_EQ(uploads[1].args.at(0), 124u);
}

}  // namespace
