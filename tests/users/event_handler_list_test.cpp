/*
 * Drives one handler list in guest memory through a single update call, which adds or removes
 * depending on its remove word, and reads the linked records back after the steps. The fixture
 * wraps that call as Add and Remove; Entries walks the nodes from head to tail, and Dispatch keeps
 * the active records of that walk. Two fixed scenarios pin the order, the dirty flag and the error
 * reports, and a last test compares the list with a plain vector model over 400 random operations.
 * Report counts add up within a test, so the expected numbers are running totals.
 */
#include "generated/default/users/event_handler_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/guest_fixture.h"

namespace {

using title::EventHandlerList;
using title::EventHandlerRecord;
using title::RequestListNode;

constexpr uint32_t kA = 0x82300000;
constexpr uint32_t kB = 0x82300010;

struct Entry {
    uint32_t callback;
    uint32_t context;
    bool active;
    bool operator==(const Entry&) const = default;
};

class EventHandlerLists : public test::GuestFixture {
  protected:
    GuestPtr<EventHandlerList> list_ = New<EventHandlerList>();

    void Add(uint32_t callback, uint32_t context) {
        title::UpdateEventHandlerList(guest(), list_, 0, callback, context);
    }
    // Removal passes context 0, yet the record keeps the context it had: the first test reads back
    // {kA, 1, false}.
    void Remove(uint32_t callback, uint32_t remove_value = 1) {
        title::UpdateEventHandlerList(guest(), list_, remove_value, callback, 0);
    }

    // The records from head to tail, checking the list's links on the way.
    std::vector<Entry> Entries() {
        std::vector<Entry> out;
        uint32_t head = list_->handlers.head;
        uint32_t tail = list_->handlers.tail;
        EXPECT_EQ(head == 0, tail == 0) << "head and tail are both set or both clear";
        uint32_t prev = 0;
        // The cap of 100 ends the walk if the links form a cycle. The tests register at most five
        // callbacks, so a sound list stays far below it.
        for (uint32_t node = head; node != 0 && out.size() < 100;) {
            auto n = GuestPtr<RequestListNode>(node);
            EXPECT_EQ(uint32_t(n->prev), prev);
            auto r = GuestPtr<EventHandlerRecord>(uint32_t(n->value));
            out.push_back({r->callback, r->context, r->active != 0});
            prev = node;
            node = n->next;
        }
        // prev is now the last node visited, or 0 for an empty list, which must match a clear
        // tail.
        EXPECT_EQ(prev, tail);
        return out;
    }
    // What an owner that honours the active bytes would call, in order.
    std::vector<Entry> Dispatch() {
        std::vector<Entry> called;
        for (const Entry& e : Entries()) {
            if (e.active) called.push_back(e);
        }
        return called;
    }
};

TEST_F(EventHandlerLists, RemovedRegistrationKeepsItsPlaceAndComesBackWithTheNewContext) {
    Add(kA, 1);
    Add(kB, 2);
    Remove(kA);
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kA, 1, false}, {kB, 2, true}}));
    EXPECT_EQ(list_->dirty, 1);
    EXPECT_EQ(Dispatch(), (std::vector<Entry>{{kB, 2, true}}));

    Remove(kA);
    EXPECT_EQ(ReportCount(), 0u) << "removing an inactive registration is no error";
    EXPECT_EQ(list_->dirty, 1);

    Add(kA, 9);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kA, 9, true}, {kB, 2, true}}));
    EXPECT_EQ(Dispatch(), (std::vector<Entry>{{kA, 9, true}, {kB, 2, true}}));
}

TEST_F(EventHandlerLists, ErrorsAreReportedAndChangeOnlyTheContext) {
    Remove(kA);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(list_->dirty, 0) << "nothing was removed";

    Add(kA, 1);
    Add(kA, 2);
    EXPECT_EQ(ReportCount(), 2u) << "adding an active registration again";
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kA, 2, true}}));

    // The low byte of 0x100 is zero, so code that tested just that byte would take this call for
    // an add.
    Remove(kA, 0x100);
    EXPECT_EQ(Entries()[0].active, false) << "any nonzero remove word removes";
}

TEST_F(EventHandlerLists, InvariantsHoldThroughARandomSequence) {
    std::mt19937 rng(12345);
    const uint32_t callbacks[] = {kA, kB, 0x82300020, 0x82300030, 0x82300040};
    // The model keeps entries in order of first registration and never erases one, because a
    // removed record holds its place in the list.
    std::vector<Entry> model;
    bool dirty = false;
    size_t reports = 0;
    for (int step = 0; step < 400; ++step) {
        // The fixed seed and one draw per statement give the same sequence on each run, so a
        // failing step number can be reproduced.
        uint32_t callback = callbacks[rng() % 5];
        uint32_t context = rng();
        bool remove = rng() % 3 == 0;
        auto it =
            std::find_if(model.begin(), model.end(), [&](const Entry& e) { return e.callback == callback; });
        if (remove) {
            Remove(callback);
            if (it == model.end()) {
                ++reports;
            } else {
                // An entry becomes inactive only through a removal that already set dirty, so
                // removing it again leaves the flag as it was.
                it->active = false;
                dirty = true;
            }
        } else {
            Add(callback, context);
            if (it == model.end()) {
                model.push_back({callback, context, true});
            } else {
                // Adding an active callback counts as an error but still takes the new context, so
                // the update below is not skipped.
                if (it->active) ++reports;
                it->active = true;
                it->context = context;
            }
        }
        ASSERT_EQ(Entries(), model) << "step " << step;
        ASSERT_EQ(list_->dirty != 0, dirty) << "step " << step;
        ASSERT_EQ(ReportCount(), reports) << "step " << step;
    }
}

}  // namespace
