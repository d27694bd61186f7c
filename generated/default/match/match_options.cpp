/*
 * Reads the match options text into the option globals, the roster records and the shared block's
 * team fields. InitMatchOptions resets the defaults, gives the XML reader four handler objects and
 * starts it. Attributes arrive at MatchOptionAttributeHandler, which passes each to the storing
 * function for the section in kOptionSectionWord. Order matters in the text: a select key moves
 * the current team or roster index, and the keys after it write to that target. Unknown names and
 * unmatched choices are dropped without a report.
 */
#include "generated/default/match/match_options.h"

#include <span>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

using namespace match_data;

// Fields of a 64-byte roster record the options write.
constexpr uint32_t kRosterName = 0;
constexpr uint32_t kRosterGroup1 = 4;
constexpr uint32_t kRosterGroup2 = 8;
// Bytes 12 to 26, one for each entry of the flag name table and in the same order.
constexpr uint32_t kRosterFlags = 12;  // fifteen bytes
constexpr uint32_t kRosterGroup4 = 28;
constexpr uint32_t kRosterGroup3 = 32;
constexpr uint32_t kRosterInteger = 36;
constexpr uint32_t kRosterBool = 60;
// Per-team fields of the shared record block.
constexpr uint32_t kBlockTeamWords = 1840;
// One byte per team, at 1848 and 1849, while the team words before it are four bytes apart, at
// 1840 and 1844.
constexpr uint32_t kBlockTeamFlags = 1848;

// The whole text must match, and case counts.
bool Is(uint32_t text, uint32_t keyword) { return crt::Strcmp(text, keyword) == 0; }

// Text that does not start with a number reads as 0, so callers cannot tell it from a written 0.
int32_t OptionNumber(uint32_t value) { return crt::Atol(value); }

// The first matching choice wins. A value outside the list leaves the field as it was, which may
// be a former match's setting.
void StoreChoice(uint32_t field, uint32_t value, std::span<const OptionChoice> choices) {
    for (const OptionChoice& choice : choices) {
        if (Is(value, choice.text)) {
            Store32(field, uint32_t(choice.choice));
            return;
        }
    }
}

void ReportNoRosterBlock(Guest&) {
    TERN_LOG_WARN("match", "Match options: a team key came without a roster record block; it is ignored");
}

// InitMatchOptions resets the period length and the float but not the option word or the two
// bytes, so a text without those keys leaves their former values standing.
void MatchSectionOption(uint32_t name, uint32_t value) {
    if (Is(name, kPeriodLengthKey)) {
        Store32(kOptionPeriodMinutes, uint32_t(OptionNumber(value)));
    } else if (Is(name, kOptionWordKey)) {
        Store32(kOptionWord, uint32_t(OptionNumber(value)));
    } else if (Is(name, kOptionFloatKey)) {
        StoreF32(kOptionFloat, float(crt::Atof(value)));
    } else if (Is(name, kOptionByteKey)) {
        // The stored byte is the inverse of the text's truth.
        Store8(kOptionByte, OptionNumber(value) <= 0 ? 1 : 0);
    } else if (Is(name, kOptionByteBKey)) {
        // Inverted like the byte above: "1" stores 0, while "0" or a text that is no number stores
        // 1.
        Store8(kOptionByteB, OptionNumber(value) <= 0 ? 1 : 0);
    }
}

// An unknown side leaves the word at the -1 set by InitMatchOptions, which keeps the pad out of
// the match.
void PadSectionOption(uint32_t side_word, uint32_t name, uint32_t value) {
    if (!Is(name, kPadSideKey)) return;
    if (Is(value, kPadSide0Value)) {
        Store32(side_word, 0);
    } else if (Is(value, kPadSide1Value)) {
        Store32(side_word, 1);
    }
}

void TeamSectionOption(Guest& g, uint32_t name, uint32_t value) {
    if (Is(name, kSelectKey)) {
        if (Is(value, kTeam0Value)) {
            Store32(kOptionRosterIndex, 0);
            Store32(kOptionCurrentTeam, 0);
        } else if (Is(value, kTeam1Value)) {
            // Team 1's roster records start at index 10. Until a player is selected, player keys
            // go to the first record of the chosen team.
            Store32(kOptionRosterIndex, 10);
            Store32(kOptionCurrentTeam, 1);
        }
        return;
    }
    const uint32_t block = Load32(kRosterBlockPointer);
    // Any word other than 1 is taken as team 0.
    const bool team1 = Load32(kOptionCurrentTeam) == 1;
    if (Is(name, kTeamWordKey)) {
        if (!block) return ReportNoRosterBlock(g);
        Store32(block + kBlockTeamWords + (team1 ? 4 : 0), uint32_t(OptionNumber(value)));
    } else if (Is(name, kTeamFlagKey)) {
        if (!block) return ReportNoRosterBlock(g);
        Store8(block + kBlockTeamFlags + (team1 ? 1 : 0), OptionNumber(value) > 0 ? 1 : 0);
    }
}

