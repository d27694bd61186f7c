// The title's linked list of 32-bit values.

#include "generated/default/app/request_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class RequestListTest : public test::GuestFixture {
  protected:
    GuestPtr<RequestList> list_ = New<RequestList>();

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
    EXPECT_EQ(ListPopFront(guest(), list_), 0u);
    EXPECT_EQ(ListPopBack(guest(), list_), 0u);
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(Values(), std::vector<uint32_t>{});
    ListPushBack(guest(), list_, 7);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{7}));
}

TEST_F(RequestListTest, SteppingPastTheEndIsReportedAndStaysAtTheEnd) {
    ListPushBack(guest(), list_, 9);
    auto position = New<be<uint32_t>>();
    *position = uint32_t(list_->head);
    EXPECT_EQ(ListIteratorNext(guest(), position), uint32_t(list_->head));
    EXPECT_EQ(uint32_t(*position), 0u);
    EXPECT_EQ(ListIteratorNext(guest(), position), 0u);
    EXPECT_EQ(uint32_t(*position), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
