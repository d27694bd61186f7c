/*
 * Builds the guest state that the presentation feed reads, and records what the feed does with it.
 * The constructor lays out a sound table with three cue banks, has the title look the banks up,
 * then adds a match, its play state and a UI manager, and replaces the volume, panel and
 * timed-value calls with fakes. Cue starts are not faked: they are read back from the table's
 * instance list. The fakes are free functions, so they share one static log with the tests. Each
 * fade or panel entry notes how many cues had started by then, which lets a test check the order
 * of the two.
 */
#include "tests/presentation/feed_world.h"

#include <map>
#include <ostream>

#include "generated/default/app/app_data.h"
#include "generated/default/match/match_data.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/presentation_calls.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/ui/hud_entry_points.h"
#include "runtime/memory/guest_text.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_manager_data.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"

namespace test {

using namespace title;
namespace fd = title::feed_data;

namespace {

// Maps the guest address of a cue node to the name of the bank holding it. AddBank fills it and
// Starts reads it, so two nodes with the same cue name in different banks can still be told apart.
// The constructor clears it because node addresses may come up again in a later world.
std::map<uint32_t, std::string>& CueBankOfNode() {
    static std::map<uint32_t, std::string> banks;
    return banks;
}

void FeedFakeApplyVolume(Guest&, int32_t group, float level, float fade_time);

// A wide key text, its ASCII letters ('?' for any other).
std::string AsciiOfWide(uint32_t address) {
    const std::u16string wide = tern::memory::ReadGuestWide(address, 64);
    std::string out;
    // The loop goes by UTF-16 unit, so a character stored as a surrogate pair gives two question
    // marks.
    for (char16_t c : wide) out += c < 0x80 ? char(c) : '?';
    return out;
}

void FeedFakeShowPanel(Guest&, GuestPtr<UiManager> manager, GuestPtr<char> panel);
// Returns the float 8 bytes into the record, so a test sets the timed value by writing to that
// place.
float FeedFakeTimedValue(Guest&, uint32_t record) { return LoadF32(record + 8); }

// Walks the instance list as it stands at the moment of the call, and gives 0 for an empty list.
// It finds the table through the title's global word, because the fakes that use it have no
// fixture at hand.
size_t FeedStartCount() {
    const NamedTablePtr table(Load32(app_data::kSoundCueTable));
    size_t n = 0;
    for (uint32_t at = table->instances; at != 0; at = GuestPtr<CueInstance>(at)->next) ++n;
    return n;
}

void FeedFakeApplyVolume(Guest&, int32_t group, float level, float fade_time) {
    // A count of 0 means the fade was asked before any cue started; 1 means one start came first.
    FeedRecorder().fades.push_back({uint32_t(group), level, fade_time, FeedStartCount()});
}

void FeedFakeShowPanel(Guest&, GuestPtr<UiManager> manager, GuestPtr<char> panel) {
    // The panel key is wide text although the parameter is typed as char, so it is read by address
    // through AsciiOfWide.
    FeedRecorder().panels.push_back({AsciiOfWide(panel.address()), manager.address(), FeedStartCount()});
}

// The entries are guest addresses of name texts. The constructor adds the announcement, overlay
// and other primary cues to a copy, so this list alone is not the whole primary bank.
const std::vector<uint32_t> kPrimaryBankCues = {
    fd::kMatchCue01Name,     fd::kRangedCueName,      fd::kMatchCue02Name,       fd::kLiveCue1Name,
    fd::kMatchCue03Name,     fd::kMatchCue04Name,     fd::kPairFirstCueName,     fd::kPairSecondCueName,
    fd::kLiveCue2Name,       fd::kMatchCue05Name,     fd::kMatchCue10Name,       fd::kMatchCue11Name,
    fd::kMatchCue06Name,     fd::kMatchCue07Name,     fd::kFixedMatchCueName,    fd::kLiveCue4Name,
    fd::kMatchCue08Name,     fd::kGroupFadeCueName,   fd::kChanceCueName,        fd::kLiveCue3Name,
    fd::kDelayedCueName,     fd::kHeldEventCueName,   fd::kLevelStateCueName,    fd::kLevelCueName,
    fd::kKind2ChangeCueName, fd::kKind3ChangeCueName, fd::kGeneralChangeCueName,
};
const std::vector<uint32_t> kSecondaryBankCues = {fd::kMatchCue09Name, fd::kHighLevelCueName,
                                                  fd::kLateCueName, fd::kEarlyCueName,
                                                  fd::kRestartSecondaryCueName};

}  // namespace

std::ostream& operator<<(std::ostream& out, const CueStart& start) {
    // Shows the key in hex, as in 0xf0010001, then sets the stream back to decimal so that numbers
    // printed later are not affected.
    return out << "{" << start.bank << " " << start.cue << " 0x" << std::hex << start.group_key << std::dec
               << "}";
}

FeedLog& FeedRecorder() {
    static FeedLog log;
    return log;
}

// The order matters. The table must be filled and stored in the title's word before the banks are
// looked up, and the match must exist before SetGate, which writes its address and its live step.
FeedWorld::FeedWorld() {
    FeedRecorder() = FeedLog{};
    CueBankOfNode().clear();

    table = Alloc(sizeof(NamedTable));
    const uint32_t banks = Alloc(3 * 4);
    GuestPtr<NamedTable>(table)->cue_groups = banks;
    GuestPtr<NamedTable>(table)->cue_group_count = 3;
    // A front-end bank that holds a primary cue's name too: a look-up in the
    // wrong bank shows in the recorded bank.
    Store32(banks + 0, AddBank("front_end", {fd::kMatchCue02Name}));
    std::vector<uint32_t> primary = kPrimaryBankCues;
    // Announcement codes 1 to 13 and overlay kinds 4 to 8 get their cue names from the title's own
    // look-ups, so these banks follow the title's tables.
    for (uint32_t code = 1; code <= 13; ++code) primary.push_back(fd::AnnouncementCueName(code));
    for (uint32_t cue : {fd::kRestartPrimaryCueName, fd::kFollowEffectCueName, fd::kOnePointCueName,
                         fd::kTwoPointCueName, fd::kThreePointCueName, fd::kReboundCueName,
                         fd::kEvent0CueName, fd::kMadeCueName, fd::kEvent3CueName, fd::kEvent4CueName,
                         fd::kEvent5CueName, fd::kHighThreePointCueName, fd::kThreePointEventCueName})
        primary.push_back(cue);
    for (int32_t kind = 4; kind <= 8; ++kind) primary.push_back(fd::OverlayCueName(kind));
    Store32(banks + 4, AddBank(Name(fd::kPrimaryCueBankName), primary));
    Store32(banks + 8, AddBank(Name(fd::kSecondaryCueBankName), kSecondaryBankCues));
    Store32(app_data::kSoundCueTable, table);
    LookUpCueBanks(guest());

    match = New<Match>();
    play_state = New<PlayState>();
    match->play_state = play_state.address();
    ui_manager = Alloc(sizeof(UiManager));
    Store32(ui_data::kUiManagerInstance, ui_manager);
    SetGate(0, true, true);

    // OverrideFunction hands back the entry it replaced. Keeping it beside its address is what
    // lets the destructor undo the change.
    const auto replace = [&](uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    };
    replace(GuestAddressOf<&ApplyVolumeToRegisteredSounds>(), &TranslatedEntry<&FeedFakeApplyVolume>);
    replace(GuestAddressOf<&ShowHudPanelForCue>(), &TranslatedEntry<&FeedFakeShowPanel>);
    timed_value_ = std::make_unique<LookupSlotFake>(base(), presentation_calls::kGetTimedValue,
                                                    &TranslatedEntry<&FeedFakeTimedValue>);
}

// Entries go back in reverse order, so an address replaced twice would end with its oldest
// function. The timed-value fake is a member and is released after this body.
FeedWorld::~FeedWorld() {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
        tern::runtime::OverrideFunction(it->first, it->second);
}

// Builds a bank node with an array of cue node addresses, 4 bytes each. A cue's name field takes
// the address of the title's own text, while the bank's name is written out as new guest text.
uint32_t FeedWorld::AddBank(const std::string& name, const std::vector<uint32_t>& cues) {
    auto bank = New<CueGroupNode>();
    bank->name = GuestText(name);
    const uint32_t slots = Alloc(uint32_t(4 * cues.size()));
    for (size_t i = 0; i < cues.size(); ++i) {
        auto cue = New<CueNode>();
        cue->name = cues[i];
        Store32(slots + 4 * uint32_t(i), cue.address());
        CueBankOfNode()[cue.address()] = name;
    }
    bank->cues = slots;
    bank->cue_count = int32_t(cues.size());
    return bank.address();
}

std::string FeedWorld::Name(uint32_t address) { return tern::memory::ReadGuestString(address); }

std::string FeedWorld::WideName(uint32_t address) { return AsciiOfWide(address); }

std::vector<CueStart> FeedWorld::Starts() const {
    std::vector<CueStart> starts;
    for (uint32_t at = GuestPtr<NamedTable>(table)->instances; at != 0;
         at = GuestPtr<CueInstance>(at)->next) {
        const GuestPtr<CueInstance> instance(at);
        const uint32_t cue = instance->cue;
        // New instances sit at the head of the list, so inserting at the front turns it round: a
        // list of C, B, A comes out as A, B, C. The word 24 bytes into the cue node is read as its
        // name address. A cue node that AddBank did not make shows up with an empty bank name.
        starts.insert(starts.begin(), {CueBankOfNode()[cue], Name(Load32(cue + 24)), instance->stream_group});
    }
    return starts;
}

CueStart FeedWorld::Primary(uint32_t name, uint32_t key) const {
    return {Name(fd::kPrimaryCueBankName), Name(name), key};
}

CueStart FeedWorld::Secondary(uint32_t name, uint32_t key) const {
    return {Name(fd::kSecondaryCueBankName), Name(name), key};
}

// The live step is written to the match even when the application word is set to 0, so a later
// call that puts the match back must pass the live value it wants.
void FeedWorld::SetGate(int32_t mode, bool with_match, bool live) {
    Store32(camera_data::kMatchPresentationGate, uint32_t(mode));
    Store32(kTitleAppMatch, with_match ? match.address() : 0u);
    match->live_step = live ? 1 : 0;
}

void FeedWorld::SetLevelTest(bool holds) {
    const float rest = LoadF32(match_data::kTimerRest);
    // The false case sits exactly on the threshold instead of below it, so a comparison that
    // wrongly accepts equality would show.
    match->momentum_hold_timer = holds ? rest + 1.0f : rest;
}

// Clears each word from the clock to the second cooldown timer, both included, which relies on the
// clock having the lowest address of the run. The mood and the held-event timer are cleared by
// separate stores. Started cues are dropped by emptying the list head, so Starts and the recorded
// start counts begin at zero again. The gate, the match and the banks stay as they are.
void FeedWorld::ResetFeed() {
    for (uint32_t a = fd::kPresentationClock; a <= fd::kSecondCooldownTimer; a += 4) Store32(a, 0);
    Store32(fd::kPresentationMood, 0);
    Store32(fd::kHeldEventTimer, 0);
    GuestPtr<NamedTable>(table)->instances = 0;
    FeedRecorder().fades.clear();
    FeedRecorder().panels.clear();
}

}  // namespace test
