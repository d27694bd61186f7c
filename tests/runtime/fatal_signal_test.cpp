// A crash leaves its line: a title function that faults on purpose, reached
// through a guest call, ends the process by its signal after a report on
// standard error and in the log file naming the signal, the guest function and
// the host stack.

#include "runtime/system/fatal_signal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "generated/default/function_table.h"
#include "generated/default/title_function.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace title {

void FaultOnPurpose(Guest&) {
    // Read back from memory, so that no optimiser knows the address is null and drops the store.
    volatile uintptr_t nowhere = 0;
    *reinterpret_cast<volatile uint32_t*>(nowhere) = 1;
}
TITLE_FUNCTION_SYNTHETIC(FaultOnPurpose);

}  // namespace title

namespace {

class FatalSignal : public test::GuestFixture {};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(FatalSignal, FaultInAGuestFunctionNamesTheSignalTheFunctionAndTheHostStack) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must write where this process reads
    test::TempDir dir;
    const std::filesystem::path log = dir / "game.log";
    std::ofstream(log) << "[info] earlier line\n";
    EXPECT_EXIT(
        {
            tern::system::InstallFatalSignalReport(log);
            tern::system::SetGuestFunctionNamer(&title::TitleFunctionName);
            title::CallGuest(guest(), title::GuestAddressOf<&title::FaultOnPurpose>());
        },
        ::testing::KilledBySignal(SIGSEGV),
        "fatal signal SIGSEGV \\(bad memory access\\) \\(11\\) at address 0x0+ on host thread [0-9]+; "
        "running guest function [0-9A-F]{8} FaultOnPurpose");
    const std::string text = ReadAll(log);
    std::printf("%s", text.c_str());
    EXPECT_EQ(text.rfind("[info] earlier line\n", 0), 0u) << "appended to, not replaced";
    EXPECT_NE(text.find("fatal signal SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("FaultOnPurpose"), std::string::npos) << text;
    EXPECT_NE(text.find("host stack ("), std::string::npos) << text;
    EXPECT_NE(text.find("test_runtime("), std::string::npos) << "frames of this program\n" << text;
}

TEST(FatalSignalOffGuest, AbortOnAHostThreadSaysItIsNoGuestThread) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            tern::system::InstallFatalSignalReport({});
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT),
        "fatal signal SIGABRT \\(aborted\\) \\(6\\) on host thread [0-9]+; not a guest thread");
}

}  // namespace