void PlayerSectionOption(Guest& g, uint32_t name, uint32_t value) {
    // Looked up anew for each attribute, so a select key takes effect from the next attribute on.
    const uint32_t record = match_calls::GetSharedRecord64(g, int32_t(Load32(kOptionRosterIndex)));
    if (Is(name, kSelectKey)) {
        for (int32_t k = 0; k < 10; ++k) {
            if (Is(value, kRosterPositionValues[k])) {
                // Position 3 of team 1 gives record 13. The team's select key therefore has to
                // come before the player's, or the position is counted from the wrong team.
                Store32(kOptionRosterIndex, 10 * Load32(kOptionCurrentTeam) + uint32_t(k));
                return;
            }
        }
        return;
    }
    // Without its record (the lookup reported why) the attribute has nowhere to go.
    if (!record) return;
    struct NumberedKey {
        uint32_t key;
        uint32_t field;
    };
    // Pairs each key with its byte offset in the record. The offsets do not follow the order of
    // the keys.
    static constexpr NumberedKey kNumbered[] = {
        {kNumbered40Key, 40}, {kNumbered44Key, 44}, {kNumbered56Key, 56},
        {kNumbered52Key, 52}, {kNumbered48Key, 48},
    };
    if (Is(name, kPlayerNameKey)) {
        // The record owns its name's copy (the block frees it at the end);
        // the copy a former match left there would otherwise be lost.
        if (const uint32_t former = Load32(record + kRosterName)) FreeTracked(g, former);
        Store32(record + kRosterName, DuplicateString(g, GuestPtr<char>(value)));
        return;
    }
    // A text of "3" stores 2. A text of "0", or one that is no number, stores -1.
    for (const NumberedKey& numbered : kNumbered) {
        if (Is(name, numbered.key)) {
            // The text counts from one, the record from zero.
            Store32(record + numbered.field, uint32_t(OptionNumber(value)) - 1u);
            return;
        }
    }
    if (Is(name, kBoolKey)) {
        Store8(record + kRosterBool, uint8_t(ParseBool(g, TextPtr(value))));
    } else if (Is(name, kGroup1Key)) {
        StoreChoice(record + kRosterGroup1, value, kGroup1Values);
    } else if (Is(name, kGroup2Key)) {
        StoreChoice(record + kRosterGroup2, value, kGroup2Values);
    } else if (Is(name, kGroup3Key)) {
        StoreChoice(record + kRosterGroup3, value, kGroup3Values);
    } else if (Is(name, kGroup4Key)) {
        StoreChoice(record + kRosterGroup4, value, kGroup4Values);
    } else if (Is(name, kIntegerKey)) {
        Store32(record + kRosterInteger, uint32_t(OptionNumber(value)));
    } else if (Is(value, kFlagValue)) {
        // Every entry of the table that equals the name sets its flag.
        for (int i = 0; i < kFlagNameCount; ++i) {
            const uint32_t flag_name = Load32(kFlagNameTable + 4 * uint32_t(i));
            // Flags are set here but not cleared. InitMatchOptions clears them before each read,
            // so a flag left out of the text is off.
            if (flag_name && Is(name, flag_name)) Store8(record + kRosterFlags + uint32_t(i), 1);
        }
    }
}

}  // namespace

// The section has to be known first because the same select key means a team in one section and a
// player in another. Outside the listed sections an attribute is ignored.
void MatchOptionAttributeHandler(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name, GuestPtr<char> value) {
    switch (int32_t(Load32(kOptionSectionWord))) {
        case kOptionSectionMatch:
            return MatchSectionOption(name.address(), value.address());
        case kOptionSectionPad0:
            return PadSectionOption(kPad0SideWord, name.address(), value.address());
        case kOptionSectionPad1:
            return PadSectionOption(kPad1SideWord, name.address(), value.address());
        case kOptionSectionTeam:
            return TeamSectionOption(g, name.address(), value.address());
        case kOptionSectionPlayer:
            return PlayerSectionOption(g, name.address(), value.address());
        default:
            return;
    }
}
TITLE_FUNCTION(0x82091370, MatchOptionAttributeHandler);

