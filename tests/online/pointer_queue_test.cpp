// The online code's pointer queue: links, ends, erasure and node ownership.

#include "generated/default/online/pointer_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/core/core_data.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// The fixture gives each test one queue and two helpers. Push returns the node addresses that
// erasure needs, and Values checks the links in both directions while collecting, so comparing its
// result also tests the structure of the queue.
class PointerQueueTest : public test::GuestFixture {
  protected:
    GuestPtr<PointerQueue> queue_ = New<PointerQueue>();  // zero-filled: a valid empty queue

    // The values from head to tail, checking every back link on the way.
    std::vector<uint32_t> Values() {
        std::vector<uint32_t> values;
        uint32_t last = 0;
        for (uint32_t node = queue_->head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next) {
            EXPECT_EQ(uint32_t(GuestPtr<PointerQueueNode>(node)->prev), last);
            values.push_back(GuestPtr<PointerQueueNode>(node)->value);
            last = node;
        }
        // After the walk this is the last node reached, or 0 for an empty queue, and the tail must
        // agree in both cases.
        EXPECT_EQ(uint32_t(queue_->tail), last);
        return values;
    }
    // The addresses come back in push order, so index 0 is the node nearest the head when the
    // queue was empty before.
    std::vector<uint32_t> Push(std::initializer_list<uint32_t> values) {
        std::vector<uint32_t> nodes;
        for (uint32_t v : values) nodes.push_back(PushPointerQueue(guest(), queue_, v));
        return nodes;
    }
};

TEST_F(PointerQueueTest, PushOntoAnEmptyQueueMakesTheNodeHeadAndTail) {
    uint32_t node = PushPointerQueue(guest(), queue_, 0x1234);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(uint32_t(queue_->head), node);
    EXPECT_EQ(uint32_t(queue_->tail), node);
    EXPECT_EQ(IsPointerQueueEmpty(queue_), 0u);
    EXPECT_EQ(Values(), std::vector<uint32_t>{0x1234});
}

TEST_F(PointerQueueTest, PoppingTheOnlyNodeEmptiesTheQueue) {
    Push({5});
    EXPECT_EQ(PopPointerQueue(guest(), queue_), 5u);
    EXPECT_EQ(uint32_t(queue_->head), 0u);
    EXPECT_EQ(uint32_t(queue_->tail), 0u);
    EXPECT_EQ(IsPointerQueueEmpty(queue_), 1u);

    // Pushing again shows that an emptied queue can be used further, and popping from the back
    // must clear both ends too.
    Push({6});
    EXPECT_EQ(PopBackPointerQueue(guest(), queue_), 6u);
    EXPECT_EQ(IsPointerQueueEmpty(queue_), 1u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PointerQueueTest, PopsTakeFromTheirOwnEnd) {
    Push({1, 2, 3, 4});
    EXPECT_EQ(PopPointerQueue(guest(), queue_), 1u);
    EXPECT_EQ(PopBackPointerQueue(guest(), queue_), 4u);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{2, 3}));
}

