// The title's linked list of 32-bit values.

#include "generated/default/app/request_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class RequestListTest : public test::GuestFixture {
  protected:
    GuestPtr<RequestList> list_ = New<RequestList>();

    // The nodes from head to tail.
    std::vector<uint32_t> Nodes() {
        std::vector<uint32_t> nodes;
        for (uint32_t node = list_->head; node != 0; node = GuestPtr<RequestListNode>(node)->next)
            nodes.push_back(node);
        return nodes;
    }

    // Erases the node at `index` (from the head) and gives the word written to out.
    uint32_t EraseAt(size_t index) {
        auto position = New<be<uint32_t>>();
        // A word separate from the position, filled with a marker below so that an erase which
        // forgets to write its result is noticed.
        auto out = New<be<uint32_t>>();
        *out = 0xdeadbeefu;
        *position = Nodes().at(index);
        // Kept because the erased node's address must still be in the position word afterwards;
        // the result goes to out alone.
        const uint32_t before = *position;
        EXPECT_EQ(ListErase(guest(), out, list_, position).address(), out.address());
        EXPECT_EQ(uint32_t(*position), before) << "the position word is left as it was";
        return *out;
    }

    // Walks forward and checks the backward links on the way: the head's prev must be 0, each
    // later prev the node before it, and the tail the last node met. For an empty list this means
    // that the tail must be 0 too.
    std::vector<uint32_t> Values() {
        std::vector<uint32_t> values;
        uint32_t last = 0;
        for (uint32_t node = list_->head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
            EXPECT_EQ(uint32_t(GuestPtr<RequestListNode>(node)->prev), last);
            values.push_back(GuestPtr<RequestListNode>(node)->value);
            last = node;
        }
        EXPECT_EQ(uint32_t(list_->tail), last);
        return values;
    }
};

TEST_F(RequestListTest, PushAndPopKeepTheLinksInOrder) {
    for (uint32_t v : {1u, 2u, 3u}) ListPushBack(guest(), list_, v);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(ListPopFront(guest(), list_), 1u);
    EXPECT_EQ(ListPopBack(guest(), list_), 3u);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{2}));
    ClearRequestList(guest(), list_);
    EXPECT_EQ(Values(), std::vector<uint32_t>{});
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RequestListTest, PoppingAnEmptyListIsReportedAndLeavesItEmpty) {
    // An empty pop gives 0, which a stored value could be as well, so the report count is what
    // tells the two apart.
    EXPECT_EQ(ListPopFront(guest(), list_), 0u);
    EXPECT_EQ(ListPopBack(guest(), list_), 0u);
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(Values(), std::vector<uint32_t>{});
    // A push after the failed pops shows that they left head and tail fit for use.
    ListPushBack(guest(), list_, 7);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{7}));
}

TEST_F(RequestListTest, SteppingPastTheEndIsReportedAndStaysAtTheEnd) {
    ListPushBack(guest(), list_, 9);
    auto position = New<be<uint32_t>>();
    *position = uint32_t(list_->head);
    // The call returns the node the position held and then moves the position on, so with one node
    // it gives the head and leaves 0.
    EXPECT_EQ(ListIteratorNext(guest(), position), uint32_t(list_->head));
    EXPECT_EQ(uint32_t(*position), 0u);
    EXPECT_EQ(ListIteratorNext(guest(), position), 0u);
    EXPECT_EQ(uint32_t(*position), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(RequestListTest, EraseWritesWhereTheWalkGoesOn) {
    struct Case {
        const char* name;
        std::vector<uint32_t> values;
        size_t erase;
        int out_node;  // index into the nodes before the erase; -1: 0
        std::vector<uint32_t> left;
    };
    // The word written is the node after the erased one, except at the tail, where it is the node
    // before. In {1, 2, 3}, erasing index 1 gives node 2 and erasing index 2 gives node 1; a lone
    // node gives 0.
    const Case cases[] = {
        {"the only node", {1}, 0, -1, {}},
        {"the head of three", {1, 2, 3}, 0, 1, {2, 3}},
        {"the tail of three", {1, 2, 3}, 2, 1, {1, 2}},
        {"an inner node", {1, 2, 3}, 1, 2, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRequestList(guest(), list_);
        for (uint32_t v : c.values) ListPushBack(guest(), list_, v);
        // Taken before the erase, since the expected address is looked up by its old index.
        const std::vector<uint32_t> nodes = Nodes();
        const uint32_t out = EraseAt(c.erase);
        EXPECT_EQ(out, c.out_node < 0 ? 0u : nodes[size_t(c.out_node)]);
        EXPECT_EQ(Values(), c.left);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RequestListTest, ErasingAPositionPastTheEndIsReportedAndRemovesNothing) {
    for (uint32_t v : {1u, 2u}) ListPushBack(guest(), list_, v);
    // Never assigned here: the test counts on a new word reading 0, the position past the end.
    auto position = New<be<uint32_t>>();
    auto out = New<be<uint32_t>>();
    *out = 5u;
    ListErase(guest(), out, list_, position);
    EXPECT_EQ(uint32_t(*out), 0u);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(ReportCount(), 1u);
}

// A random mix of every operation against a model of the values; Values()
// checks the links after every step.
TEST_F(RequestListTest, InvariantsHoldThroughARandomSequence) {
    // The seed is fixed and the raw output is reduced with %, not through a distribution, so the
    // same steps run with every standard library.
    std::mt19937 random(72);
    std::vector<uint32_t> model;
    uint32_t next_value = 1;
    for (int step = 0; step < 2000; ++step) {
        const int op = int(random() % 10);
        // An empty model forces a push. Pops and erases therefore never meet an empty list, which
        // is why no report may be left at the end.
        if (op < 4 || model.empty()) {
            ListPushBack(guest(), list_, next_value);
            model.push_back(next_value++);
        } else if (op == 4) {
            EXPECT_EQ(ListPopFront(guest(), list_), model.front());
            model.erase(model.begin());
        } else if (op == 5) {
            EXPECT_EQ(ListPopBack(guest(), list_), model.back());
            model.pop_back();
        } else if (op < 9) {
            const size_t index = random() % model.size();
            const std::vector<uint32_t> nodes = Nodes();
            const uint32_t out = EraseAt(index);
            // With four nodes, erasing index 1 expects node 2; erasing index 3 first gives 0 here,
            // and the next line turns that into node 2.
            uint32_t expected = index + 1 < nodes.size() ? nodes[index + 1] : 0;
            if (index + 1 == nodes.size() && index > 0) expected = nodes[index - 1];
            EXPECT_EQ(out, expected) << "step " << step;
            model.erase(model.begin() + std::ptrdiff_t(index));
        } else if (random() % 8 == 0) {
            ClearRequestList(guest(), list_);
            model.clear();
        }
        ASSERT_EQ(Values(), model) << "step " << step;
        // Both ends must be null together; one null end alone would mean a half-unlinked list.
        ASSERT_EQ(list_->head == 0u, list_->tail == 0u);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
