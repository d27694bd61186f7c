/*
 * Plants text records that point to live blocks at three static addresses, runs the initialisers
 * and checks that the records come out empty while the blocks stay allocated.
 */
#include <gtest/gtest.h>

#include "generated/default/core/alloc.h"
#include "generated/default/core/static_init.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/ui/wide_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace title::static_data;

// The static set-up constructs its text records over memory that holds no
// record yet: whatever lies there is never freed.
class StaticTextRecords : public test::GuestFixture {
  protected:
    ~StaticTextRecords() override {
        if (crt::ExitListSize() > exit_before_) crt::RunExitList(guest());
    }
    // Set when the fixture is built, before the test body runs the initialisers, so the destructor
    // can tell whether they queued anything.
    uint32_t exit_before_ = crt::ExitListSize();
};

TEST_F(StaticTextRecords, LeftoverPointersAreOverwrittenNotFreed) {
    const uint32_t records[] = {kStartupText, kVoiceTextRecord, VoiceText(0).address()};
    std::vector<uint32_t> blocks;
    for (uint32_t record : records) {
        blocks.push_back(AllocTracked(guest(), 32));
        // Each record looks like one in use, with a pointer to a real block, then 5 and 15 in the
        // next two words. Set-up code that took it for an old value would free the block.
        Store32(record, blocks.back());
        Store32(record + 4, 5);
        Store32(record + 8, 15);
    }
    RunTitleInitializers(guest());
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        // A size of 0 would mean that the block is no longer allocated.
        EXPECT_NE(heap().BlockSize(blocks[i]), 0u) << "still the owner's";
        GuestPtr<TextRecord> record(records[i]);
        // An empty record points to the shared empty text and not to null, with length and
        // capacity both 0.
        EXPECT_EQ(record->chars, Load32(ui_data::kEmptyWideTextPointer));
        EXPECT_EQ(record->length, 0u);
        EXPECT_EQ(record->capacity, 0u);
    }
}

}  // namespace
