#pragma once
// Roster-table entries made in guest memory for the front end's roster tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/keltalvane_pch.h"

namespace test {

using MemberNames = std::vector<std::pair<std::u16string, std::u16string>>;

// Ten members "F<i>" "L<i>" of a team, with a tag so two teams differ.
MemberNames TenMembers(const std::u16string& tag);

// Makes a team record with these members (null pointers past their count)
// and, when `index` is 0 to 31, makes it the roster-table entry there.
uint32_t MakeRosterTeam(Guest& g, int32_t index, const std::u16string& short_name,
                        const MemberNames& members);

// The member record addresses of a team, in slot order.
std::vector<uint32_t> MembersOf(uint32_t team);

// Clears the roster table.
void ClearRosterTable();

}  // namespace test