// Bit 0 of the flags asks for the memory to be freed; without it there is nothing to do.
void DeleteOptionHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    if (flags & 1) FreeTracked(g, handler.address());
}
TITLE_FUNCTION_SYNTHETIC(DeleteOptionHandler);

// The text between tags means nothing to the options.
void IgnoreOptionText(Guest&, GuestPtr<XmlHandler>, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreOptionText);

namespace {

using data_origin::C;
using data_origin::G;

// Each handler class has two entries, delete at offset 0 and handle at offset 4. All four share
// one delete function.
const TitleDatum kOptionHandlerClasses[] = {
    DatumU32("option start handler vtable: delete", kOptionStartHandlerVtable,
             GuestAddressOf<&DeleteOptionHandler>(), C),
    DatumU32("option start handler vtable: handle", kOptionStartHandlerVtable + 4, 0x82091228, G),
    DatumU32("option attribute handler vtable: delete", kOptionAttributeHandlerVtable,
             GuestAddressOf<&DeleteOptionHandler>(), C),
    DatumU32("option attribute handler vtable: handle", kOptionAttributeHandlerVtable + 4, 0x82091370, G),
    DatumU32("option text handler vtable: delete", kOptionTextHandlerVtable,
             GuestAddressOf<&DeleteOptionHandler>(), C),
    DatumU32("option text handler vtable: handle", kOptionTextHandlerVtable + 4,
             GuestAddressOf<&IgnoreOptionText>(), C),
    DatumU32("option end handler vtable: delete", kOptionEndHandlerVtable,
             GuestAddressOf<&DeleteOptionHandler>(), C),
    DatumU32("option end handler vtable: handle", kOptionEndHandlerVtable + 4, 0x820923d0, G),
};
TITLE_DATA_TABLE(kOptionHandlerClasses);

// Returns null when the allocation fails; InitMatchOptions tests all four handlers before it
// starts the reader.
GuestPtr<XmlHandler> NewOptionHandler(Guest& g, uint32_t vtable) {
    GuestPtr<XmlHandler> handler(match_calls::Allocate(g, sizeof(XmlHandler)));
    if (handler) handler->vtable = vtable;
    return handler;
}

}  // namespace

void InitMatchOptions(Guest& g, GuestPtr<char> text) {
    StoreF32(kOptionFloat, LoadF32(kTimerRest));
    // Neither 0 nor 1, so a pad stays out of the match unless the text gives it a side.
    Store32(kPad0SideWord, uint32_t(-1));
    Store32(kPad1SideWord, uint32_t(-1));
    Store32(kOptionPeriodMinutes, kDefaultPeriodMinutes);
    for (int32_t i = 0; i < kRosterEntryCount; ++i) {
        // An entry without a record is skipped. In the records that exist only the flags are
        // cleared; names, groups and numbers stay until a key replaces them.
        if (const uint32_t record = match_calls::GetSharedRecord64(g, i)) {
            for (uint32_t flag = 0; flag < uint32_t(kFlagNameCount); ++flag)
                Store8(record + kRosterFlags + flag, 0);
        }
    }

    StackBuffer frame(g, sizeof(XmlReader));
    auto reader = frame.As<XmlReader>();
    reader->position = 0u;
    reader->end = NewOptionHandler(g, kOptionEndHandlerVtable);
    reader->text = NewOptionHandler(g, kOptionTextHandlerVtable);
    reader->attribute = NewOptionHandler(g, kOptionAttributeHandlerVtable);
    reader->start = NewOptionHandler(g, kOptionStartHandlerVtable);
    // Set before reading starts, so an attribute met outside a section is not stored under the
    // section a former text ended in.
    Store32(kOptionSectionWord, kOptionSectionNone);

    // The reader calls every handler it is given; a missing one would be a call
    // through a null object.
    if (!reader->start || !reader->attribute || !reader->text || !reader->end) {
        AssertMsg(g, 0, kOptionHandlersMissingMessage);
        TERN_LOG_WARN("match", "Match options not read: no memory for the option reader's handlers");
    } else {
        // A null text is read as an empty one.
        const uint32_t size = text ? crt::Strlen(text.address()) : 0;
        XmlReadNext(g, reader, text, size);
    }
    // Reached on both paths, so handlers made before a failed allocation are released too. The
    // reader's address is passed as a list of words, so the four handler pointers must stay at the
    // start of XmlReader.
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
}
TITLE_FUNCTION(0x82094bb8, InitMatchOptions);

}  // namespace title
