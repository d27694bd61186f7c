/*
 * Supplies a minimal scene class whose procedure records init data. Once RegisterInitProbeClass
 * has run, the framework calls the create, destroy and procedure functions given in the class
 * record. The procedure appends to the one list that ProbeInits returns, where the test reads it.
 */
#include "tests/support/scene_init_probe.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_function.h"
#include "runtime/memory/guest_text.h"

namespace test {

namespace {

// The instance is two words, a zero and the element handle; its address goes back through `out`,
// and ProbeDestroy frees it.
uint32_t ProbeCreate(Guest&, uint32_t handle, uint32_t out) {
    const uint32_t object = title::crt::Malloc(8);
    Store32(object, 0);
    Store32(object + 4, handle);
    Store32(out, object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ProbeCreate);

uint32_t ProbeDestroy(Guest&, uint32_t object) {
    title::crt::Free(object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ProbeDestroy);

uint32_t ProbeProcedure(Guest&, uint32_t, uint32_t message, uint32_t) {
    GuestPtr<title::xui::UiMessage> m(message);
    if (m->id != title::xui::kMsgInit) return 0;
    // The message data is a block whose first word is the address of the init data, hence two
    // steps. If either is 0 the bytes stay 0xEE, which keeps "no data" distinct from data that is
    // zero.
    const uint32_t init = m->data ? Load32(m->data) : 0;
    std::array<uint8_t, 4> bytes{0xEE, 0xEE, 0xEE, 0xEE};
    for (uint32_t i = 0; init && i < 4; ++i) bytes[i] = Load8(init + i);
    ProbeInits().push_back(bytes);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ProbeProcedure);

}  // namespace

std::vector<std::array<uint8_t, 4>>& ProbeInits() {
    // One list for the whole process, so entries from an earlier test remain until someone clears
    // it.
    static std::vector<std::array<uint8_t, 4>> inits;
    return inits;
}

void RegisterInitProbeClass(uint32_t block) {
    GuestPtr<title::xui::UiClassRecord> record(block);
    // The record must fit in the first 64 bytes. Each name then has 32 bytes, room for 16 wide
    // characters, and the handle word sits at 128, inside the 160-byte block.
    const uint32_t class_name = block + 64, base_name = block + 96, handle_out = block + 128;
    tern::memory::WriteGuestWide(class_name, u"Probe", 16);
    tern::memory::WriteGuestWide(base_name, u"Scene", 16);
    record->class_name = class_name;
    record->base_name = base_name;
    record->procedure = title::GuestAddressOf<&ProbeProcedure>();
    record->create = title::GuestAddressOf<&ProbeCreate>();
    record->destroy = title::GuestAddressOf<&ProbeDestroy>();
    EXPECT_EQ(title::xui::UiRegisterClass(block, handle_out), 0u);
}

}  // namespace test