TEST_F(PointerQueueTest, ErasingKeepsTheOrderOfTheOthers) {
    struct Case {
        const char* name;
        size_t erased;  // position of the erased node among four
        std::vector<uint32_t> left;
    };
    const Case cases[] = {
        {"head", 0, {20, 30, 40}},
        {"middle", 1, {10, 30, 40}},
        {"tail", 3, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nodes = Push({10, 20, 30, 40});
        ErasePointerQueueNode(guest(), queue_, nodes[c.erased]);
        EXPECT_EQ(Values(), c.left);
        // Each case needs an empty queue, because the erased index and the expected values assume
        // exactly four nodes.
        ClearPointerQueue(guest(), queue_);
    }
    auto nodes = Push({1, 2});
    ErasePointerQueueNode(guest(), queue_, nodes[1]);
    EXPECT_EQ(uint32_t(queue_->tail), nodes[0]) << "the predecessor of an erased tail is the new tail";
    // A link left behind here would lead a walk from the head into the erased node.
    EXPECT_EQ(uint32_t(GuestPtr<PointerQueueNode>(nodes[0])->next), 0u);
    ErasePointerQueueNode(guest(), queue_, nodes[0]);
    EXPECT_EQ(IsPointerQueueEmpty(queue_), 1u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PointerQueueTest, ClearingAZeroFilledQueueDoesNothing) {
    uint32_t allocations = Load32(core_data::kAllocCount);
    uint32_t in_use = heap().bytes_in_use();
    ClearPointerQueue(guest(), queue_);
    EXPECT_EQ(uint32_t(queue_->head), 0u);
    EXPECT_EQ(uint32_t(queue_->tail), 0u);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    // The allocation count is checked besides the bytes in use, because an allocation freed again
    // would leave the bytes unchanged.
    EXPECT_EQ(Load32(core_data::kAllocCount), allocations);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PointerQueueTest, EveryNodeAllocatedIsFreedAgain) {
    uint32_t allocations = Load32(core_data::kAllocCount);
    uint32_t in_use = heap().bytes_in_use();

    auto nodes = Push({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Load32(core_data::kAllocCount) - allocations, 7u) << "one allocation per push";
    // The three erasures take a middle node, the head and the tail: values 4, 1 and 7. That leaves
    // 2, 3, 5 and 6; the pops take 2 and 6, and the clear frees 3 and 5.
    ErasePointerQueueNode(guest(), queue_, nodes[3]);
    ErasePointerQueueNode(guest(), queue_, nodes[0]);
    ErasePointerQueueNode(guest(), queue_, nodes[6]);
    PopPointerQueue(guest(), queue_);
    PopBackPointerQueue(guest(), queue_);
    ClearPointerQueue(guest(), queue_);
    EXPECT_EQ(heap().bytes_in_use(), in_use);

    Push({8, 9, 10});
    // This second way of emptying the queue must return the nodes' memory and reset the head as
    // well.
    FreePointerQueueNodes(guest(), queue_);
    EXPECT_EQ(uint32_t(queue_->head), 0u);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PointerQueueTest, APushWithoutMemoryAddsNothingAndSaysSo) {
    Push({1});
    tern::memory::GuestHeap empty(memory(), 0x48000000, 0x1000);
    // Takes 16-byte blocks until none is left, so that the push below cannot get a node.
    while (empty.Alloc(16)) {
    }
    crt::InstallHeap(&empty);
    EXPECT_EQ(PushPointerQueue(guest(), queue_, 2), 0u);
    // The usual heap goes back before any check runs, since the exhausted one is a local that ends
    // with this test.
    crt::InstallHeap(&heap());
    EXPECT_GE(ReportCount(), 1u);
    // The failed push must leave the tail and its links alone, which Values checks along with the
    // contents.
    EXPECT_EQ(Values(), std::vector<uint32_t>{1});
}

TEST_F(PointerQueueTest, PoppingAnEmptyQueueIsReportedAndChangesNothing) {
    EXPECT_EQ(PopPointerQueue(guest(), queue_), 0u);
    EXPECT_EQ(PopBackPointerQueue(guest(), queue_), 0u);
    // One report for each pop. The returned 0 alone could also be a queued value of 0.
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(IsPointerQueueEmpty(queue_), 1u);
}

TEST_F(PointerQueueTest, PositionsCountFromTheHead) {
    auto nodes = Push({1, 2, 3});
    EXPECT_EQ(PointerQueueNodeAt(queue_, 0), nodes[0]);
    EXPECT_EQ(PointerQueueNodeAt(queue_, 2), nodes[2]);
    // With three nodes, position 3 is the first past the end and gives 0 instead of an address.
    EXPECT_EQ(PointerQueueNodeAt(queue_, 3), 0u);
}

}  // namespace
