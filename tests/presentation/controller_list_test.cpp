// The controller list, the factory by class name and the destruction path.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

// Each test starts with a newly made, empty list and a report count of zero, so a later
// ReportCount() covers just what the test did. Create goes through the factory by class name. Walk
// reads the list straight from guest memory and checks its structure as it goes, so comparing its
// result with an expected vector also tests the back links, the tail and the count.
class ControllerList : public test::GuestFixture {
  protected:
    ControllerList() {
        // The list has to exist before its address is fetched, and clearing the reports comes last
        // so that nothing from set-up leaks into a test's count.
        CreatePresentationControllerList(guest());
        list = PresentationControllers();
        ClearReports();
    }

    // The name is the guest address of a text. The result is null when the factory doesn't know
    // the name, so tests that go on to use the controller assert on it first.
    PresentationControllerPtr Create(uint32_t name, uint32_t owner = 0) {
        return CreatePresentationControllerByName(guest(), GuestPtr<char>(name), owner);
    }
    // The owners of the list's nodes from first to last, checking the back links.
    std::vector<uint32_t> Walk() {
        std::vector<uint32_t> owners;
        // Starting from 0 means the first node must have no back link. After the loop this holds
        // the last node visited, which must be the tail; for an empty list it is still 0, so the
        // tail must be 0 too.
        uint32_t previous = 0;
        for (uint32_t n = list->head; n != 0; n = GuestPtr<ListNode>(n)->next) {
            EXPECT_EQ(uint32_t(GuestPtr<ListNode>(n)->previous), previous);
            owners.push_back(GuestPtr<ListNode>(n)->owner);
            previous = n;
        }
        EXPECT_EQ(uint32_t(list->tail), previous);
        EXPECT_EQ(uint32_t(list->count), owners.size());
        return owners;
    }

    // The address as it was at set-up. Releasing the list clears the global but not this copy, so
    // don't read through it after a release.
    GuestPtr<PresentationControllerList> list;
};

TEST_F(ControllerList, NewControllersGoFirstAndDestroyingUnlinksThem) {
    // Taken after the list itself was allocated, so returning to this figure means that the three
    // controllers and their nodes were freed while the list stays.
    const uint32_t before = heap().bytes_in_use();
    auto a = Create(cd::kStatusControllerName);
    auto b = Create(cd::kScoreControllerName);
    auto c = Create(cd::kPresentationStateName);
    // New nodes go to the front, so creating a, b, c reads back as c, b, a.
    EXPECT_EQ(Walk(), (std::vector<uint32_t>{c.address(), b.address(), a.address()}));

    // The middle node goes first, which makes both neighbours relink. Then c leaves as the head,
    // and a leaves as the sole node, which must clear head and tail together.
    DestroyPresentationController(guest(), b);
    EXPECT_EQ(Walk(), (std::vector<uint32_t>{c.address(), a.address()}));
    DestroyPresentationController(guest(), c);
    DestroyPresentationController(guest(), a);
    EXPECT_EQ(Walk(), std::vector<uint32_t>{});
    EXPECT_EQ(uint32_t(list->head), 0u);
    EXPECT_EQ(uint32_t(list->tail), 0u);
    EXPECT_EQ(heap().bytes_in_use(), before);

    // Releasing an empty list gives no report, unlike releasing one that still holds a controller.
    ReleasePresentationControllerList(guest());
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(Load32(cd::kControllerListGlobal), 0u);
}

