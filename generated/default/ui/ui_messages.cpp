/*
 * Builds message records for the UI framework, sends them to elements and brings back the answers.
 * A sender reserves a StackMessage, an init function fills in the record and ties it to its data
 * block, the inputs go into the block, and UiSendMessage delivers it. Elements answer by writing
 * into the same block, which has to be read before the sender returns and its stack buffer is
 * gone. Some senders return such an answer word and others the status of the send, where a
 * negative value means failure, so check which one a function gives before testing its result.
 */
#include "generated/default/ui/ui_messages.h"

#include <cstring>

#include "generated/default/scenes/scene_messages.h"
#include "generated/default/sdk/xui/xui_framework.h"

namespace title {

// Clears the whole record, including the data pointer and data size. It therefore has to run
// before UiMessageInitWithData, or the block would be lost from the message.
void UiMessageInit(Guest&, uint32_t message, uint32_t id) {
    GuestPtr<UiMessage> m(message);
    std::memset(GuestToHost(message), 0, sizeof(UiMessage));
    m->size = sizeof(UiMessage);
    m->id = id;
}
TITLE_FUNCTION_SYNTHETIC(UiMessageInit);

// Expects a record that UiMessageInit has prepared, and leaves its id and own size alone.
void UiMessageInitWithData(Guest&, uint32_t message, uint32_t block, uint32_t size) {
    GuestPtr<UiMessage> m(message);
    m->data = block;
    // The block is zeroed so that an answer word the element never writes reads as 0. With a block
    // of 0 nothing is cleared, though the size is still recorded.
    if (block != 0 && size != 0) std::memset(GuestToHost(block), 0, size);
    m->data_size = size;
}
TITLE_FUNCTION_SYNTHETIC(UiMessageInitWithData);

namespace {

void Build(Guest& g, uint32_t message, uint32_t block, uint32_t id, uint32_t size) {
    UiMessageInit(g, message, id);
    UiMessageInitWithData(g, message, block, size);
}

}  // namespace

void InitMessage27(Guest& g, uint32_t message, uint32_t block) { Build(g, message, block, 27, 4); }
TITLE_FUNCTION_SYNTHETIC(InitMessage27);

// The value is stored after Build because Build zeroes the block. The block must be a real address
// here, since the store has no test for 0. The same holds for the other init functions that take
// values.
void InitMessage2008(Guest& g, uint32_t message, uint32_t block, uint32_t value) {
    Build(g, message, block, 2008, 4);
    Store32(block, value);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage2008);

void InitMessage2010(Guest& g, uint32_t message, uint32_t block) { Build(g, message, block, 2010, 4); }
TITLE_FUNCTION_SYNTHETIC(InitMessage2010);

void InitMessage2011(Guest& g, uint32_t message, uint32_t block, uint32_t value) {
    Build(g, message, block, 2011, 4);
    Store32(block, value);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage2011);

// The block has two words: the value goes into the first, and the second stays 0 as the place for
// the answer that SendItemCountQuery reads.
void InitMessage2012(Guest& g, uint32_t message, uint32_t block, uint32_t value) {
    Build(g, message, block, 2012, 8);
    Store32(block, value);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage2012);

// Both words are inputs here, so the message has no word set aside for an answer.
void InitMessage2013(Guest& g, uint32_t message, uint32_t block, uint32_t a, uint32_t b) {
    Build(g, message, block, 2013, 8);
    Store32(block, a);
    Store32(block + 4, b);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage2013);

void InitMessage2055(Guest& g, uint32_t message, uint32_t block, uint32_t value) {
    Build(g, message, block, 2055, 4);
    Store32(block, value);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage2055);

namespace {

// A message record and its data block on the calling thread's guest stack.
class StackMessage {
  public:
    // One buffer holds both parts, with the block directly behind the record. Both addresses are
    // valid only while this object lives.
    StackMessage(Guest& g, uint32_t block_size) : buffer_(g, sizeof(UiMessage) + block_size) {}
    uint32_t message() const { return buffer_.address(); }
    uint32_t block() const { return buffer_.address() + sizeof(UiMessage); }
    // The index is not checked: a block of 8 bytes has words 0 and 1 only.
    uint32_t Word(uint32_t index) const { return Load32(block() + 4 * index); }

