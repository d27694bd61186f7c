/*
 * Checks which blocks the teardown of a visual element frees, and in what order. The fixture puts
 * a hook in place of the guest's FreeTracked; it records the address passed in r3 and forwards the
 * call, so blocks are really freed while the tests compare the recorded list. Each test hangs text
 * blocks on the element, runs the destroy or delete call, then looks at the list, the heap and the
 * fields left behind.
 */
#include "generated/default/models/visual_element_teardown.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/core/alloc.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Every block handed to the title's free, in order.
std::vector<uint32_t> g_teardown_frees;
PPCFunc* g_teardown_real_free = nullptr;

void TeardownFree(PPCContext& ctx, uint8_t* base) {
    g_teardown_frees.push_back(uint32_t(ctx.r3.u64));
    g_teardown_real_free(ctx, base);
}

class VisualElementTeardownTest : public test::GuestFixture {
  protected:
    VisualElementTeardownTest() {
        g_teardown_frees.clear();
        g_teardown_real_free = tern::runtime::OverrideFunction(GuestAddressOf<&FreeTracked>(), &TeardownFree);
        element_ = New<TitleVisualElement>();
        ConstructTitleVisualElement(guest(), element_);
        // Cleared so that the test can see the destroy write the vtable itself. The three values
        // after it are markers that the destroy has to leave alone.
        element_->vtable = 0u;
        element_->handle = 0x77u;
        element_->group_index = 3;
        element_->cue_index = 4;
    }
    ~VisualElementTeardownTest() override {
        // Runs before the base fixture's destructor, so whatever that one frees no longer passes
        // through the hook.
        tern::runtime::OverrideFunction(GuestAddressOf<&FreeTracked>(), g_teardown_real_free);
    }
    uint32_t Text() { return AllocTracked(guest(), 8); }

    GuestPtr<TitleVisualElement> element_;
};

TEST_F(VisualElementTeardownTest, FreesTheSetTextsInOrderOnce) {
    struct Case {
        const char* what;
        bool first, second, third;
    };
    for (const Case& c : {Case{"none set", false, false, false}, Case{"only the third", false, false, true},
                          Case{"all three", true, true, true}}) {
        SCOPED_TRACE(c.what);
        g_teardown_frees.clear();
        std::vector<uint32_t> expected;
        // The pairs stand in the order the frees are expected, so the list built here checks the
        // order as well as the set.
        for (auto [set, field] : {std::pair{c.first, &TitleVisualElement::cue_text},
                                  std::pair{c.second, &TitleVisualElement::group_text},
                                  std::pair{c.third, &TitleVisualElement::extra_text}}) {
            const uint32_t text = set ? Text() : 0u;
            (*element_).*field = text;
            if (text) expected.push_back(text);
        }
        DestroyTitleVisualElement(guest(), element_);
        EXPECT_EQ(g_teardown_frees, expected);
        for (uint32_t text : expected) EXPECT_EQ(heap().BlockSize(text), 0u);
        EXPECT_EQ(uint32_t(element_->vtable), 0x820154dcu);
        EXPECT_EQ(
            uint32_t(element_->cue_text) | uint32_t(element_->group_text) | uint32_t(element_->extra_text),
            0u);
        EXPECT_EQ(uint32_t(element_->handle), 0x77u);
        EXPECT_EQ(int32_t(element_->group_index), 3);
        EXPECT_EQ(int32_t(element_->cue_index), 4);

        // The fields were zeroed by the first run, which is what keeps the second from freeing the
        // same texts again.
        g_teardown_frees.clear();
        DestroyTitleVisualElement(guest(), element_);
        EXPECT_TRUE(g_teardown_frees.empty()) << "a second run frees nothing";
    }
}

TEST_F(VisualElementTeardownTest, DeleteFreesTheRecordAfterTheTextsWhenAsked) {
    const uint32_t a = Text(), b = Text();
    element_->cue_text = a;
    element_->extra_text = b;
    DeleteTitleVisualElement(guest(), element_, 0);
    EXPECT_EQ(g_teardown_frees, (std::vector<uint32_t>{a, b}));
    EXPECT_NE(heap().BlockSize(element_.address()), 0u) << "flags 0 keeps the record";

    // The kept record is used again with one new text. The record's own address must come last in
    // the list, since its text fields have to be read before its block goes.
    const uint32_t c = Text();
    element_->group_text = c;
    g_teardown_frees.clear();
    DeleteTitleVisualElement(guest(), element_, 1);
    EXPECT_EQ(g_teardown_frees, (std::vector<uint32_t>{c, element_.address()}));
    EXPECT_EQ(heap().BlockSize(element_.address()), 0u);
}

}  // namespace
