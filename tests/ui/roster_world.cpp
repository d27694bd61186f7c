/*
 * Builds roster teams in guest memory for the tests and registers them in the table at
 * kGroupRecordTable. MakeRosterTeam takes name pairs such as those from TenMembers, and MembersOf
 * reads back the player pointers it stored. ClearRosterTable only zeroes the table words, so the
 * team and member blocks stay allocated.
 */
#include "tests/ui/roster_world.h"

#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "runtime/memory/guest_text.h"

namespace test {

using namespace title;

MemberNames TenMembers(const std::u16string& tag) {
    MemberNames names;
    for (int i = 0; i < 10; ++i) {
        const std::u16string n(1, char16_t(u'0' + i));
        names.push_back({u"F" + tag + n, u"L" + tag + n});
    }
    return names;
}

uint32_t MakeRosterTeam(Guest& g, int32_t index, const std::u16string& short_name,
                        const MemberNames& members) {
    GuestPtr<RosterTeam> team(AllocTracked(g, sizeof(RosterTeam)));
    // Zeroing first leaves every player slot past the member count null, which callers of
    // MembersOf rely on.
    std::memset(GuestToHost(team.address()), 0, sizeof(RosterTeam));
    team->id = index;
    tern::memory::WriteGuestWide(team.At(&RosterTeam::short_name).address(), short_name, 4);
    tern::memory::WriteGuestWide(team.At(&RosterTeam::name).address(), u"Team " + short_name, 26);
    for (size_t i = 0; i < members.size() && i < kTeamPlayerCount; ++i) {
        GuestPtr<RosterPlayer> member(AllocateRosterPlayer(g));
        tern::memory::WriteGuestWide(member.At(&RosterPlayer::first_name).address(), members[i].first, 25);
        tern::memory::WriteGuestWide(member.At(&RosterPlayer::last_name).address(), members[i].second, 25);
        member->values[0] = int16_t(i);
        team->players[i] = member.address();
    }
    // An index outside the table still yields a team, only an unregistered one. An index inside it
    // replaces the entry already there without freeing that team.
    if (index >= 0 && index < int32_t(kRosterTeamCount))
        Store32(kGroupRecordTable + 4 * uint32_t(index), team.address());
    return team.address();
}

std::vector<uint32_t> MembersOf(uint32_t team) {
    std::vector<uint32_t> out;
    for (auto& p : GuestPtr<RosterTeam>(team)->players) out.push_back(p);
    return out;
}

void ClearRosterTable() {
    for (uint32_t i = 0; i < kRosterTeamCount; ++i) Store32(kGroupRecordTable + 4 * i, 0);
}

}  // namespace test
