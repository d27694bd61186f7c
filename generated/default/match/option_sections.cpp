/*
 * Tracks in a single global word which known section of the XML options is current.
 * EnterOptionSection sets the word from a section's name, and LeaveOptionSection, which gets no
 * name, works out the enclosing section from the word alone.
 */
#include "generated/default/match/option_sections.h"

#include "generated/default/match/match_data.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/sdk/crt/crt_string.h"

namespace title {

void EnterOptionSection(Guest&, GuestPtr<XmlHandler>, GuestPtr<char> name) {
    using namespace match_data;
    struct SectionName {
        uint32_t text;
        OptionSection section;
    };
    static constexpr SectionName kSections[] = {
        {kPad0SectionName, kOptionSectionPad0},   {kPad1SectionName, kOptionSectionPad1},
        {kTeamSectionName, kOptionSectionTeam},   {kPlayerSectionName, kOptionSectionPlayer},
        {kMatchSectionName, kOptionSectionMatch},
    };
    // The whole name must match, including case. An unknown name leaves the current section as it
    // was.
    for (const SectionName& entry : kSections) {
        if (crt::Strcmp(name.address(), entry.text) == 0) {
            Store32(kOptionSectionWord, uint32_t(entry.section));
            return;
        }
    }
}
TITLE_FUNCTION(0x82091228, EnterOptionSection);

void LeaveOptionSection(Guest&, GuestPtr<XmlHandler>) {
    const int32_t section = int32_t(Load32(kOptionSectionWord));
    if (section == kOptionSectionPad0 || section == kOptionSectionPad1 || section == kOptionSectionTeam) {
        Store32(kOptionSectionWord, kOptionSectionNone);
    } else if (section == kOptionSectionPlayer) {
        // Players sit inside a team, so leaving one returns to the team and a following player
        // still belongs to it.
        Store32(kOptionSectionWord, kOptionSectionTeam);
    }
}
TITLE_FUNCTION(0x820923d0, LeaveOptionSection);

}  // namespace title
