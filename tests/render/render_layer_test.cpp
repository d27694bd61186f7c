/*
 * Checks how render objects are linked into a layer's counted list, drawn from it and taken out
 * again. Objects get a substitute virtual table whose draw entry appends the object and pass to a
 * global log, so a test attaches objects, draws a layer and compares the log with the expected
 * order. Reading the log through the fixture also empties it, so pass numbers must be checked
 * first. Refused operations are judged by report counts and an unchanged list, and the manager
 * lock by a second thread that must be seen blocked.
 */
#include "generated/default/render/render_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/render/render_object.h"
#include "generated/default/users/title_lock.h"
#include "tests/support/render_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;
using namespace std::chrono_literals;

std::vector<std::pair<uint32_t, uint32_t>> g_layer_test_draws;  // (object, pass)

void LayerTestRecordDraw(Guest&, RenderObjectPtr object, uint32_t pass) {
    g_layer_test_draws.emplace_back(object.address(), pass);
}
TITLE_FUNCTION_SYNTHETIC(LayerTestRecordDraw);

class RenderLayerTest : public test::RenderFixture {
  protected:
    RenderLayerTest() {
        // The log is global because the draw callback has no access to the fixture, so entries
        // from an earlier test must be dropped here.
        g_layer_test_draws.clear();
        vtable_ = Alloc(32);
        Store32(vtable_ + 0, GuestAddressOf<&DeleteRenderObject>());
        Store32(vtable_ + 4, GuestAddressOf<&LayerTestRecordDraw>());
    }
    // The substitute table is stored after construction, so whatever the constructor put in that
    // field is replaced. Every later virtual draw of the object then lands in the log.
    RenderObjectPtr NewObject() {
        RenderObjectPtr object(AllocTracked(guest(), sizeof(RenderObject)));
        ConstructRenderObject(guest(), object);
        object->vtable = vtable_;
        return object;
    }
    GuestPtr<CountedList> List(uint32_t layer) { return GuestPtr<CountedList>(Layer(layer)->list); }
    std::vector<uint32_t> Drawn() {
        std::vector<uint32_t> objects;
        for (const auto& [object, pass] : g_layer_test_draws) objects.push_back(object);
        g_layer_test_draws.clear();
        return objects;
    }

    uint32_t vtable_ = 0;
};

TEST_F(RenderLayerTest, ConstructedObjectIsDetachedWithoutSlotAndOwnsItsNode) {
    RenderObjectPtr object = NewObject();
    EXPECT_EQ(int32_t(object->layer), -1);
    EXPECT_EQ(uint32_t(object->slot), 0xFFFFFFFFu);
    EXPECT_EQ(uint32_t(object->name.length), 0u);
    GuestPtr<ListNode> node(object->node);
    ASSERT_TRUE(node);
    // The node points back to its object, which is how a walk over the list's nodes can reach the
    // objects to draw.
    EXPECT_EQ(uint32_t(node->owner), object.address());
    EXPECT_EQ(uint32_t(node->previous), 0u);
    EXPECT_NE(uint32_t(object->lock), 0u);
}

TEST_F(RenderLayerTest, NewestAttachedIsDrawnFirstWithThePassArgument) {
    RenderObjectPtr a = NewObject(), b = NewObject(), c = NewObject();
    // Attaching puts the new node at the head: after a, b, c the list reads c, b, a, and the walk
    // draws it in that order.
    for (auto object : {a, b, c}) AttachToLayer(guest(), manager, object, 2);
    EXPECT_EQ(uint32_t(List(2)->count), 3u);
    EXPECT_EQ(int32_t(b->layer), 2);
    DrawRenderLayer(guest(), manager, 2, kScaledViewPass);
    ASSERT_EQ(g_layer_test_draws.size(), 3u);
    EXPECT_EQ(g_layer_test_draws[0].second, kScaledViewPass);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{c.address(), b.address(), a.address()}));
    EXPECT_EQ(RenderLayerFirstNode(guest(), Layer(2)), uint32_t(c->node));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderLayerTest, ObjectLockedElsewhereIsSkippedAndDrawnNextFrame) {
    RenderObjectPtr a = NewObject(), b = NewObject();
    AttachToLayer(guest(), manager, a, 4);
    AttachToLayer(guest(), manager, b, 4);
    std::atomic<bool> held{false}, let_go{false};
    // The object's lock is held by another thread that lets go only after the first draw has
    // returned. A draw that waited for the lock instead of skipping the object would hang here
    // until the holder's 60 second limit.
    std::thread holder = GuestThread([&](Guest& g) {
        LockRenderObject(g, a, 1);
        held = true;
        EXPECT_TRUE(test::WaitUntil([&] { return let_go.load(); }, 60s));
        UnlockRenderObject(g, a);
    });
    EXPECT_TRUE(test::WaitUntil([&] { return held.load(); }, 20s));
    DrawRenderLayer(guest(), manager, 4, kMainPass);
    EXPECT_EQ(Drawn(), std::vector<uint32_t>{b.address()});
    let_go = true;
    holder.join();
    // The skipped object was never unlinked, so it comes back in its old place behind b.
    DrawRenderLayer(guest(), manager, 4, kMainPass);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{b.address(), a.address()}));
}

