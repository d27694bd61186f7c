// The player card: the player shown with its slide, slot highlight, position
// label and badge, and the picture that waits for the slide's end.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/menus/menu_scene10.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/roster_entry_scene.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// The order matters, because the tests index the card's children by position in this list: 10 is
// the value, 11 to 16 are the ratings, 17 is the badge and 18 the position label. Inserting an id
// would shift those numbers.
constexpr const char* kCardIds[28] = {
    "team_text_1",    "team_text_2",   "team_text_3", "picture_slide", "picture_sliding", "picture_main",
    "first_name",     "last_name",     "jersey",      "tag",           "value",           "rating_1",
    "rating_2",       "rating_3",      "rating_4",    "rating_5",      "rating_6",        "badge",
    "position_label", "position_anim", "arrow",       "back",          "forward",         "slot_1",
    "slot_2",         "slot_3",        "slot_4",      "slot_5"};

constexpr int32_t kCardTeam = 6;

// Each test opens a card on one roster entry, usually moves it with MenuScene10UpdateEntryText,
// and reads the result from the card object, its child elements and the timeline log. Players stay
// reachable through players_, so a test can change one before the card shows it.
class PlayerCardTest : public test::SceneKit {
  protected:
    PlayerCardTest() {
        auto team = New<RosterTeam>();
        team->id = kCardTeam;
        for (uint32_t i = 0; i < 10; ++i) {
            auto player = New<RosterPlayer>();
            players_.push_back(player);
            // The fields are derived from the index so that each entry is recognisable. Player 7
            // has choice_a 7, choice_b 2, flag 1 and values 70 to 75. As choice_b wraps at 5,
            // players 2 and 7 share a slot.
            player->choice_a = int32_t(i);
            player->choice_b = int32_t(i % 5);
            player->flag = uint8_t(i % 2);
            for (uint32_t r = 0; r < 6; ++r) player->values[r] = int16_t(10 * i + r);
            team->players[i] = player.address();
        }
        // The card is given a team number and not an address, so the team has to be in this table
        // before a card opens. The destructor clears the entry again.
        Store32(kGroupRecordTable + 4 * kCardTeam, team.address());
        std::string file = "MenuScene10 card rect=0,0,640,480 focusable=1\n";
        for (const char* id : kCardIds) {
            const std::string name = id;
            // Searching from position 0 makes rfind a prefix test. Ratings and the value become
            // range controls and the other ids text elements.
            const bool control = name.rfind("rating_", 0) == 0 || name == "value";
            file += std::string("  ") + (control ? "RangeControl " : "Text ") + name;
            if (name.rfind("rating_", 0) == 0) file += " range=-100,100";
            // The frame names give the slide its numbers: the next slide runs from 0 to 9 and the
            // previous one from 10 to 19. The expected play lines below are built from these.
            if (name == "picture_slide")
                file +=
                    " timeline=30 "
                    "frames=slide_next:0,slide_next_end:9,slide_prev:10,slide_prev_end:19,settle:20";
            if (name.rfind("slot_", 0) == 0) file += " timeline=20 frames=idle:0,idle_end:9,highlight:10";
            file += "\n";
        }
        WriteScene("card.scn", file);
    }
    ~PlayerCardTest() override { Store32(kGroupRecordTable + 4 * kCardTeam, 0); }

    GuestPtr<MenuScene10Object> OpenCard(int32_t entry) {
        GuestPtr<EntrySceneSelection> selection = New<EntrySceneSelection>();
        selection->entry_index = entry;
        selection->roster_index = kCardTeam;
        scene_ = Open("card.scn", selection.address());
        // A plain expectation is used because the fatal kind cannot appear in a function that
        // returns a value. The logs are cleared afterwards so that animations started by opening
        // are not counted.
        EXPECT_NE(scene_, 0u);
        xui::ClearLogs();
        return GuestPtr<MenuScene10Object>(ObjectOf(scene_));
    }
    // Timeline plays on elements whose identifier starts with `prefix`.
    static std::vector<std::string> Plays(const std::string& prefix) {
        std::vector<std::string> plays;
        // The prefix has to follow "play " at the start of the line. Asking for picture_slide
        // therefore leaves out picture_sliding, which differs in its last shared position.
        for (const std::string& line : xui::TimelineLog())
            if (line.rfind("play " + prefix, 0) == 0) plays.push_back(line);
        return plays;
    }

