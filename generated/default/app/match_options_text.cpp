/*
 * Writes the front end's current choices as nested sections of keyword text. WriteMatchOptionsText
 * sets up a memory sink and one value buffer on the guest stack, then goes through the match
 * options, the two pads and the two teams with their players. OptionsWriter formats each value
 * into that shared buffer and hands it to the sink with its key before the next value overwrites
 * it. Numeric choices become keywords through the FormatRosterChoice functions and
 * FormatSideChoice, which look the number up in a table of texts.
 */
#include "generated/default/app/match_options_text.h"

#include <span>

#include "generated/default/app/front_end_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/text_sink.h"
#include "generated/default/match/match_data.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

using namespace front_end_data;

namespace {

// Copies a text of the image as it stands: keywords and labels are texts,
// never formats.
void CopyText(uint32_t buffer, uint32_t capacity, uint32_t text) {
    // With no room at all, even the terminator must not be written.
    if (capacity == 0) return;
    uint32_t n = 0;
    // Stops one byte short of the capacity to keep room for the terminator: with capacity 4,
    // "abcdef" becomes "abc".
    for (; n + 1 < capacity; ++n) {
        const uint8_t c = Load8(text + n);
        if (c == 0) break;
        Store8(buffer + n, c);
    }
    Store8(buffer + n, 0);
}

// The value is the index into `texts`, so the order of each table fixes what the numbers mean.
// With three texts, 0 to 2 pick one, while 3 or a converted -1 (0xFFFFFFFF) takes the report path.
void FormatChoice(Guest& g, uint32_t value, std::span<const uint32_t> texts, uint32_t message,
                  uint32_t buffer, uint32_t capacity) {
    if (value < texts.size()) return CopyText(buffer, capacity, texts[value]);
    AssertMsgValue(g, 0, message);
    CopyText(buffer, capacity, message);
}

// A wide field of `capacity` characters as narrow text, read no further than
// the field even when it holds no terminator.
void NarrowField(uint32_t buffer, uint32_t field, uint32_t capacity) {
    uint32_t length = 0;
    while (length < capacity && Load16(field + 2 * length) != 0) ++length;
    // Leaves the last byte of the value buffer for the terminator. The callers' fields of 25 and
    // 26 characters stay well below this limit.
    if (length > kOptionValueSize - 1) length = kOptionValueSize - 1;
    crt::Wcstombs(buffer, field, length);
    // The conversion is limited to the characters before the terminator, so it does not write one
    // itself.
    Store8(buffer + length, 0);
}

// Pairs a sink with the one value buffer that all entries share. Each typed method fills the
// buffer and then calls Entry, so the sink must be done with the value when WriteTextEntry
// returns. Begin and End take the same name and have to be nested by the caller.
class OptionsWriter {
  public:
    OptionsWriter(Guest& g, GuestPtr<TextSink> sink, uint32_t value) : g_(g), sink_(sink), value_(value) {}

    void Begin(uint32_t name) { BeginTextSection(g_, sink_, GuestPtr<char>(name)); }
    void End(uint32_t name) { EndTextSection(g_, sink_, GuestPtr<char>(name)); }
    // The entry with the value buffer as it stands.
    void Entry(uint32_t key) { WriteTextEntry(g_, sink_, GuestPtr<char>(key), GuestPtr<char>(value_)); }
    void Integer(uint32_t key, int32_t number) {
        crt::Snprintf(g_, value_, kOptionValueSize, kIntegerFormat, number);
        Entry(key);
    }
    void Float(uint32_t key, float number) {
        crt::Snprintf(g_, value_, kOptionValueSize, kFloatFormat, double(number));
        Entry(key);
    }
    void Text(uint32_t key, uint32_t text) {
        CopyText(value_, kOptionValueSize, text);
        Entry(key);
    }
    // `format` is any function with the signature of the FormatRosterChoice functions; it has to
    // leave terminated text within kOptionValueSize bytes.
    template <class Format>
    void Choice(uint32_t key, Format format, uint32_t choice) {
        format(g_, choice, value_, kOptionValueSize);
        Entry(key);
    }
    void WideField(uint32_t key, uint32_t field, uint32_t capacity) {
        NarrowField(value_, field, capacity);
        Entry(key);
    }

