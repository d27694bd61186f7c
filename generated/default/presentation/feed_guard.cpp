// The feed guard and the cue bank look-up.

#include "generated/default/presentation/feed_guard.h"

#include "generated/default/app/title_audio.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/users/named_table.h"

namespace title {

bool FeedGuardSilences(Guest& g) {
    // A gate word other than 1 lets cues through, and so does a missing Match: front-end scenes
    // have no steps to re-run. The Match is tested before IsLiveStep, which is asked about that
    // Match.
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) != 1) return false;
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    if (!match) return false;
    return IsLiveStep(g, match) == 0;
}

void LookUpCueBanks(Guest& g) {
    const NamedTablePtr table(GetSoundCueTable(g));
    // Without a sound table (its allocation failed at start-up) no bank exists.
    if (!table) {
        // Both words are zero at start, which would read as entry 0, so the missing banks have to
        // be marked explicitly.
        Store32(feed_data::kPrimaryCueBankIndex, uint32_t(-1));
        Store32(feed_data::kSecondaryCueBankIndex, uint32_t(-1));
        return;
    }
    Store32(feed_data::kPrimaryCueBankIndex,
            uint32_t(FindEntryByName(g, table, GuestPtr<char>(feed_data::kPrimaryCueBankName))));
    Store32(feed_data::kSecondaryCueBankIndex,
            uint32_t(FindEntryByName(g, table, GuestPtr<char>(feed_data::kSecondaryCueBankName))));
}
TITLE_FUNCTION_SYNTHETIC(LookUpCueBanks);

}  // namespace title
