// Roster pictures: names filtered to the allowed characters, side and member
// pictures registered, released and shown, and names unfit for a path left out.

#include "generated/default/ui/roster_images.h"

#include <gtest/gtest.h>

#include "generated/default/app/roster_team.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/roster_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/ui/roster_world.h"
#include "tests/ui/ui_test_fixture.h"

namespace {

using namespace title;

// The fixture's images carry no class table: releasing one only empties its entry.
void ReleaseRosterTestImage(Guest&, GuestPtr<ResourceEntry> entry) { entry->object = 0; }

// Works on a bare UiManager whose two current_roster fields name the sides. Most checks count the
// used resource entries before and after a call, so entries that were there already do not matter.
class RosterImagesTest : public test::UiSystemFixture {
  protected:
    RosterImagesTest()
        : replaced_release_(tern::runtime::OverrideFunction(kReleaseResourceEntryEntry,
                                                            &TranslatedEntry<&ReleaseRosterTestImage>)) {
        manager_ = New<UiManager>();
    }
    // The release entry sits in a table shared with other tests, so the replaced function has to
    // be put back.
    ~RosterImagesTest() override {
        tern::runtime::OverrideFunction(kReleaseResourceEntryEntry, replaced_release_);
    }

    // The capacity counts characters and includes the terminator: 32 leaves room for 31. The
    // output block is 16 bytes larger than the capacity needs.
    std::u16string Filter(const std::u16string& name, uint32_t capacity = kFilteredNameCapacity) {
        const uint32_t source = Alloc(2 * uint32_t(name.size() + 1));
        tern::memory::WriteGuestWide(source, name, name.size() + 1);
        const uint32_t out = Alloc(2 * capacity + 16);
        FilterNameCharacters(guest(), 0, source, out, capacity);
        return tern::memory::ReadGuestWide(out, capacity);
    }
    // Looks for the full path as it was registered; a lookup result of 0 means there is no such
    // entry.
    bool Registered(const std::string& path) {
        return FindResourceKind1(guest(), GuestPtr<char>(GuestText(path))) != 0;
    }
    uint32_t PictureElement() {
        WriteGameFile("pic.scn", "TestScene s\n  Text pic rect=0,0,10,10\n");
        const uint32_t scene = OpenScene("pic.scn");
        return Element(scene, "pic");
    }
    std::string TextOf(uint32_t element) { return xui::GetElementState(element).text; }
    void SetText(uint32_t address, const std::string& text) {
        tern::memory::WriteGuestString(address, text, 64);
    }
    void SetWide(uint32_t address, const std::u16string& text) {
        tern::memory::WriteGuestWide(address, text, 96);
    }