  private:
    Guest& g_;
    GuestPtr<TextSink> sink_;
    uint32_t value_;
};

// An empty slot still writes its section, with no entries, so a player's position among the
// sections remains its slot number.
void WritePlayer(OptionsWriter& w, GuestPtr<RosterPlayer> p) {
    using namespace match_data;
    w.Begin(kPlayerSectionName);
    if (p) {
        // Going through int32_t keeps the sign of a negative choice: -1 becomes 0xFFFFFFFF, which
        // lies beyond every table and is reported rather than read.
        w.Choice(kSelectKey, FormatRosterChoiceA, uint32_t(int32_t(p->choice_a)));
        // The limit counts 16-bit characters, not bytes: 25 characters are 50 bytes of the record.
        w.WideField(kPlayerFirstNameKey, p.At(&RosterPlayer::first_name).address(), 25);
        w.WideField(kPlayerNameKey, p.At(&RosterPlayer::last_name).address(), 25);
        w.Integer(kIntegerKey, p->jersey);
        w.Choice(kGroup1Key, FormatRosterChoiceB, uint32_t(int32_t(p->choice_b)));
        // Paired with `values` by index, and not in the order of the numbers in the names:
        // kNumbered40Key belongs to values[0] and kPlayerHeightKey to values[1]. Reordering this
        // list would put values under the wrong keys.
        constexpr uint32_t kValueKeys[6] = {kNumbered40Key, kPlayerHeightKey, kNumbered56Key,
                                            kNumbered44Key, kNumbered48Key,   kNumbered52Key};
        // Read as signed 16-bit numbers, so a stored 0xFFFF is written as -1.
        for (uint32_t i = 0; i < 6; ++i) w.Integer(kValueKeys[i], int16_t(p->values[i]));
        w.Text(kBoolKey, p->flag != 0 ? kFlagSetText : kFlagClearText);
        w.Choice(kGroup2Key, FormatRosterChoiceC, uint32_t(int32_t(p->choice_c)));
        w.Choice(kGroup4Key, FormatRosterChoiceD, uint32_t(int32_t(p->choice_d)));
        w.Choice(kGroup3Key, FormatRosterChoiceE, uint32_t(int32_t(p->choice_e)));
        // The table gives each key with a byte offset from the start of the player record; the
        // bytes are unsigned, 0 to 255.
        for (const ByteKey& rating : kRatingKeys) w.Integer(rating.key, Load8(p.address() + rating.offset));
    }
    w.End(kPlayerSectionName);
}

// The section and its side keyword are written even when the side has no team, so both sides
// appear in the text.
void WriteTeam(OptionsWriter& w, GuestPtr<UiManager> ui, uint32_t side) {
    using namespace match_data;
    w.Begin(kTeamSectionName);
    w.Text(kSelectKey, side == 0 ? kTeam0Value : kTeam1Value);
    GuestPtr<RosterTeam> team(ui->current_roster[side]);
    if (team) {
        w.Integer(kTeamWordKey, team->id);
        w.WideField(kTeamNameKey, team.At(&RosterTeam::name).address(), 26);
        // Sides 0 and 1 use entries 1 and 2 of the flags.
        w.Integer(kTeamFlagKey, ui->four_flags[1 + side]);
        for (uint32_t slot = 0; slot < kTeamPlayerCount; ++slot)
            WritePlayer(w, GuestPtr<RosterPlayer>(team->players[slot]));
    }
    w.End(kTeamSectionName);
}

// The side word a user slot's word points at; a slot without a word plays no side.
uint32_t SideWord(uint32_t word) { return word != 0 ? Load32(word) : 2u; }

}  // namespace

void FormatRosterChoiceA(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity) {
    FormatChoice(g, value, match_data::kRosterPositionValues, kChoiceAFormatMessage, buffer, capacity);
}
void FormatRosterChoiceB(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity) {
    FormatChoice(g, value, kChoiceBTexts, kChoiceBFormatMessage, buffer, capacity);
}
void FormatRosterChoiceC(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity) {
    FormatChoice(g, value, kChoiceCTexts, kChoiceCFormatMessage, buffer, capacity);
}
void FormatRosterChoiceD(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity) {
    FormatChoice(g, value, kChoiceDTexts, kChoiceDFormatMessage, buffer, capacity);
}
void FormatRosterChoiceE(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity) {
    FormatChoice(g, value, kChoiceETexts, kChoiceEFormatMessage, buffer, capacity);
}
void FormatSideChoice(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity) {
    // The third text answers to 2, the value SideWord gives for a slot without a word.
    constexpr uint32_t kSideTexts[] = {match_data::kPadSide0Value, match_data::kPadSide1Value, kSideNoneText};
    FormatChoice(g, value, kSideTexts, kSideFormatMessage, buffer, capacity);
}

void WriteMatchOptionsText(Guest& g, uint32_t, GuestPtr<be<uint32_t>> out) {
    using namespace match_data;
    // Without the UI manager there is nothing to read, so the caller's word is cleared and no sink
    // is built.
    if (!GetUiManager(g)) {
        if (out) *out = 0u;
        return;
    }
    StackBuffer sink_room(g, sizeof(MemoryTextSink));
    StackBuffer value(g, kOptionValueSize);
    const GuestPtr<MemoryTextSink> sink = sink_room.As<MemoryTextSink>();
    ConstructMemoryTextSink(g, sink, out);
    OptionsWriter w(g, GuestPtr<TextSink>(sink.address()), value.address());

    w.Begin(kOptionsSectionName);
    w.Begin(kMatchSectionName);
    // Without an options record the match section is still written, but empty.
    if (GuestPtr<FrontEndOptions> options(GetUiManager(g)->options); options) {
        w.Float(kOptionFloatKey, options->factor);
        w.Integer(kPeriodLengthKey, options->values[0]);
        w.Integer(kOptionByteKey, options->values[1]);
        w.Integer(kOptionByteBKey, options->values[2]);
        w.Integer(kOptionWordKey, options->values[3]);
    }
    w.End(kMatchSectionName);
    w.Begin(kPad0SectionName);
    // side_choice holds the address of a side word rather than the side, which is why it goes
    // through SideWord.
    w.Choice(kPadSideKey, FormatSideChoice, SideWord(GetUiManager(g)->side_choice[0]));
    w.End(kPad0SectionName);
    w.Begin(kPad1SectionName);
    w.Choice(kPadSideKey, FormatSideChoice, SideWord(GetUiManager(g)->side_choice[1]));
    w.End(kPad1SectionName);
    for (uint32_t side = 0; side < 2; ++side) WriteTeam(w, GetUiManager(g), side);
    w.End(kOptionsSectionName);

    // Only the base destructor: the buffer stays with the caller's word.
    DeleteTextSink(g, GuestPtr<TextSink>(sink.address()), 0);
}
TITLE_FUNCTION_SYNTHETIC(WriteMatchOptionsText);

}  // namespace title
