/*
 * Sends one message through UiSendMessage2016 to an element whose class procedure is a probe, and
 * checks the exact bytes that arrive. The fixture registers the probe class and creates an element
 * of it. Each message reaching the probe is copied into g_seen, so a test clears that list just
 * before the call it measures.
 */
#include "generated/default/menus/message_2016.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;

struct SeenBlock {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t handled = 0;
    uint32_t data_size = 0;
    std::vector<uint8_t> bytes;
};
std::vector<SeenBlock> g_seen;

uint32_t ProbeProcedure(Guest&, uint32_t, uint32_t message, uint32_t) {
    GuestPtr<xui::UiMessage> m(message);
    SeenBlock seen{m->id, m->size, m->handled, m->data_size, {}};
    // The bytes are copied one by one while the message is being handled, so the test can compare
    // them after the call has returned. A null data pointer leaves the list empty.
    for (uint32_t i = 0; m->data && i < m->data_size; ++i) seen.bytes.push_back(Load8(m->data + i));
    g_seen.push_back(seen);
    m->handled = 1;  // the value is no text: keep the framework from reading it
    return 0x55;
}
TITLE_FUNCTION_SYNTHETIC(ProbeProcedure);

uint32_t ProbeCreate(Guest&, uint32_t element, uint32_t out) {
    Store32(out, 0x100 + element % 0x100);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ProbeCreate);

uint32_t ProbeDestroy(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(ProbeDestroy);

class SetTextMessage : public test::XuiFixture {
  protected:
    SetTextMessage() {
        g_seen.clear();
        auto record = New<xui::UiClassRecord>();
        record->class_name = GuestWideText(u"Probe");
        record->base_name = GuestWideText(u"Scene");
        record->procedure = GuestAddressOf<&ProbeProcedure>();
        record->create = GuestAddressOf<&ProbeCreate>();
        record->destroy = GuestAddressOf<&ProbeDestroy>();
        EXPECT_EQ(xui::UiRegisterClass(record.address(), Alloc(4)), 0u);
        const uint32_t out = Alloc(4);
        EXPECT_EQ(xui::UiCreateObject(guest(), GuestWideText(u"Probe"), out), 0u);
        element_ = Load32(out);
    }
    uint32_t element_ = 0;
};

TEST_F(SetTextMessage, TheBlockIsFortyZeroBytesButWordThree) {
    // Drops blocks the probe saw during the fixture's setup, so the count of one below belongs to
    // this call.
    g_seen.clear();
    EXPECT_EQ(UiSendMessage2016(guest(), element_, 0x12345678), 0x55u);
    ASSERT_EQ(g_seen.size(), 1u);
    const SeenBlock& m = g_seen[0];
    EXPECT_EQ(m.id, 2016u);
    EXPECT_EQ(m.size, 20u);
    EXPECT_EQ(m.handled, 0u);
    EXPECT_EQ(m.data_size, 40u);
    std::vector<uint8_t> expected(40, 0);
    // Guest words are big-endian: 0x12345678 in word 3 starts at byte 3 * 4 = 12 with 0x12.
    expected[12] = 0x12, expected[13] = 0x34, expected[14] = 0x56, expected[15] = 0x78;
    EXPECT_EQ(m.bytes, expected);
}

TEST_F(SetTextMessage, AStaleHandleReachesNobody) {
    xui::UiDestroyObject(guest(), element_);
    g_seen.clear();
    EXPECT_LT(int32_t(UiSendMessage2016(guest(), element_, 0x12345678)), 0);
    EXPECT_TRUE(g_seen.empty());
}

}  // namespace
