/*
 * Checks what ppc_trap logs for each trap type. Run captures the lines of a single trap and
 * returns them, and the tests compare text, level and source. The service types, 20 and 26, take a
 * guest text address from r3 and a length from r4, so those registers are set before Run.
 */
#include <gtest/gtest.h>

#include "runtime/logging/logging_spdlog.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

class Trap : public test::GuestFixture {
protected:
    // Service traps log at debug level, so the category is opened up for each test and set to info
    // afterwards, because the logger outlives the fixture.
    Trap() { tern::GetLoggerRaw(tern::RegisterLogCategory("cpu"))->set_level(spdlog::level::trace); }
    ~Trap() override { tern::GetLoggerRaw(tern::RegisterLogCategory("cpu"))->set_level(spdlog::level::info); }
    std::vector<test::CapturedLine> Run(uint16_t type) {
        test::LogCapture log;
        ppc_trap(ctx(), base(), type);
        return log.lines();
    }
};

TEST_F(Trap, LinesByType) {
    struct Case {
        uint16_t type;
        const char* text;  // null: no line
        spdlog::level::level_enum level;
    };
    const Case cases[] = {
        {0, "tw/td trap hit (type 0)", spdlog::level::warn},
        {22, "tw/td trap hit (type 22)", spdlog::level::warn},
        {25, nullptr, spdlog::level::off},
        {1, "Unknown trap type 1", spdlog::level::warn},
        {7, "Unknown trap type 7", spdlog::level::warn},
        {21, "Unknown trap type 21", spdlog::level::warn},
        {27, "Unknown trap type 27", spdlog::level::warn},
    };
    for (const Case& c : cases) {
        auto lines = Run(c.type);
        // Type 25 must stay silent, so the level in its row is not compared.
        if (!c.text) {
            EXPECT_TRUE(lines.empty()) << "type " << c.type;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << "type " << c.type;
        EXPECT_EQ(lines[0].text, c.text);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].logger, "cpu");
        EXPECT_EQ(lines[0].function, "ppc_trap");
    }
}

TEST_F(Trap, ServiceTrapLogsGuestTextOfGivenLength) {
    uint32_t text = GuestText("hello from the title");
    ctx().r3.u64 = text;
    // The length becomes 5, which cuts the 20-character text to "hello".
    ctx().r4.u64 = 0xFFFF0000 | 5;  // only the low 16 bits are the length
    for (uint16_t type : {20, 26}) {
        auto lines = Run(type);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "(service trap) hello");
        EXPECT_EQ(lines[0].level, spdlog::level::debug);
    }
}

TEST_F(Trap, ServiceTrapAboveE0000000ReadsPastTheShift) {
    const uint32_t high = 0xE0010000;
    // The page before it in guest terms is the page at the plain sum in host terms.
    ASSERT_TRUE(memory().Commit(high - 0x1000, 0x2000));
    // This write goes through the shifted mapping and lands one 0x1000 page above base() + high,
    // so the two texts do not overlap and the log shows which was read.
    tern::memory::WriteGuestString(high, "shifted", 8);
    // What lies at the plain sum must not be what is read.
    std::memcpy(base() + high, "WRONG!!", 7);
    ctx().r3.u64 = high;
    ctx().r4.u64 = 7;
    auto lines = Run(20);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "(service trap) shifted");
}

}  // namespace