TEST_F(RenderLayerTest, LayerWhoseDrawnFlagIsClearDrawsNothing) {
    AttachToLayer(guest(), manager, NewObject(), 5);
    // The flag suppresses the walk alone; membership in the list is not touched.
    Layer(5)->drawn = 0;
    DrawRenderLayer(guest(), manager, 5, kMainPass);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(uint32_t(List(5)->count), 1u) << "the object stays attached";
}

TEST_F(RenderLayerTest, DestroyingAnAttachedObjectDetachesItFirst) {
    RenderObjectPtr a = NewObject(), b = NewObject();
    AttachToLayer(guest(), manager, a, 3);
    AttachToLayer(guest(), manager, b, 3);
    // The newest object b is the head, so removing it tests the head case: a must become both head
    // and tail, and its previous link must drop from b's node to 0.
    DestroyRenderObject(guest(), manager, b);
    EXPECT_EQ(uint32_t(List(3)->count), 1u);
    EXPECT_EQ(uint32_t(List(3)->head), uint32_t(a->node));
    EXPECT_EQ(uint32_t(List(3)->tail), uint32_t(a->node));
    EXPECT_EQ(uint32_t(GuestPtr<ListNode>(a->node)->previous), 0u);
    DrawRenderLayer(guest(), manager, 3, kMainPass);
    EXPECT_EQ(Drawn(), std::vector<uint32_t>{a.address()});
    EXPECT_EQ(ReportCount(), 0u) << "the node was unlinked before it was destroyed";
}

TEST_F(RenderLayerTest, DetachingTheOnlyObjectEmptiesTheList) {
    RenderObjectPtr a = NewObject();
    AttachToLayer(guest(), manager, a, 0);
    DetachFromLayer(guest(), manager, a);
    EXPECT_EQ(uint32_t(List(0)->head), 0u);
    EXPECT_EQ(uint32_t(List(0)->tail), 0u);
    EXPECT_EQ(uint32_t(List(0)->count), 0u);
    EXPECT_EQ(int32_t(a->layer), -1);
    GuestPtr<ListNode> node(a->node);
    // The node's own links are cleared as well as the list's, so the object can be attached again
    // without carrying stale neighbours.
    EXPECT_EQ(uint32_t(node->previous), 0u);
    EXPECT_EQ(uint32_t(node->next), 0u);
}

TEST_F(RenderLayerTest, AttachmentsThatCannotWorkAreReportedAndAttachNothing) {
    RenderObjectPtr without_node = NewObject();
    // The node and the list are freed before their pointers are zeroed, so these broken states
    // don't leak the blocks.
    FreeTracked(guest(), without_node->node);
    without_node->node = 0u;
    FreeTracked(guest(), List(9).address());
    Layer(9)->list = 0u;
    struct Case {
        const char* what;
        RenderObjectPtr object;
        int32_t layer;
    };
    // Layers run from 0 to 10, so -1 and 11 are the nearest values outside the range on each side.
    const Case cases[] = {
        {"object without a node", without_node, 1},
        {"layer without a list", NewObject(), 9},
        {"layer -1", NewObject(), -1},
        {"layer 11", NewObject(), 11},
        {"null object", RenderObjectPtr(0u), 1},
    };
    for (const Case& c : cases) {
        ClearReports();
        AttachToLayer(guest(), manager, c.object, c.layer);
        EXPECT_EQ(ReportCount(), 1u) << c.what;
        // The null case has no object whose layer field could be read.
        if (c.object) {
            EXPECT_EQ(int32_t(c.object->layer), -1) << c.what;
        }
        EXPECT_EQ(uint32_t(List(1)->count), 0u) << c.what;
    }
    // The missing list must be tolerated on both routes, through the manager and directly on the
    // layer.
    DrawRenderLayer(guest(), manager, 9, kMainPass);
    RenderLayerRender(guest(), Layer(9), kMainPass);
    EXPECT_TRUE(Drawn().empty()) << "a layer without a list draws nothing";
    EXPECT_EQ(RenderLayerFirstNode(guest(), Layer(9)), 0u);

    ClearReports();
    DetachFromLayer(guest(), manager, NewObject());
    EXPECT_EQ(ReportCount(), 1u) << "detaching a detached object";
    // With everything else valid, the cleared flag alone must be enough to refuse the attachment.
    manager->initialised = 0;
    ClearReports();
    AttachToLayer(guest(), manager, NewObject(), 1);
    EXPECT_EQ(ReportCount(), 1u) << "manager not initialised";
    EXPECT_EQ(uint32_t(List(1)->count), 0u);
}

