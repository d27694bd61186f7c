// The match options text written from the UI manager's choices.

#include "generated/default/app/match_options_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Fills the UI manager with known choices and two made-up teams, has WriteMatchOptionsText turn
// them into text, and compares that text with what the same choices should give. The manager is
// destroyed after each test, so no choice carries over into the next.
class MatchOptionsTextTest : public test::GuestFixture {
  protected:
    ~MatchOptionsTextTest() override { DestroyUiManager(guest()); }

    // A team of ten players; every player alike but for the jersey and the
    // last name.
    uint32_t MakeTeam(int32_t id, const std::u16string& name, int32_t side) {
        GuestPtr<RosterTeam> team(Alloc(sizeof(RosterTeam)));
        team->id = id;
        tern::memory::WriteGuestWide(team.At(&RosterTeam::name).address(), name, 26);
        for (uint32_t slot = 0; slot < kTeamPlayerCount; ++slot) {
            GuestPtr<RosterPlayer> p(AllocateRosterPlayer(guest()));
            team->players[slot] = p.address();
            // Choices are stored as numbers and written as words. A 3 here becomes id "p4", and
            // the choices below become "powerForward", "fiery", "low" and "setShot".
            p->choice_a = 3;
            tern::memory::WriteGuestWide(p.At(&RosterPlayer::first_name).address(), u"Ada", 25);
            // Slot 2 of side 1 gets "L12" and jersey 12, so a player written in the wrong place
            // can be recognised. One character for each number is enough, as sides and slots stay
            // below 10.
            const std::u16string last =
                u"L" + std::u16string(1, char16_t(u'0' + side)) + std::u16string(1, char16_t(u'0' + slot));
            tern::memory::WriteGuestWide(p.At(&RosterPlayer::last_name).address(), last, 25);
            p->jersey = side * 10 + int32_t(slot);
            p->choice_b = 0;
            // The negative entry shows that these 16-bit values are written with their sign.
            const int16_t values[6] = {81, -82, 83, 84, 85, 86};
            for (int i = 0; i < 6; ++i) p->values[i] = values[i];
            p->flag = slot == 0 ? 1 : 0;
            p->choice_c = 2;
            p->choice_d = 1;
            p->choice_e = 0;
            // Bytes in the order of their file columns 20..34.
            const uint8_t ratings[15] = {20, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 27, 28, 29, 30};
            // Memory order differs from file order after the seventh byte: byte 7 holds 31, the
            // vertical value, while vision, 27, is byte 11.
            std::memcpy(p->ratings, ratings, 15);
        }
        return team.address();
    }

    GuestPtr<UiManager> SetUpChoices() {
        GuestPtr<UiManager> ui = GetUiManager(guest());
        GuestPtr<FrontEndOptions> options(ui->options);
        options->factor = 1.5f;
        options->values[0] = 12;
        options->values[1] = 1;
        options->values[2] = 0;
        options->values[3] = 7;
        // side_choice holds the address of each choice, so the value is stored through it. Pad 0
        // gets 1, "away", and pad 1 gets 0, "home", the reverse of their numbers, so a mix-up
        // between pad and side would show.
        Store32(ui->side_choice[0], 1);
        Store32(ui->side_choice[1], 0);
        ui->current_roster[0] = MakeTeam(3, u"Harbour Gulls", 0);
        ui->current_roster[1] = MakeTeam(17, u"Cliffside", 1);
        // These two flags appear as homeCourt: entry 1 belongs to the first team and entry 2 to
        // the second.
        ui->four_flags[1] = 1;
        ui->four_flags[2] = 0;
        return ui;
    }

    std::string Write() {
        const uint32_t out = Alloc(4);
        // Starts as a non-zero value, so a writer that never stores a result is not mistaken for
        // one that stored 0.
        Store32(out, 0xDEADBEEF);
        WriteMatchOptionsText(guest(), 0, GuestPtr<be<uint32_t>>(out));
        const uint32_t text = Load32(out);
        if (text == 0) return "<none>";
        std::string s = tern::memory::ReadGuestString(text);
        // The text belongs to the caller, so it is freed once the host copy has been made.
        FreeTracked(guest(), text);
        return s;
    }
};

// Builds the line expected for one player of MakeTeam. Just the last name, the jersey and the
// starter flag depend on the arguments; the rest repeats the constants set there.
std::string PlayerSection(int side, int slot) {
    const std::string n = std::to_string(side) + std::to_string(slot);
    return std::string("\t\t<player id=\"p4\" first=\"Ada\" name=\"L") + n + "\" jersey=\"" +
           std::to_string(side * 10 + slot) + "\" position=\"powerForward\" speed=\"81\" jump=\"-82\"" +
           " defense=\"83\" shooting=\"84\" rebound=\"85\" passing=\"86\" starter=\"" +
           (slot == 0 ? "yes" : "no") +
           "\" style=\"fiery\" stamina=\"low\" shot=\"setShot\" inside=\"20\" outside=\"21\" freeThrow=\"22\""
           " dribbling=\"23\" blocking=\"24\" stealing=\"25\" offRebound=\"26\" vision=\"27\" hustle=\"28\""
           " endurance=\"29\" strength=\"30\" vertical=\"31\" dunking=\"32\" layup=\"33\" "
           "defRebound=\"34\"/>\n";
}

