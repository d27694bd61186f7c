// The scenes' names for the front-end manager's words.

#include "generated/default/scenes/ui_manager_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class UiManagerFields : public test::GuestFixture {};

// Each name below kCount must map to an aligned word, either in the manager's handle array or in
// the scenes' side record.
TEST_F(UiManagerFields, EverySceneHandleNameHasAWordOfItsOwn) {
    const uint32_t manager = GetUiManager(guest()).address();
    ASSERT_NE(manager, 0u);
    const uint32_t slots = manager + offsetof(UiManager, scene_handles);
    const uint32_t record = GetSceneSideRecord().address();
    std::set<uint32_t> words;
    for (uint32_t n = 0; n < uint32_t(SceneHandleName::kCount); ++n) {
        SCOPED_TRACE(n);
        const uint32_t word = SceneHandleWord(guest(), SceneHandleName(n));
        const bool in_manager = word >= slots && word < slots + 4 * kSceneHandleCount;
        const bool in_record = word >= record && word < record + sizeof(SceneSideRecord::scene_handles);
        EXPECT_TRUE(in_manager || in_record);
        EXPECT_EQ(word % 4, 0u);
        // insert reports false for a word already in the set, so a shared word fails at the later
        // of its two names.
        EXPECT_TRUE(words.insert(word).second) << "shared with another name";
    }
    // The words the app core and the front-end start-up use.
    const struct {
        SceneHandleName name;
        uint32_t offset;
    } pinned[] = {
        {SceneHandleName::kBase, 0},          {SceneHandleName::kMessage, 16},
        {SceneHandleName::kScheduleGame, 24}, {SceneHandleName::kOptionsFollowUp, 64},
        {SceneHandleName::kLoading, 80},
    };
    // Offsets count in bytes from the start of the manager, so moving a field ahead of these words
    // would break the match.
    for (const auto& p : pinned) EXPECT_EQ(SceneHandleWord(guest(), p.name), manager + p.offset);
    // kCount is the bound and not a name, so it yields 0 instead of the address after the last
    // word.
    EXPECT_EQ(SceneHandleWord(guest(), SceneHandleName::kCount), 0u);

    Store32(SceneHandleWord(guest(), SceneHandleName::kContinue), 0x1234);
    EXPECT_EQ(SceneHandle(guest(), SceneHandleName::kContinue), 0x1234u);
}

TEST_F(UiManagerFields, AnySideButZeroIsSideB) {
    UiManager& m = *GetUiManager(guest());
    // Addresses are compared, not values, so equal contents cannot hide a wrong field.
    for (uint32_t side : {1u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(&SideTeamRecord(m, side), &m.current_roster[1]);
        EXPECT_EQ(&SideStopWord(m, side), &m.scene_words[1]);
        // The locked byte of side B has index 2, unlike the other two fields, where it is 1.
        EXPECT_EQ(&SideLockedByte(m, side), &m.four_flags[2]);
    }
}

}  // namespace
