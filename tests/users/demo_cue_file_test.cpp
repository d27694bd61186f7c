// The demo game folder's cue definitions read by the title's own reader: the
// groups the start-up resolves sit where the front end and the presentation
// look for them, every cue the match presentation fires is found in both of
// its banks, and every sound named lies in the folder in a format its loader
// takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/presentation/feed_data.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/zip_fixture.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;
using tern::memory::ReadGuestString;

// Each test gets a freshly written game folder and one table filled from its cue file. The table
// is only read by the tests, so they do not depend on each other.
class DemoCueFile : public test::GameFolderFixture {
  protected:
    DemoCueFile() {
        // The files have to be on disk before LoadSoundCues reads the cue file at the end of this
        // constructor.
        demo_game::DemoGameWriter out(root());
        demo_game::WriteSoundFiles(out);
        WriteFile("language.txt", "english");
        table_ = NamedTablePtr(Alloc(sizeof(NamedTable)));
        // The table lies in raw guest memory, so it is initialised before the reader fills it and
        // destructed afterwards.
        InitNamedTable(guest(), table_);
        LoadSoundCues(guest(), table_, GuestPtr<char>(GuestText("sound\\cues.txt")));
    }
    // A derived destructor runs before those of its bases, so the guest from the base fixture is
    // still there for this call.
    ~DemoCueFile() override { DestructNamedTable(guest(), table_); }

    int32_t Group(const char* name) {
        return FindChildByName(guest(), table_, GuestPtr<char>(GuestText(name)));
    }
    // Takes a guest address and not a C string, because the cue names in feed_data are already
    // guest texts. The tests read a negative result as not found.
    int32_t Cue(int32_t group, uint32_t name) {
        return FindEntryChildByName(guest(), table_, group, GuestPtr<char>(name));
    }

    NamedTablePtr table_;
};

TEST_F(DemoCueFile, GroupsLineUpWithTheFrontEndAndThePresentation) {
    // These positions are those of the sound groups. The two banks further down are looked up
    // among the cue groups by another function, so the two sets of numbers must not be mixed
    // without the match the next check relies on.
    const int32_t match = Group("match"), ui = Group("ui"), frontend = Group("frontend");
    EXPECT_EQ(table_->resource_group_count, 3);
    EXPECT_EQ(table_->cue_group_count, 3);
    EXPECT_GE(match, 0);
    EXPECT_GE(ui, 0);
    EXPECT_GE(frontend, 0);
    // The front end takes the cue group at the sound group's position.
    EXPECT_GE(FindEntryChildByName(guest(), table_, frontend, GuestPtr<char>(GuestText("music"))), 0);

    const int32_t primary = FindEntryByName(guest(), table_, GuestPtr<char>(feed_data::kPrimaryCueBankName));
    const int32_t secondary =
        FindEntryByName(guest(), table_, GuestPtr<char>(feed_data::kSecondaryCueBankName));
    // These stop the test at once, because a negative bank position would otherwise go into each
    // lookup below as a group index.
    ASSERT_GE(primary, 0);
    ASSERT_GE(secondary, 0);
    using namespace feed_data;
    // This list is kept by hand, so a cue newly fired by the presentation is checked only once it
    // is added here. Announcement numbers 4, 5 and 12 are left out, so the demo file may lack
    // them.
    const std::vector<uint32_t> fired = {
        kRangedCueName,          kMatchCue02Name,
        kLiveCue1Name,           kMatchCue03Name,
        kMatchCue04Name,         kLiveCue2Name,
        kMatchCue05Name,         kMatchCue11Name,
        kMatchCue10Name,         kHeldEventCueName,
        kChanceCueName,          kMatchCue08Name,
        kMatchCue06Name,         kMatchCue07Name,
        kLiveCue4Name,           kGroupFadeCueName,
        kMatchCue01Name,         kPairFirstCueName,
        kPairSecondCueName,      kFixedMatchCueName,
        kMatchCue09Name,         kLiveCue3Name,
        kDelayedCueName,         kLevelStateCueName,
        kHighLevelCueName,       kLateCueName,
        kEarlyCueName,           kLevelCueName,
        kKind2ChangeCueName,     kKind3ChangeCueName,
        kGeneralChangeCueName,   AnnouncementCueName(1),
        AnnouncementCueName(2),  AnnouncementCueName(3),
        AnnouncementCueName(6),  AnnouncementCueName(7),
        AnnouncementCueName(8),  AnnouncementCueName(9),
        AnnouncementCueName(10), AnnouncementCueName(11),
        AnnouncementCueName(13), kRestartSecondaryCueName,
        kRestartPrimaryCueName,  kFollowEffectCueName,
        kOnePointCueName,        kTwoPointCueName,
        kThreePointCueName,      kReboundCueName,
        kEvent0CueName,          kMadeCueName,
        kEvent3CueName,          kEvent4CueName,
        kEvent5CueName,          kHighThreePointCueName,
        kThreePointEventCueName, OverlayCueName(4),
        OverlayCueName(5),       OverlayCueName(6),
        OverlayCueName(7),       OverlayCueName(8),
    };
    for (uint32_t name : fired) {
        // The name is printed on failure, since the guest address alone would not show which cue
        // the bank lacks.
        EXPECT_GE(Cue(primary, name), 0) << ReadGuestString(name);
        EXPECT_GE(Cue(secondary, name), 0) << ReadGuestString(name);
    }
}

TEST_F(DemoCueFile, EverySoundNamedLiesInTheFolder) {
    int sounds = 0;
    for (int32_t group = 0; group < table_->resource_group_count; ++group) {
        // The groups form a guest array of 4-byte addresses, so group 2 is read at offset 8.
        const GuestPtr<ResourceGroupNode> node(Load32(table_->resource_groups + 4 * uint32_t(group)));
        for (int32_t i = 0; i < node->ref_count; ++i) {
            const uint32_t ref = GetGroupResourceRef(guest(), table_, group, i);
            ++sounds;
            // Whole sounds are named from the folder's root, streamed ones relative to it.
            std::string name = ReadGuestString(GuestPtr<ResourceRefNode>(ref)->resource_name);
            // Dropping the leading slash turns "/sound/a" into "sound/a", so both kinds of name
            // are read from the folder in the same way.
            if (!name.empty() && name.front() == '/') name.erase(0, 1);
            const auto bytes = ReadBytes(name);
            // The size must be confirmed first: taking four bytes from a shorter file would run
            // past its end.
            ASSERT_GE(bytes.size(), 4u) << name;
            const std::string magic(bytes.begin(), bytes.begin() + 4);
            // "RIFF" opens the container used by WAV files, and "OggS" opens an Ogg page.
            EXPECT_TRUE(magic == "RIFF" || magic == "OggS") << name;
        }
    }
    // Without this the test would pass on a table with no groups, where the loops run zero times
    // and check nothing.
    EXPECT_GT(sounds, 60);
}

}  // namespace