    PPCFunc* replaced_release_;
    GuestPtr<UiManager> manager_;
};

TEST_F(RosterImagesTest, FilteringKeepsOnlyAllowedCharactersWithinTheBuffers) {
    // All 254 leading characters are dropped, so "abc" would fit the output easily. The empty
    // result shows that the limit applies to the characters read, not to those kept.
    const std::u16string long_tail = std::u16string(254, u'!') + u"abc";
    struct Case {
        std::u16string name;
        uint32_t capacity;
        std::u16string kept;
    } cases[] = {
        {u"Jo-hn_9", 32, u"Jo-hn_9"}, {u"O'Neal Jr.", 32, u"ONealJr"},
        {u"\u00e9 ./\\:'", 32, u""},  {std::u16string(40, u'a'), 32, std::u16string(31, u'a')},
        {long_tail, 32, u""},  // only the first 254 characters are read
        {u"abcdef", 4, u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept.size());
        EXPECT_EQ(Filter(c.name, c.capacity), c.kept);
    }
}

// Each side adds five pictures of its own and one per member: 5 + 10 for AAA and 5 + 7 for BBB, 27
// in all.
TEST_F(RosterImagesTest, SyncRegistersFivePicturesAndTheMembersOfEachDifferentSide) {
    const uint32_t a = test::MakeRosterTeam(guest(), -1, u"AAA", test::TenMembers(u"a"));
    auto b_members = test::TenMembers(u"b");
    b_members.resize(7);
    const uint32_t b = test::MakeRosterTeam(guest(), -1, u"BBB", b_members);
    manager_->current_roster[0] = a;
    manager_->current_roster[1] = b;
    // Set to values other than zero, so that the zeros expected after the sync show that it
    // cleared them.
    manager_->overlay_scene_byte = 1;
    manager_->menu_over_overlay = 1;
    manager_->image_word = 5;
    const uint32_t before = ResourceUsedCount();

    SyncUiEntryList(guest(), manager_);
    EXPECT_EQ(ResourceUsedCount() - before, 5u + 10u + 5u + 7u);
    EXPECT_TRUE(Registered("media\\teams\\AAA_logo.png"));
    EXPECT_TRUE(Registered("media\\teams\\BBB_court.png"));
    EXPECT_TRUE(Registered("media\\players\\Fa3_La3.png"));
    EXPECT_TRUE(Registered("media\\players\\Fb6_Lb6.png"));
    EXPECT_EQ(manager_->images_registered, 1u);
    EXPECT_EQ(manager_->overlay_scene_byte, 0u);
    EXPECT_EQ(manager_->menu_over_overlay, 0u);
    EXPECT_EQ(manager_->image_word, 0u);
    EXPECT_EQ(Load8(FrameworkLoadMarkerByte(guest())), 0u);

    // Again: the side pictures are added a second time (reported), the members not.
    ClearReports();
    SyncUiEntryList(guest(), manager_);
    // The ten side pictures are in twice now and the 17 members still once, which gives 37. Each
    // repeated side picture makes one report.
    EXPECT_EQ(ResourceUsedCount() - before, 2u * 10u + 10u + 7u);
    EXPECT_EQ(ReportCount(), 10u);
}

// The two records have different addresses and members but the same name, and the name decides.
// The second side is skipped whole, leaving 5 + 10 = 15 entries and none of its members.
TEST_F(RosterImagesTest, TheSameSideTwiceIsRegisteredOnce) {
    const uint32_t a = test::MakeRosterTeam(guest(), -1, u"CCC", test::TenMembers(u"c"));
    const uint32_t twin = test::MakeRosterTeam(guest(), -1, u"CCC", test::TenMembers(u"d"));
    manager_->current_roster[0] = a;
    manager_->current_roster[1] = twin;
    const uint32_t before = ResourceUsedCount();
    SyncUiEntryList(guest(), manager_);
    EXPECT_EQ(ResourceUsedCount() - before, 15u);
    EXPECT_FALSE(Registered("media\\players\\Fd0_Ld0.png"));
}

TEST_F(RosterImagesTest, RegisterAndReleaseCoverTheMembersOfOneRecord) {
    auto members = test::TenMembers(u"r");
    const uint32_t team = test::MakeRosterTeam(guest(), -1, u"RRR", members);
    // An empty place in the middle is skipped and does not end the walk: nine pictures are
    // registered, the last member's among them.
    GuestPtr<RosterTeam>(team)->players[2] = 0;
    const uint32_t before = ResourceUsedCount();
    RegisterRosterImages(guest(), 0, team);
    EXPECT_EQ(ResourceUsedCount() - before, 9u);
    EXPECT_TRUE(Registered("media\\players\\Fr9_Lr9.png"));
    // Releasing has to skip the same empty place and find the same names, so the count returns to
    // where it began.
    ReleaseRosterImages(guest(), 0, team);
    EXPECT_EQ(ResourceUsedCount(), before);
    // Releasing what is not registered releases nothing.
    ReleaseRosterImages(guest(), 0, team);
    EXPECT_EQ(ResourceUsedCount(), before);
}

TEST_F(RosterImagesTest, TheElementShowsThePictureNameOnceItIsRegistered) {
    const uint32_t team = test::MakeRosterTeam(guest(), -1, u"EEE", test::TenMembers(u"e"));
    const uint32_t element = PictureElement();
    GuestPtr<RosterPlayer> m(GuestPtr<RosterTeam>(team)->players[3]);
    const uint32_t first = m.At(&RosterPlayer::first_name).address();
    const uint32_t last = m.At(&RosterPlayer::last_name).address();

    SetElementTextFromEntry(guest(), 0, element, first, last);
    EXPECT_EQ(TextOf(element), "nopicture.png");
    RegisterRosterImages(guest(), 0, team);
    SetElementTextFromEntry(guest(), 0, element, first, last);
    EXPECT_EQ(TextOf(element), "Fe3_Le3.png");

    // The text after the last dot gives way to the extension before the look-up.
    SetText(roster_data::kPictureExtension, ".dds");
    // The lookup now wants Fe3_Le3.dds, while only the .png path is registered.
    SetElementTextFromEntry(guest(), 0, element, first, last);
    EXPECT_EQ(TextOf(element), "nopicture.png");
    // With the .dds path present the lookup succeeds, yet the element still shows the .png name:
    // the extension changes only the path looked for, not the text.
    AddResourceKind1(guest(), GuestPtr<char>(GuestText("media\\players\\Fe3_Le3.dds")), 0, 0, 4);
    SetElementTextFromEntry(guest(), 0, element, first, last);
    EXPECT_EQ(TextOf(element), "Fe3_Le3.png");

    // A display text without a dot is looked up whole.
    SetWide(roster_data::kPictureDisplayFormat, u"%s%s");
    // The new format gives Fe3Le3. With no dot to cut at, the extension is not added, so the path
    // is registered without one.
    AddResourceKind1(guest(), GuestPtr<char>(GuestText("media\\players\\Fe3Le3")), 0, 0, 4);
    SetElementTextFromEntry(guest(), 0, element, first, last);
    EXPECT_EQ(TextOf(element), "Fe3Le3");
}

TEST_F(RosterImagesTest, NamesUnfitForAPathGiveNoPicture) {
    // An allowed set that lets separators and dots through the filter.
    SetWide(roster_data::kAllowedNameCharacters,
            u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./\\:");
    // With the wider set the filter keeps separators and dots, which leaves the decision to the
    // path check. Names holding "..", a slash or a colon are refused, while the single dot in
    // "a.b" is accepted.
    test::MemberNames members = {
        {u"ok", u"fine"}, {u"..", u"up"}, {u"a/b", u"c"}, {u"C:", u"x"}, {u"a.b", u"c"}};
    const uint32_t team = test::MakeRosterTeam(guest(), -1, u"A\\B", members);
    // Only one side is set. Its name A\B holds a separator, so its five pictures are left out, but
    // its members are still gone through.
    manager_->current_roster[0] = team;
    const uint32_t before = ResourceUsedCount();
    SyncUiEntryList(guest(), manager_);
    // No side pictures for the short name; the fit members only.
    EXPECT_EQ(ResourceUsedCount() - before, 2u);
    EXPECT_TRUE(Registered("media\\players\\ok_fine.png"));
    EXPECT_TRUE(Registered("media\\players\\a.b_c.png"));
    // One report for the side's name and one for each of the three unfit members.
    EXPECT_EQ(ReportCount(), 4u);

    ClearReports();
    RegisterRosterImages(guest(), 0, team);
    // Registering the record directly adds the two fit members again, 2 + 2 = 4, because this call
    // does not look for entries already present.
    EXPECT_EQ(ResourceUsedCount() - before, 4u);
    EXPECT_EQ(ReportCount(), 3u + 2u);  // three unfit names, two pictures registered twice

    const uint32_t element = PictureElement();
    GuestPtr<RosterPlayer> up(GuestPtr<RosterTeam>(team)->players[1]);
    // The path is registered by hand, so nopicture.png below can't come from a missing entry: the
    // name itself is refused before it is shown.
    AddResourceKind1(guest(), GuestPtr<char>(GuestText("media\\players\\.._up.png")), 0, 0, 4);
    SetElementTextFromEntry(guest(), 0, element, up.At(&RosterPlayer::first_name).address(),
                            up.At(&RosterPlayer::last_name).address());
    EXPECT_EQ(TextOf(element), "nopicture.png");
}

}  // namespace