TEST_F(ControllerList, AnUnknownNameGivesNullAndAllocatesNothing) {
    // One controller is linked beforehand, so a count that stays at 1 shows that a failed creation
    // neither adds a node nor removes one.
    Create(cd::kStatusControllerName);
    // The texts are allocated before the heap figure is taken, so they don't count against the
    // factory. The last one is a known name with one letter added, which a comparison of the known
    // name's length alone would wrongly accept.
    const uint32_t names[] = {GuestText(""), GuestText("no such class"),
                              GuestText(tern::memory::ReadGuestString(cd::kStatusControllerName) + "x")};
    const uint32_t before = heap().bytes_in_use();
    for (uint32_t name : names) {
        SCOPED_TRACE(tern::memory::ReadGuestString(name));
        EXPECT_FALSE(Create(name));
        EXPECT_EQ(uint32_t(list->count), 1u);
    }
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ControllerList, EachClassNameBuildsItsClassLinkedOnceWithItsSlotUnset) {
    struct Row {
        uint32_t name;
        uint32_t vtable;
        uint32_t accessor_slot;  // the typed accessor that must give the controller itself, 0 for none
    };
    const Row rows[] = {
        {cd::kFigureControllerName, cd::kFigureControllerVtable, 0},
        {cd::kBallControllerName, cd::kBallControllerVtable, 0},
        {cd::kOverlayControllerName, cd::kOverlayControllerVtable, 0},
        {cd::kPlayStateControllerName, cd::kPlayStateControllerVtable, 0},
        {cd::kFigureGroupControllerName, kAnimatedPresentationControllerVtable, 0},
        {cd::kScoreControllerName, cd::kScoreControllerVtable, 0},
        {cd::kSlotListControllerName, kEventPresentationControllerVtable, 0},
        {cd::kSideFigureControllerName, cd::kSideFigureControllerVtable, kControllerAsSideFigureSlot},
        {cd::kPresentationStateName, cd::kPresentationStateVtable, kControllerAsPresentationStateSlot},
        {cd::kStatusControllerName, cd::kStatusControllerVtable, kControllerAsStatusSlot},
        {cd::kSideModelControllerName, kModelPresentationControllerVtable, kControllerAsSideModelSlot},
        {cd::kClipFigureControllerName, cd::kClipFigureControllerVtable, 0},
    };
    // Copies of the names: the factory compares texts, not addresses.
    std::vector<uint32_t> copies;
    for (const Row& row : rows) copies.push_back(GuestText(tern::memory::ReadGuestString(row.name)));
    // The copied names stay allocated to the end of the test, so they must be part of this
    // baseline.
    const uint32_t before = heap().bytes_in_use();
    std::vector<uint32_t> vtables;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(tern::memory::ReadGuestString(row.name));
        auto c = Create(copies[i]);
        // Stops the test here on null, because the following checks read through the pointer.
        ASSERT_TRUE(c);
        EXPECT_EQ(uint32_t(c->vtable), row.vtable);
        EXPECT_EQ(uint32_t(c->slot), 0u);
        ASSERT_NE(uint32_t(c->node), 0u);
        // Controller and node refer to each other: c->node leads to the node, and the node's owner
        // leads back to the controller.
        EXPECT_EQ(uint32_t(GuestPtr<ListNode>(c->node)->owner), c.address());
        EXPECT_EQ(uint32_t(list->head), uint32_t(c->node));
        // Walking after each creation rechecks the links with one more node every time, not just
        // for the finished list.
        const std::vector<uint32_t> owners = Walk();
        EXPECT_EQ(std::count(owners.begin(), owners.end(), c.address()), 1);
        if (row.accessor_slot != 0) {
            // The call goes through the controller's own vtable, so getting its address back shows
            // that this vtable holds the right accessor at that slot.
            EXPECT_EQ(CallVirtual<uint32_t>(guest(), c.address(), row.accessor_slot), c.address());
        }
        vtables.push_back(row.vtable);
    }
    EXPECT_EQ(uint32_t(list->count), std::size(rows));
    // Sorting puts equal values side by side, where std::unique finds them. It returns the end
    // only if the twelve vtables all differ; two equal ones would mean the vtable check above
    // can't tell those classes apart.
    std::sort(vtables.begin(), vtables.end());
    EXPECT_EQ(std::unique(vtables.begin(), vtables.end()), vtables.end());
    // The head is read again on each pass instead of following next, since destroying a controller
    // takes its node away. The loop ends only because destruction unlinks.
    while (list->head != 0u)
        DestroyPresentationController(guest(),
                                      PresentationControllerPtr(GuestPtr<ListNode>(list->head)->owner));
    EXPECT_EQ(heap().bytes_in_use(), before);
}

TEST_F(ControllerList, AControllerWithoutANodeLivesUnlinkedAndDestroysCleanly) {
    // A heap with room for the controller and nothing else: its node fails.
    const uint32_t range = Alloc(0x100);
    tern::memory::GuestHeap tiny(memory(), range, sizeof(StatusController) + 12);
    // Kept so that it can be installed again: the list was allocated from this heap, and tiny is a
    // local that ends with the test.
    tern::memory::GuestHeap* main_heap = crt::InstalledHeap();
    crt::InstallHeap(&tiny);
    auto c = Create(cd::kStatusControllerName);
    ASSERT_TRUE(c);
    EXPECT_EQ(uint32_t(c->node), 0u);
    EXPECT_EQ(uint32_t(list->count), 0u);
    // Must run while tiny is still installed, because the controller's memory came from it.
    DestroyPresentationController(guest(), c);
    EXPECT_EQ(tiny.bytes_in_use(), 0u);
    crt::InstallHeap(main_heap);
    ClearReports();  // the failed allocation's own report
    // No report here means the release found the list empty, so the controller without a node left
    // no trace in it.
    ReleasePresentationControllerList(guest());
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ControllerList, ANullControllerIsReportedAndIgnored) {
    DestroyPresentationController(guest(), PresentationControllerPtr(0u));
    EXPECT_EQ(ReportCount(), 1u);
}

