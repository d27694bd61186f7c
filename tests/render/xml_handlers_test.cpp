/*
 * Runs small XML documents through the handler-based reader and checks which events arrive and who
 * frees the handlers. A two-entry guest vtable leads to recording functions, which add to a list
 * of events and a count of deletions. A test builds a handler on that vtable and passes it to the
 * reader, which deletes it when done, so a handler must not be used after the call. The fixture
 * resets the shared list and count for each test.
 */
#include "generated/default/render/xml_handlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/core_data.h"
#include "runtime/memory/guest_layout.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Test entries past the end of the title's code.
constexpr uint32_t kRecordingDeleteEntry = tern::memory::kTestCodeBase + 0x400;
// Four bytes after the delete entry, so each function has a code address of its own.
constexpr uint32_t kRecordingHandleEntry = tern::memory::kTestCodeBase + 0x404;

std::vector<std::string> g_xml_handler_events;
int g_xml_handlers_deleted = 0;

// Bit 0 of the flags asks for the memory to be freed as well as the object destroyed; without it,
// only the count goes up.
void RecordingDelete(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    ++g_xml_handlers_deleted;
    if (flags & 1) FreeTracked(g, handler.address());
}

void RecordingAttribute(Guest&, GuestPtr<XmlHandler>, GuestPtr<char> name, GuestPtr<char> value) {
    g_xml_handler_events.push_back(std::string(name.get()) + "=" + value.get());
}

class XmlHandlersTest : public test::GuestFixture {
  protected:
    XmlHandlersTest() {
        g_xml_handler_events.clear();
        g_xml_handlers_deleted = 0;
        Patch(kRecordingDeleteEntry, &TranslatedEntry<&RecordingDelete>);
        Patch(kRecordingHandleEntry, &TranslatedEntry<&RecordingAttribute>);
        // Two words: the deleting destructor at offset 0 and the event handler at offset 4. The
        // reader reaches the recording functions only through this order.
        vtable_ = Alloc(8);
        Store32(vtable_, kRecordingDeleteEntry);
        Store32(vtable_ + 4, kRecordingHandleEntry);
    }
    void Patch(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }
    GuestPtr<char> Document(const std::string& text) { return GuestPtr<char>(GuestText(text)); }
    uint32_t vtable_ = 0;
};

TEST_F(XmlHandlersTest, AttributesOfEveryElementReachTheAttributeHandlerAndAllHandlersAreDeleted) {
    auto attribute = NewXmlHandler(guest(), vtable_);
    ASSERT_TRUE(attribute);
    // Read after the recording handler was made, so the increase checked below comes from what
    // follows.
    const uint32_t allocated = Load32(core_data::kAllocCount);
    // The handler stands in the second place, the one for attributes. Text, and elements without
    // attributes such as c, go to the ignoring handlers and leave no event.
    ReadXmlWithHandlers(guest(), Document(R"(<a x="1"><b y="2">text</b><c/></a>)"), 0,
                        NewIgnoringXmlHandler(guest()), attribute, NewIgnoringXmlHandler(guest()),
                        NewIgnoringXmlHandler(guest()));
    EXPECT_EQ(g_xml_handler_events, (std::vector<std::string>{"x=1", "y=2"}));
    EXPECT_EQ(g_xml_handlers_deleted, 1) << "through its own deleting destructor";
    EXPECT_GT(Load32(core_data::kAllocCount), allocated) << "the ignoring handlers were made on the heap";
}

TEST_F(XmlHandlersTest, AFailedHandlerAllocationLeavesItsPlaceEmpty) {
    // Null handlers drop their events and are not deleted.
    ReadXmlWithHandlers(guest(), Document(R"(<a x="1"/>)"), 0, GuestPtr<XmlHandler>(),
                        NewXmlHandler(guest(), vtable_), GuestPtr<XmlHandler>(), GuestPtr<XmlHandler>());
    // The attribute still arrives, so an empty place beside it does not stop the reading.
    EXPECT_EQ(g_xml_handler_events, (std::vector<std::string>{"x=1"}));
    EXPECT_EQ(g_xml_handlers_deleted, 1);
}

}  // namespace
