// Leaving the image: what the loader export receives for the system keyword
// and for a path, and that the export ends the running title.

#include "generated/default/sdk/xapi/xapi_launch.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/kernel/kernel_exports.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

constexpr const char* kLoaderExport = "__imp__XamLoaderLaunchTitle";

// Globals because the recorder is a plain function passed as a template argument and has no object
// to keep its results in.
std::string g_path;
uint32_t g_flags = 0;
int g_calls = 0;
void RecordLoader(Guest&, GuestPtr<char> path, uint32_t flags) {
    ++g_calls;
    // A null path gets its own text, so it can be told apart from an empty one.
    g_path = path ? path.get() : "(null)";
    g_flags = flags;
}

class LaunchTest : public test::GuestFixture {
  protected:
    // Swaps the recorder in for the loader export and keeps the real entry for the destructor. A
    // test that skips this call runs the real loader.
    void Record() {
        real_ = tern::kernel::FindExport(kLoaderExport);
        tern::kernel::RegisterExport(kLoaderExport, &title::TranslatedEntry<&RecordLoader>);
        g_calls = 0;
    }
    ~LaunchTest() override {
        // The export table outlives the test, so the real entry must go back. real_ stays null
        // when nothing was swapped.
        if (real_) tern::kernel::RegisterExport(kLoaderExport, real_);
    }
    PPCFunc* real_ = nullptr;
};

TEST_F(LaunchTest, TheSystemKeywordPassesNoPathAndAddsTheSystemFlagWhileAPathPassesAsItIs) {
    Record();
    struct Case {
        std::string image;
        uint32_t flags;
        std::string path;
        uint32_t sent_flags;
    };
    const std::string keyword = GuestPtr<char>(xapi::kLaunchSystemKeyword).get();
    // The keyword adds 0x100 to the caller's flags, so 2 becomes 0x102. With an "x" appended it is
    // an ordinary path, which shows that the whole text is compared and not just its start.
    const Case cases[] = {
        {keyword, 0, "(null)", 0x100},
        {keyword, 2, "(null)", 0x102},
        {"game:\\other.xex", 0, "game:\\other.xex", 0},
        {keyword + "x", 0, keyword + "x", 0},
    };
    for (const Case& c : cases) {
        xapi::LaunchNewImage(guest(), GuestPtr<char>(GuestText(c.image)), c.flags);
        EXPECT_EQ(g_path, c.path) << c.image;
        EXPECT_EQ(g_flags, c.sent_flags) << c.image;
    }
    EXPECT_EQ(g_calls, 4);
}

TEST_F(LaunchTest, TheLoaderEndsTheRunningTitle) {
    // Must exist before the launch, as it is the state the loader marks as terminating.
    tern::system::KernelState kernel(&memory());
    ASSERT_FALSE(kernel.is_terminating());
    xapi::LaunchNewImage(guest(), GuestPtr<char>(xapi::kLaunchSystemKeyword), 0);
    EXPECT_TRUE(kernel.is_terminating());
}

}  // namespace