// Every layer, not only 3 and 6, changes under the manager lock, so the render
// thread's walk of it never sees a half-linked list.
TEST_F(RenderLayerTest, EveryLayerChangeWaitsForTheManagerLock) {
    RenderObjectPtr a = NewObject();
    ASSERT_TRUE(Lock(guest(), manager->lock, 1));
    std::atomic<bool> attached{false};
    test::BlockingPoint attaching;
    std::thread attacher = GuestThread([&](Guest& g) {
        attaching.Reach();
        AttachToLayer(g, manager, a, 2);
        attached = true;
    });
    // The attacher has to be seen blocked before the next checks mean anything; otherwise they
    // could pass just because the thread had not run yet. An empty list at that point shows the
    // lock is taken before any link is changed.
    EXPECT_TRUE(attaching.WaitBlocked());
    EXPECT_FALSE(attached.load());
    EXPECT_EQ(uint32_t(List(2)->count), 0u);
    Unlock(guest(), manager->lock);
    attacher.join();
    EXPECT_EQ(uint32_t(List(2)->count), 1u);
}

// The walk reads each node's next link after the draw, so while the title's
// thread holds the lock to unlink or free an object, no walk of any layer runs.
TEST_F(RenderLayerTest, EveryLayerWalkWaitsForTheManagerLock) {
    // A spread of layers is tried, including the first and the last, so that a lock taken for some
    // layers only would be noticed.
    for (uint32_t layer : {0u, 2u, 3u, 7u, 10u}) {
        AttachToLayer(guest(), manager, NewObject(), int32_t(layer));
        ASSERT_TRUE(Lock(guest(), manager->lock, 1));
        std::atomic<bool> walked{false};
        test::BlockingPoint walking;
        std::thread walker = GuestThread([&](Guest& g) {
            walking.Reach();
            DrawRenderLayer(g, manager, layer, kMainPass);
            walked = true;
        });
        EXPECT_TRUE(walking.WaitBlocked()) << "layer " << layer;
        EXPECT_FALSE(walked.load()) << "layer " << layer;
        Unlock(guest(), manager->lock);
        walker.join();
        // Reading the log empties it, so each round counts its own single draw and nothing from
        // the layer before.
        EXPECT_EQ(Drawn().size(), 1u) << "layer " << layer;
    }
}

TEST_F(RenderLayerTest, DeletingALayerReportsObjectsStillAttachedAndFreesItsList) {
    AttachToLayer(guest(), manager, NewObject(), 7);
    ClearReports();
    DeleteRenderLayer(guest(), Layer(7), 0);
    // One object still attached gives one report, and the list is freed all the same. Layer 8
    // below is empty and is deleted without a report.
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(uint32_t(Layer(7)->list), 0u);
    EXPECT_EQ(uint32_t(Layer(7)->vtable), 0x8200f3ccu) << "the base table is restored last";
    ClearReports();
    DeleteRenderLayer(guest(), Layer(8), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderLayerTest, LayerVirtualTableReachesTheOperations) {
    RenderObjectPtr a = NewObject();
    // These calls go to the layer itself and bypass the manager. The same argument position
    // carries an object address for add and remove, but a pass number for render.
    CallVirtual(guest(), Layer(1).address(), kRenderLayerAddSlot, a.address());
    CallVirtual(guest(), Layer(1).address(), kRenderLayerRenderSlot, kLayerOnePass);
    ASSERT_EQ(g_layer_test_draws.size(), 1u);
    EXPECT_EQ(g_layer_test_draws[0].second, kLayerOnePass);
    CallVirtual(guest(), Layer(1).address(), kRenderLayerRemoveSlot, a.address());
    EXPECT_EQ(uint32_t(List(1)->count), 0u);
}

}  // namespace
