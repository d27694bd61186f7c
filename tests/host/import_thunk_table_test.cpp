// The import thunks in the function table: an entry at each of the 198 thunk addresses, the three the
// host replaces reached through their entries, and every other thunk's one warning and its status.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "generated/default/function_table.h"
#include "generated/default/import_thunks.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cpu/function_table.h"
#include "runtime/cvar/cvar.h"
#include "src/live_menu.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::string Hex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

TEST(ImportThunkTable, EveryThunkAddressHasAnEntryInOrderWithTheRest) {
    const PPCFuncMapping* table = title::FunctionTable();
    std::set<uint64_t> addresses;
    for (const PPCFuncMapping* e = table; e->guest; ++e) addresses.insert(e->guest);
    for (uint32_t i = 0; i < title::kImportThunkCount; ++i) {
        uint32_t address = 0x8228F290 + 16 * i;
        EXPECT_TRUE(addresses.count(address)) << Hex(address);
        EXPECT_NE(tern::runtime::ResolveIndirectFunction(address), nullptr);
    }
    EXPECT_EQ(title::CountImportThunkEntries(table), 198u);
    EXPECT_FALSE(title::IsImportThunkAddress(0x8228F280));
    EXPECT_FALSE(title::IsImportThunkAddress(0x8228F294));
    EXPECT_FALSE(title::IsImportThunkAddress(0x8228FEF0));
    EXPECT_TRUE(title::IsImportThunkAddress(0x8228FEE0));
}

class ImportThunkCalls : public test::GuestFixture {
  protected:
    ImportThunkCalls() { EXPECT_TRUE(InstallLiveMenuHooks()); }
    ~ImportThunkCalls() override {
        RemoveLiveMenuHooks();
        tern::cvar::SetFlagByName("kel_disable_live_menu", "true");
    }
    uint64_t CallThunk(uint32_t address, uint64_t r3 = 0) {
        ctx().r3.u64 = r3;
        ctx().r4.u64 = 0;
        ctx().r5.u64 = 0;
        CallIndirect(ctx(), base(), address);
        return ctx().r3.u64;
    }
};

TEST_F(ImportThunkCalls, TheThreeHostFunctionsAreReachedThroughTheirEntries) {
    struct Case {
        uint32_t address;
        PPCFunc* host;
    } const cases[] = {
        {0x8228F310, &XamUserGetSigninStateHook},
        {0x8228F890, &XamInputGetStateBridge},
        {0x8228F8A0, &XamInputGetKeystrokeExBridge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tern::runtime::FindFunction(c.address), c.host) << Hex(c.address);
        EXPECT_EQ(tern::runtime::ResolveIndirectFunction(c.address), c.host) << Hex(c.address);
    }
    // The sign-in hook answers through the indirect call: nobody at its default, everyone without it.
    EXPECT_EQ(CallThunk(0x8228F310, 0), 0u);
    ASSERT_TRUE(tern::cvar::SetFlagByName("kel_disable_live_menu", "false"));
    EXPECT_EQ(CallThunk(0x8228F310, 0), 1u);
}

TEST_F(ImportThunkCalls, AnUnnamedThunkWarnsOnceAndAnswersNotImplemented) {
    // Thunks at both ends and in the middle, none of them called before in this process.
    for (uint32_t address : {0x8228F290u, 0x8228F5A0u, 0x8228FEE0u}) {
        test::LogCapture log;
        EXPECT_EQ(CallThunk(address, 7), 0xC0000002u) << Hex(address);
        EXPECT_EQ(CallThunk(address, 7), 0xC0000002u) << Hex(address);
        ctx().r3.u64 = 7;
        CallIndirect(ctx(), base(), address);  // the lookup table's own path
        EXPECT_EQ(ctx().r3.u64, 0xC0000002u);
        EXPECT_EQ(CountContaining(log.Texts("krnl"), "import thunk " + Hex(address)), 1u) << Hex(address);
    }
}

}  // namespace
