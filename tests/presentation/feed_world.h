#pragma once
// A guest world for the match presentation feed: a sound table with three cue
// banks (a front-end bank first, then the primary and the secondary bank, each
// holding its cues), the banks looked up, an application Match with its
// PlayState, and recorders in place of the group fades, the overlay panels and
// the period clock read.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/match/match_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/lookup_slot_fake.h"

namespace test {

struct CueStart {
    std::string bank;
    std::string cue;
    uint32_t group_key;
    bool operator==(const CueStart&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CueStart& start);

struct GroupFade {
    uint32_t group_key;
    float level;
    float fade_time;
    size_t starts_before;  // cue starts already made when the fade was asked
    bool operator==(const GroupFade&) const = default;
};

struct PanelShow {
    std::string panel;
    uint32_t manager;
    size_t starts_before;
};

struct FeedLog {
    std::vector<GroupFade> fades;
    std::vector<PanelShow> panels;
};
FeedLog& FeedRecorder();

class FeedWorld : public GuestFixture {
  protected:
    FeedWorld();
    ~FeedWorld() override;

    // The guest text of a title constant (a cue or bank name).
    static std::string Name(uint32_t address);
    // A wide key text, its ASCII letters ('?' for any other).
    static std::string WideName(uint32_t address);

    // Every cue start in the sound table, oldest first.
    std::vector<CueStart> Starts() const;
    CueStart Primary(uint32_t name, uint32_t key = 0) const;
    CueStart Secondary(uint32_t name, uint32_t key = 0xF0010001) const;

    // Mode word, whether the application holds the Match, whether the step is live.
    void SetGate(int32_t mode, bool with_match, bool live);
    // Puts the side levels above (or at) the level threshold.
    void SetLevelTest(bool holds);
    // Every feed timer, the mood and the started cues back to zero.
    void ResetFeed();

    uint32_t table = 0;
    uint32_t ui_manager = 0;
    GuestPtr<title::Match> match;
    GuestPtr<title::PlayState> play_state;

  private:
    uint32_t AddBank(const std::string& name, const std::vector<uint32_t>& cues);
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
    std::unique_ptr<LookupSlotFake> timed_value_;
};

}  // namespace test