// Compares the entire text, so order, tabs and blank lines count as well as the values. The factor
// 1.5 is written with six decimals.
TEST_F(MatchOptionsTextTest, TwoTeamsOfTenGiveTheWholeLayoutInOrder) {
    SetUpChoices();
    std::string golden =
        "<options>\n"
        "\t<match stealScale=\"1.500000\" periodMinutes=\"12\" noFouls=\"1\" noCap=\"0\" subs=\"7\"/>\n"
        "\t<pad0 side=\"away\"/>\n"
        "\t<pad1 side=\"home\"/>\n"
        "\t<team id=\"home\" kit=\"3\" club=\"Harbour Gulls\" homeCourt=\"1\">\n";
    for (int slot = 0; slot < 10; ++slot) golden += PlayerSection(0, slot);
    golden += "\n\t</team>\n\t<team id=\"away\" kit=\"17\" club=\"Cliffside\" homeCourt=\"0\">\n";
    for (int slot = 0; slot < 10; ++slot) golden += PlayerSection(1, slot);
    golden += "\n\t</team>\n\n</options>\n";
    EXPECT_EQ(Write(), golden);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchOptionsTextTest, UnknownChoicesWriteTheReportMessage) {
    GuestPtr<UiManager> ui = SetUpChoices();
    // 255 is no known role. The writer puts the formatter's message in the attribute and carries
    // on with the rest of the player.
    GuestPtr<RosterPlayer>(GuestPtr<RosterTeam>(ui->current_roster[0])->players[2])->choice_b = 255;
    Store32(ui->side_choice[0], 2);
    const std::string text = Write();
    EXPECT_NE(text.find("name=\"L02\" jersey=\"2\" position=\"bad role choice\""), std::string::npos) << text;
    EXPECT_NE(text.find("<pad0 side=\"none\"/>"), std::string::npos);
    // Just the role is reported: side choice 2 is a valid value that reads "none".
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(MatchOptionsTextTest, WideFieldsAreReadOnlyWithinTheirSize) {
    GuestPtr<UiManager> ui = SetUpChoices();
    GuestPtr<RosterTeam> team(ui->current_roster[1]);
    // A name without its terminator, followed by the group flag's bytes.
    for (uint32_t i = 0; i < 26; ++i) Store16(team.At(&RosterTeam::name).address() + 2 * i, u'N');
    // In big-endian order these bytes are two wide letters A. A read that ran past the 26 units of
    // the name would add them to the club text.
    team->group_flag = 0x00410041;
    const std::string text = Write();
    EXPECT_NE(text.find("club=\"" + std::string(26, 'N') + "\""), std::string::npos) << text;
}

TEST_F(MatchOptionsTextTest, ChoiceFormattersCopyKeywordsAndReportOtherValues) {
    // The formatters share one signature, so a single table can hold them all with a value and the
    // expected text.
    struct Case {
        void (*format)(Guest&, uint32_t, uint32_t, uint32_t);
        uint32_t value;
        const char* text;
    } cases[] = {
        {FormatRosterChoiceA, 0, "p1"},
        {FormatRosterChoiceA, 9, "p10"},
        {FormatRosterChoiceA, 10, "bad choice"},
        {FormatRosterChoiceB, 1, "center"},
        {FormatRosterChoiceB, 4, "forward"},
        {FormatRosterChoiceB, 0xFFFFFFFF, "bad role choice"},
        {FormatRosterChoiceC, 0, "plain"},
        {FormatRosterChoiceC, 5, "wild"},
        {FormatRosterChoiceC, 6, "bad style choice"},
        {FormatRosterChoiceD, 0, "high"},
        {FormatRosterChoiceD, 2, "mid"},
        {FormatRosterChoiceD, 3, "bad stamina choice"},
        {FormatRosterChoiceE, 0, "setShot"},
        {FormatRosterChoiceE, 4, "runner"},
        {FormatRosterChoiceE, 5, "bad shot choice"},
        {FormatSideChoice, 0, "home"},
        {FormatSideChoice, 1, "away"},
        {FormatSideChoice, 2, "none"},
        {FormatSideChoice, 3, "bad side choice"},
    };
    const uint32_t buffer = Alloc(kOptionValueSize);
    for (const Case& c : cases) {
        ClearReports();
        c.format(guest(), c.value, buffer, kOptionValueSize);
        EXPECT_EQ(tern::memory::ReadGuestString(buffer), c.text) << c.value;
        // Every message for an unknown value starts with "bad" and no keyword does, so the
        // expected text itself tells whether one report is due.
        EXPECT_EQ(ReportCount(), std::string(c.text).find("bad") == 0 ? 1u : 0u) << c.text;
    }
    // A size of 4 leaves room for three characters and the terminator, so "powerForward" is cut to
    // "pow".
    FormatRosterChoiceB(guest(), 0, buffer, 4);
    EXPECT_EQ(tern::memory::ReadGuestString(buffer), "pow") << "cut to the buffer";
}

}  // namespace