// A node still linked is reported once per set link and kept: the list's walk
// still reaches it.
TEST_F(ControllerList, DestroyingALinkedNodeReportsEachLinkAndKeepsTheNode) {
    auto a = Create(cd::kStatusControllerName);
    auto b = Create(cd::kScoreControllerName);
    auto c = Create(cd::kPresentationStateName);
    // The list reads c, b, a, so b's node has both its previous and its next link set, which gives
    // the two reports expected below.
    const uint32_t middle = b->node;
    DestroyListNode(guest(), GuestPtr<ListNode>(middle), 1);
    EXPECT_EQ(ReportCount(), 2u);
    // A block size other than zero shows that the node's memory is still allocated.
    EXPECT_NE(heap().BlockSize(middle), 0u);
    ClearReports();
    DestroyListNode(guest(), GuestPtr<ListNode>(c->node), 1);  // the head: only its next link is set
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Walk(), (std::vector<uint32_t>{c.address(), b.address(), a.address()}));
}

// Releasing a list that still holds controllers is reported and clears the
// global: later controllers are built but linked nowhere, and the earlier
// ones still destroy without touching freed memory.
TEST_F(ControllerList, ReleasingANonEmptyListClearsTheGlobal) {
    auto a = Create(cd::kStatusControllerName);
    ReleasePresentationControllerList(guest());
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Load32(cd::kControllerListGlobal), 0u);
    ClearReports();
    auto b = Create(cd::kScoreControllerName);
    ASSERT_TRUE(b);
    // Had b been put into the old list, its next link would lead to a's node. Unlike the case with
    // the tiny heap, b does have a node; it is just not linked.
    EXPECT_EQ(uint32_t(GuestPtr<ListNode>(b->node)->next), 0u);
    DestroyPresentationController(guest(), b);
    EXPECT_EQ(ReportCount(), 0u);
    DestroyPresentationController(guest(), a);  // alone in the old list, so its links are clear
    EXPECT_EQ(ReportCount(), 0u);
}

// One list state before and after an insertion. Index 0 works as "none" because nodes[0] holds 0,
// so the same look-up gives either a node's address or a null link.
struct InsertCase {
    const char* what;
    uint32_t head_before, tail_before;  // indices into nodes, 0 for none
    uint32_t head_after, tail_after;
};

// An existing head puts the new node in front of it and leaves the tail alone. With a tail but no
// head, the new node goes behind the tail and becomes the tail, and the head stays 0.
TEST_F(ControllerList, InsertPlacesTheNodeFirstOrAfterALoneTail) {
    // nodes[1] is an existing node, nodes[2] the new one.
    const InsertCase cases[] = {
        {"empty list", 0, 0, 2, 2},
        {"with a head", 1, 1, 2, 1},
        {"tail only", 0, 1, 0, 2},
    };
    for (const InsertCase& k : cases) {
        SCOPED_TRACE(k.what);
        uint32_t nodes[3] = {0, Alloc(sizeof(ListNode)), Alloc(sizeof(ListNode))};
        auto l = New<CountedList>();
        l->head = nodes[k.head_before];
        l->tail = nodes[k.tail_before];
        // Both cases that aren't empty hold exactly one node, so the count goes from 1 to 2 there
        // and from 0 to 1 for the empty list.
        l->count = k.tail_before ? 1u : 0u;
        InsertCountedListNode(guest(), l, 7, GuestPtr<ListNode>(nodes[2]));
        EXPECT_EQ(uint32_t(l->head), nodes[k.head_after]);
        EXPECT_EQ(uint32_t(l->tail), nodes[k.tail_after]);
        EXPECT_EQ(uint32_t(l->count), k.tail_before ? 2u : 1u);
        EXPECT_EQ(uint32_t(GuestPtr<ListNode>(nodes[2])->key), 7u);
        if (k.tail_before) {
            // The two nodes point at each other in list order.
            const bool new_first = k.head_after == 2;
            // "with a head" ends with head index 2, so nodes[2] comes first and nodes[1] second.
            // "tail only" ends with head index 0, so the order is nodes[1], then nodes[2].
            const uint32_t first = new_first ? nodes[2] : nodes[1], second = new_first ? nodes[1] : nodes[2];
            EXPECT_EQ(uint32_t(GuestPtr<ListNode>(first)->next), second);
            EXPECT_EQ(uint32_t(GuestPtr<ListNode>(second)->previous), first);
        }
    }
}

}  // namespace