    std::vector<GuestPtr<RosterPlayer>> players_;
    uint32_t scene_ = 0;
};

TEST_F(PlayerCardTest, StepsWrapWithTheSlideOfTheirDirection) {
    struct Case {
        int32_t from;
        int32_t to;
        uint32_t direction;
        const char* slide;
    } cases[] = {
        {0, 9, 0, "play picture_slide 10 10 19"},
        {9, 0, 1, "play picture_slide 0 0 9"},
    };
    // Going from 0 to 9 with direction 0 plays the previous slide, and from 9 to 0 with direction
    // 1 the next one. At entry 9 the ratings read 90 to 95 and the slot is 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        GuestPtr<MenuScene10Object> card = OpenCard(c.from);
        MenuScene10UpdateEntryText(guest(), card.address(), c.to, c.direction);
        EXPECT_EQ(card->current_entry, c.to);
        EXPECT_EQ(card->picture_pending, 1u);
        EXPECT_EQ(Plays("picture_slide"), std::vector<std::string>{c.slide});
        EXPECT_EQ(card->current_position, players_[uint32_t(c.to)]->choice_b);
        for (uint32_t r = 0; r < 6; ++r)
            EXPECT_EQ(State(card->children[11 + r]).value, 10 * c.to + int32_t(r));
    }
}

TEST_F(PlayerCardTest, SameSlotReplaysNoSlotAnimation) {
    GuestPtr<MenuScene10Object> card = OpenCard(1);
    // Player 2 is given player 1's slot, so the entry changes while the slot does not.
    players_[2]->choice_b = players_[1]->choice_b;
    MenuScene10UpdateEntryText(guest(), card.address(), 2, 1);
    EXPECT_TRUE(Plays("slot_").empty());
    // A different slot idles the old one and highlights the new one.
    MenuScene10UpdateEntryText(guest(), card.address(), 3, 1);
    // Slots count from 0 and ids from 1: the old slot 1 is slot_2, and player 3's slot 3 is
    // slot_4.
    EXPECT_EQ(Plays("slot_2").size(), 1u);  // idle
    EXPECT_FALSE(Plays("slot_4").empty());  // restart and highlight
    EXPECT_EQ(card->current_position, 3);
}

TEST_F(PlayerCardTest, LabelKindPicksThePositionTextOrReportsAndFallsBack) {
    struct Case {
        int32_t kind;
        const char* label;
        // Kinds 0 and 5 share one label. Kinds 12 and -1 have none, so the card shows a dash and
        // makes one report.
        size_t reports;
    } cases[] = {{7, "Wing", 0}, {0, "Guard", 0}, {5, "Guard", 0}, {12, "-", 1}, {-1, "-", 1}};
    GuestPtr<MenuScene10Object> card = OpenCard(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ClearReports();
        players_[4]->choice_a = c.kind;
        MenuScene10UpdateEntryText(guest(), card.address(), 4, 1);
        EXPECT_EQ(State(card->children[18]).text, c.label);
        EXPECT_EQ(ReportCount(), c.reports);
    }
}

TEST_F(PlayerCardTest, BadgeFollowsTheBadgeByte) {
    GuestPtr<MenuScene10Object> card = OpenCard(0);
    // The flag is the index modulo 2, so player 1 shows the badge and player 2 hides it.
    MenuScene10UpdateEntryText(guest(), card.address(), 1, 1);
    EXPECT_TRUE(State(card->children[17]).shown);
    MenuScene10UpdateEntryText(guest(), card.address(), 2, 1);
    EXPECT_FALSE(State(card->children[17]).shown);
}

TEST_F(PlayerCardTest, ValueUsesTheLocalizedFormatOnlyWhenItTakesOneInteger) {
    struct Case {
        const char* format;
        // "%d%%" qualifies because the doubled percent sign takes no argument. A string, two
        // integers or no placeholder at all falls back to the bare number.
        const char* shown;
    } cases[] = {{"$%d", "$1250"}, {"%d%%", "1250%"}, {"%s", "1250"}, {"%d %d", "1250"}, {"plain", "1250"}};
    players_[3]->weight = 1250;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Written before the card opens, since opening alone fills in the value here and no update
        // call follows.
        WriteStringTable({{"CARD_VALUE", c.format}});
        GuestPtr<MenuScene10Object> card = OpenCard(3);
        EXPECT_EQ(State(card->children[10]).text, c.shown);
    }
}

}  // namespace
