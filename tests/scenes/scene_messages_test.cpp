/*
 * Checks how message 2003 is laid out in guest memory and that the shared press handler returns 0
 * without touching the handled word.
 */
#include "generated/default/scenes/scene_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/scenes/press_handler.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class SceneMessages : public test::GuestFixture {};

TEST_F(SceneMessages, Message2003CarriesItsOneWord) {
    const uint32_t message = Alloc(20);
    const uint32_t block = Alloc(8);
    // A non-zero filler proves that the zero in the third word is written.
    for (uint32_t i = 0; i < 5; ++i) Store32(message + 4 * i, 0xEEEEEEEE);
    Store32(block + 4, 0xEEEEEEEE);  // past the block: untouched
    InitMessage2003(guest(), message, block, 7);
    // The message takes five words, 20 bytes, and its 4-byte payload is the block holding 7.
    const std::vector<uint32_t> expected = {20, 2003, 0, 4, block};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Load32(message + 4 * i), expected[i]) << i;
    EXPECT_EQ(Load32(block), 7u);
    EXPECT_EQ(Load32(block + 4), 0xEEEEEEEEu);
}

TEST_F(SceneMessages, TheSharedPressHandlerLeavesThePressToTheFramework) {
    const uint32_t handled = Alloc(4);
    // Starting from 0 catches a handler that sets the word, and starting from 1 one that clears
    // it.
    for (uint32_t before : {0u, 1u}) {
        Store32(handled, before);
        EXPECT_EQ(HandlePressByElementId(guest(), Alloc(36), 0x1234, Alloc(4), handled), 0u);
        EXPECT_EQ(Load32(handled), before);
    }
}

}  // namespace