  private:
    StackBuffer buffer_;
};

}  // namespace

// The send's status is ignored. An element that does not answer gives 0, the same as one that
// answers 0.
uint32_t UiSendQuery27(Guest& g, uint32_t element) {
    StackMessage m(g, 4);
    InitMessage27(g, m.message(), m.block());
    xui::UiSendMessage(g, element, m.message());
    return m.Word(0);
}
TITLE_FUNCTION_SYNTHETIC(UiSendQuery27);

// Returns the first answer word and stores the second through out_second. Pass 0 there when the
// second is not wanted.
uint32_t UiSendQueryValue(Guest& g, uint32_t element, uint32_t out_second) {
    StackMessage m(g, 8);
    xui::UiInitMessage2007(m.message(), m.block());
    xui::UiSendMessage(g, element, m.message());
    if (out_second != 0) Store32(out_second, m.Word(1));
    return m.Word(0);
}
TITLE_FUNCTION_SYNTHETIC(UiSendQueryValue);

// Gives -1 when the send fails, which keeps a failure apart from an answer of 0.
int32_t UiSendQuery2010(Guest& g, uint32_t element) {
    StackMessage m(g, 4);
    InitMessage2010(g, m.message(), m.block());
    if (int32_t(xui::UiSendMessage(g, element, m.message())) < 0) return -1;
    return int32_t(m.Word(0));
}
TITLE_FUNCTION_SYNTHETIC(UiSendQuery2010);

// Returns the send's status and reads nothing back from the block, as do the 2008, 2011 and 2055
// senders below.
uint32_t UiSendQuery2003(Guest& g, uint32_t element, uint32_t value) {
    StackMessage m(g, 4);
    InitMessage2003(g, m.message(), m.block(), value);
    return xui::UiSendMessage(g, element, m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendQuery2003);

uint32_t UiSendQuery2008(Guest& g, uint32_t element, uint32_t value) {
    StackMessage m(g, 4);
    InitMessage2008(g, m.message(), m.block(), value);
    return xui::UiSendMessage(g, element, m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendQuery2008);

uint32_t UiSendQuery2011(Guest& g, uint32_t element, uint32_t value) {
    StackMessage m(g, 4);
    InitMessage2011(g, m.message(), m.block(), value);
    return xui::UiSendMessage(g, element, m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendQuery2011);

// The result is the status of the send, not a child element.
uint32_t UiGetChildMessage2055(Guest& g, uint32_t element, uint32_t value) {
    StackMessage m(g, 4);
    InitMessage2055(g, m.message(), m.block(), value);
    return xui::UiSendMessage(g, element, m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiGetChildMessage2055);

// The first word carries the value in and the second carries the answer out. The status is
// dropped, so a failed send cannot be told from the returned word alone.
uint32_t UiSendQueryObject(Guest& g, uint32_t element, uint32_t value) {
    StackMessage m(g, 8);
    xui::UiInitMessage2009(m.message(), m.block());
    Store32(m.block(), value);
    xui::UiSendMessage(g, element, m.message());
    return m.Word(1);
}
TITLE_FUNCTION_SYNTHETIC(UiSendQueryObject);

namespace {

// A failed send and a negative count both become 0, so callers can use the result directly as a
// loop limit.
int32_t SendItemCountQuery(Guest& g, uint32_t element, uint32_t first_word) {
    StackMessage m(g, 8);
    InitMessage2012(g, m.message(), m.block(), first_word);
    if (int32_t(xui::UiSendMessage(g, element, m.message())) < 0) return 0;
    const int32_t count = int32_t(m.Word(1));
    return count >= 0 ? count : 0;
}

}  // namespace

int32_t UiSendQuery2012(Guest& g, uint32_t element) { return SendItemCountQuery(g, element, 0); }
TITLE_FUNCTION_SYNTHETIC(UiSendQuery2012);

// Differs from UiSendQuery2012 only in sending 3 instead of 0 as the first word. Neither function
// returns a negative count.
int32_t UiSendQuery2012NonNegative(Guest& g, uint32_t element) { return SendItemCountQuery(g, element, 3); }
TITLE_FUNCTION_SYNTHETIC(UiSendQuery2012NonNegative);

uint32_t UiSendQueryList(Guest& g, uint32_t element, uint32_t a, uint32_t b) {
    StackMessage m(g, 8);
    InitMessage2013(g, m.message(), m.block(), a, b);
    return xui::UiSendMessage(g, element, m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendQueryList);

// The two values must be stored after the init call, which sets up the block they go into.
uint32_t UiSendMessage2014(Guest& g, uint32_t element, uint32_t a, uint32_t b) {
    StackMessage m(g, 8);
    xui::UiInitMessage2014(m.message(), m.block());
    Store32(m.block(), a);
    Store32(m.block() + 4, b);
    return xui::UiSendMessage(g, element, m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendMessage2014);

// Takes a handle and not an element: UiLookupHandle resolves it for this send. The stores fill
// words 0, 2 and 3 of the block, and word 1 stays as the init call left it.
uint32_t UiSendToResolvedElement(Guest& g, uint32_t handle, uint32_t a, uint32_t b) {
    StackMessage m(g, 40);
    xui::UiInitMessage2016(m.message(), m.block());
    Store32(m.block(), a);
    Store32(m.block() + 8, 1);
    Store32(m.block() + 12, b);
    return xui::UiSendMessage(g, xui::UiLookupHandle(handle), m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendToResolvedElement);

uint32_t UiSendToResolvedElementText(Guest& g, uint32_t handle, uint32_t a, uint32_t b) {
    StackMessage m(g, 28);
    xui::UiInitMessage2018(m.message(), m.block());
    Store32(m.block(), a);
    Store32(m.block() + 8, 1);
    // The second value goes to offset 16 here, not to 12 as in UiSendToResolvedElement, because
    // the two messages lay out their blocks differently.
    Store32(m.block() + 16, b);
    return xui::UiSendMessage(g, xui::UiLookupHandle(handle), m.message());
}
TITLE_FUNCTION_SYNTHETIC(UiSendToResolvedElementText);

// Sends 2008 first and follows with 2011 only if the item is still not visible. For item 7, a
// negative status from 2008 is returned at once, a visible item 7 ends with the 2008 status, and
// otherwise the caller gets the status of 2011.
uint32_t UiQuery2008Then2011(Guest& g, uint32_t element, uint32_t value) {
    const uint32_t status = UiSendQuery2008(g, element, value);
    if (int32_t(status) < 0) return status;
    if (xui::UiIsItemVisible(element, int32_t(value)) != 0) return status;
    return UiSendQuery2011(g, element, value);
}
TITLE_FUNCTION_SYNTHETIC(UiQuery2008Then2011);

}  // namespace title
