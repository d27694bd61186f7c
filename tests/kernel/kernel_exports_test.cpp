#include "runtime/kernel/kernel_exports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "generated/default/import_thunk.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// A runtime export as the kernel registers one: translated signature, arguments in r3, r4.
std::atomic<int> g_export_calls{0};
void KelTestExport(PPCContext& ctx, uint8_t*) {
    ++g_export_calls;
    ctx.r3.u64 = ctx.r3.u64 * 10 + ctx.r4.u64;
}
KERNEL_EXPORT(KelTestExport, &KelTestExport);

// Two guest import thunks of a title: one names the export above, one names nothing.
TITLE_IMPORT(0x8228FF00, KelTestExport);
TITLE_IMPORT(0x8228FF10, KelMissingExport);

using KernelExportsTest = test::GuestFixture;

TEST_F(KernelExportsTest, ThunkBoundToAKnownExportReachesIt) {
    EXPECT_NE(tern::kernel::FindExport("__imp__KelTestExport"), nullptr);
    auto names = tern::kernel::ExportNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "__imp__KelTestExport"), names.end());

    g_export_calls = 0;
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FF00, 4u, 2u), 42u);
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FF00, 1u, 3u), 13u);
    EXPECT_EQ(g_export_calls, 2);
}

TEST_F(KernelExportsTest, ThunkOfAnUnknownExportLogsOnceAndFails) {
    // Once per process: a repeat of this test in the same process sees no line.
    static bool reported_before = false;
    const long expected_lines = reported_before ? 0 : 1;
    reported_before = true;
    test::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        uint32_t status = title::CallGuest<uint32_t>(guest(), 0x8228FF10, 7u);
        EXPECT_EQ(status, tern::kernel::kStatusMissingExport);
        EXPECT_TRUE(tern::StatusFailed(status));
    }
    auto lines = log.Texts("krnl");
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("__imp__KelMissingExport") != std::string::npos;
                            }),
              expected_lines);
}

}  // namespace
