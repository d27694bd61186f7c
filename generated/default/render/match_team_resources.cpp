/*
 * Registers the texture paths of both teams and fills the match text block from their description
 * files. BuildMatchTextBlock drives it: it works out the names of each side, registers paths
 * through a registrar that drops repeats, clears the block and the parser state, then parses one
 * file per side. The XML reader hands each attribute to HandleMatchDescriptionAttribute, which
 * either moves a selector in the shared parser state or stores a number in the record the
 * selectors point at. That state must therefore be reset, and its side set, before a file is
 * parsed.
 */
#include "generated/default/render/match_team_resources.h"

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/render/xml_handlers.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"

namespace title {

using namespace team_render_data;

namespace {

constexpr int32_t kSpecialCodeFirst = 30;   // takes the second variant text
constexpr int32_t kSpecialCodeSecond = 31;  // takes the first
constexpr uint32_t kTeamTexturePathFlags = 4;

// Address of entry i in a guest table of fixed-size text slots; each text must fit its slot with
// its terminator.
uint32_t TeamText(uint32_t first, uint32_t i) { return first + i * kTeamTextSize; }

// The order must match the texts at kDescriptionAttributes: three selectors, then four values,
// seven in all. The handler uses these numbers both to look up names and to index the record.
enum DescriptionAttribute : uint32_t {
    kAttributeSelectorA,
    kAttributeSelectorB,
    kAttributeSelectorC,
    kAttributeValue0,
    kAttributeCount = kAttributeValue0 + 4,
};

// A null text matches nothing; the comparison is case-sensitive.
bool TextIs(GuestPtr<char> text, uint32_t expected) {
    return text && std::strcmp(text.get(), GuestPtr<char>(expected).get()) == 0;
}

// The index of `value` among `count` accepted texts, or -1.
int32_t AcceptedIndex(GuestPtr<char> value, uint32_t first, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (TextIs(value, TeamText(first, uint32_t(i)))) return i;
    return -1;
}

// Registers the texture paths of one build, each at most once: two sides
// with one label would otherwise give some paths twice, and a second add of
// a path is refused by the registry with a report.
class TeamPathRegistrar {
  public:
    explicit TeamPathRegistrar(Guest& g) : g_(g), buffer_(g, kResourceNameCapacity) {}

    // A path that does not fit the buffer is dropped without a report. The finished path is copied
    // into a string before the comparison, because the next call overwrites the buffer.
    template <class... A>
    void Register(uint32_t format, A... args) {
        if (!FormatResourceName(g_, buffer_.address(), kResourceNameCapacity, format, args...)) return;
        std::string path = tern::memory::ReadGuestString(buffer_.address(), kResourceNameCapacity - 1);
        for (const std::string& done : registered_)
            if (done == path) return;
        registered_.push_back(path);
        CallGuest(g_, GuestAddressOf<&AddResourceKind1>(), buffer_.address(), 0u, 0u, kTeamTexturePathFlags);
    }

  private:
    Guest& g_;
    StackBuffer buffer_;
    std::vector<std::string> registered_;
};

// Returns null if the allocation fails.
GuestPtr<MatchDescriptionHandler> NewMatchDescriptionHandler(Guest& g) {
    GuestPtr<MatchDescriptionHandler> handler(AllocTracked(g, sizeof(MatchDescriptionHandler)));
    if (handler) handler->vtable = kMatchDescriptionHandlerVtable;
    return handler;
}

}  // namespace

MatchTextRecordPtr MatchTextRecordAt(int32_t side, int32_t a, int32_t b, int32_t c) {
    if (side < 0 || side >= kMatchTextSides || a < 0 || a >= kMatchTextSelectorsA || b < 0 ||
        b >= kMatchTextSelectorsB || c < 0 || c >= kMatchTextSelectorsC)
        return MatchTextRecordPtr();
    // Row-major order with c running fastest. Side 1, a 2, b 1, c 0 gives ((1 * 3 + 2) * 2 + 1) *
    // 3 + 0 = 33, and the last record is 35.
    const int32_t index =
        ((side * kMatchTextSelectorsA + a) * kMatchTextSelectorsB + b) * kMatchTextSelectorsC + c;
    return MatchTextRecordPtr(kMatchTextBlock) + index;
}

GuestPtr<MatchDescriptionState> TheMatchDescriptionState() {
    return GuestPtr<MatchDescriptionState>(kMatchParseState);
}

TeamSideNames TeamSideNamesOf(Guest& g, int32_t side) {
    TeamSideNames names;
    GuestPtr<SharedRecordBlock> block(Load32(app_data::kSharedRecordBlockPointer));
    if (!block) return names;
    // Any side other than 0 counts as side 1.
    const int32_t s = side == 0 ? 0 : 1;
    names.code = block->team_words[s];
    names.numberStyle = block->team_bytes[s];
    uint32_t variant = uint32_t(s);
    // These two codes share one label and are told apart by the variant, whichever side they play
    // on: 30 gets "away" and 31 gets "home".
    if (names.code == kSpecialCodeFirst || names.code == kSpecialCodeSecond) {
        names.label = kSpecialTeamLabel;
        variant = names.code == kSpecialCodeFirst ? 1 : 0;
    } else {
        names.label = GetIndexLabel(g, names.code);
    }
    names.variant = TeamText(kVariantTexts, variant);
    return names;
}

// The names of both sides are read once at the start, so the registered paths and the description
// files are built from the same labels.
void BuildMatchTextBlock(Guest& g) {
    const TeamSideNames sides[2] = {TeamSideNamesOf(g, 0), TeamSideNamesOf(g, 1)};
    TeamPathRegistrar paths(g);
    uint32_t code_labels[2] = {};
    for (int32_t s = 0; s < 2; ++s) {
        const TeamSideNames& n = sides[s];
        // The code's own label even for the special codes; GetIndexLabel reports a code out of range.
        code_labels[s] = GetIndexLabel(g, n.code);
        // Without a label no path can be formed for this side; the other side is still handled.
        if (n.label == 0) continue;
        paths.Register(TeamPathFormat(1), n.label, n.variant);
        // Style 1 has one kit and one set of digits for both variants. For code 30 it gives
        // teams/allstar/allstar_kit.dds, and any other style gives
        // teams/allstar/allstar_kit_away.dds.
        if (n.numberStyle == 1) {
            paths.Register(TeamPathFormat(2), n.label, n.label);
        } else {
            paths.Register(TeamPathFormat(3), n.label, n.label, n.variant);
        }
        // Logo and court use the code's own label, so codes 30 and 31 keep separate ones despite
        // their common label. When both sides have the same code, side 0 has already registered
        // them.
        if ((s == 0 || n.code != sides[0].code) && code_labels[s] != 0) {
            paths.Register(TeamPathFormat(4), code_labels[s]);
            paths.Register(TeamPathFormat(5), code_labels[s]);
        }
        // One texture per digit, for example teams/allstar/allstar_away_num7.dds for code 30 when
        // the style is not 1.
        for (int32_t digit = 0; digit < 10; ++digit) {
            if (n.numberStyle == 1) {
                paths.Register(TeamPathFormat(6), n.label, n.label, digit);
            } else {
                paths.Register(TeamPathFormat(7), n.label, n.label, n.variant, digit);
            }
        }
    }
    // The banner and the floor come from side 0 alone.
    if (code_labels[0] != 0) paths.Register(TeamPathFormat(8), code_labels[0]);
    if (sides[0].label != 0) paths.Register(TeamPathFormat(9), sides[0].label);

    // Clearing comes before parsing, so a record that no file mentions reads as zeros and nothing
    // stays from an earlier build.
    std::memset(GuestToHost(kMatchTextBlock), 0, kMatchTextBlockSize);
    GuestPtr<MatchDescriptionState> state = TheMatchDescriptionState();
    state->selectorA = 0;
    state->selectorB = 0;
    state->selectorC = 0;
    state->side = 0;

    StackBuffer path(g, kResourceNameCapacity);
    // Two sides with the same label parse the same file twice, each time into their own half of
    // the block.
    for (int32_t s = 0; s < 2; ++s) {
        // The selectors carry over from the first file to the second.
        state->side = s;
        const uint32_t label = sides[s].label;
        if (label == 0 ||
            !FormatResourceName(g, path.address(), kResourceNameCapacity, TeamPathFormat(10), label, label))
            continue;
        ParseMatchDescriptionFile(g, path.As<char>());
    }
}
TITLE_FUNCTION_SYNTHETIC(BuildMatchTextBlock);

// Parses into whichever side the shared state names, so the caller sets that first.
void ParseMatchDescriptionFile(Guest& g, GuestPtr<char> path) {
    StackBuffer outs(g, 8);
    auto size = outs.As<be<uint32_t>>();
    auto data = size + 1;
    *size = 0u;
    *data = 0u;
    const int32_t loaded =
        LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(0u), GuestPtr<uint8_t>(0u), 1, 0);
    // Reporting does not replace the check below, which keeps a null buffer from the reader should
    // the assert return.
    AssertMsg(g, loaded == 1 && *data != 0u, kDescriptionMissingMessage, path.address());
    // Nothing to read: the side keeps its zero rectangles.
    if (loaded != 1 || *data == 0u) return;
    ReadXmlWithHandlers(g, GuestPtr<char>(uint32_t(*data)), *size, NewIgnoringXmlHandler(g),
                        GuestPtr<XmlHandler>(NewMatchDescriptionHandler(g).address()),
                        NewIgnoringXmlHandler(g), NewIgnoringXmlHandler(g), path);
    // The reader works on this buffer, so it is released only after parsing.
    FreeTracked(g, *data);
}
TITLE_FUNCTION_SYNTHETIC(ParseMatchDescriptionFile);

// Depends on the order of calls: a value goes at once into the record selected at that moment, so
// selectors must arrive before their values. On side 1, kit="alt", side="back", digit="single" and
// then right="64" select indices 2, 1 and 2, and store 64 in value[0] of record 35. A selector
// that is not repeated keeps its last index.
GuestPtr<MatchDescriptionHandler> HandleMatchDescriptionAttribute(Guest& g,
                                                                  GuestPtr<MatchDescriptionHandler> handler,
                                                                  GuestPtr<char> name, GuestPtr<char> value) {
    GuestPtr<MatchDescriptionState> state = TheMatchDescriptionState();
    uint32_t attribute = 0;
    while (attribute < kAttributeCount && !TextIs(name, TeamText(kDescriptionAttributes, attribute)))
        ++attribute;
    // An unknown name is reported and skipped; the state does not change, and returning the
    // handler lets parsing go on.
    if (attribute == kAttributeCount) {
        AssertMsg(g, 0, kUnknownAttributeMessage, name.address());
        return handler;
    }
    if (attribute < kAttributeValue0) {
        // Indexed by the attribute number, so the rows must stay in the order of the three
        // selector attributes, as must the pointers below.
        static constexpr struct {
            uint32_t first;
            int32_t count;
        } kSelectors[3] = {{kSelectorAValues, kMatchTextSelectorsA},
                           {kSelectorBValues, kMatchTextSelectorsB},
                           {kSelectorCValues, kMatchTextSelectorsC}};
        const int32_t index = AcceptedIndex(value, kSelectors[attribute].first, kSelectors[attribute].count);
        // A text outside the accepted list is reported, and the selector keeps the index it had.
        if (index < 0) {
            AssertMsg(g, 0, kBadSelectorMessage, name.address(), value.address());
            return handler;
        }
        be<int32_t>* selectors[3] = {&state->selectorA, &state->selectorB, &state->selectorC};
        *selectors[attribute] = index;
        return handler;
    }
    MatchTextRecordPtr record =
        MatchTextRecordAt(state->side, state->selectorA, state->selectorB, state->selectorC);
    // Subtracting the first value attribute maps right, left, top and bottom to value[0] to
    // value[3]. A null value leaves the record as it was.
    if (record && value) record->value[attribute - kAttributeValue0] = crt::Atol(value.address());
    return handler;
}
TITLE_FUNCTION_SYNTHETIC(HandleMatchDescriptionAttribute);

namespace {

// Reached through the first vtable slot; the memory is freed only when bit 0 of flags is set.
GuestPtr<MatchDescriptionHandler> DeleteMatchDescriptionHandler(Guest& g,
                                                                GuestPtr<MatchDescriptionHandler> handler,
                                                                uint32_t flags) {
    if (flags & 1) FreeTracked(g, handler.address());
    return handler;
}
TITLE_FUNCTION_SYNTHETIC(DeleteMatchDescriptionHandler);

using data_origin::C;
// The texts are looked up by position, so their order carries meaning: attribute names follow
// DescriptionAttribute, and the selector values give the record indices, such as "alt" for a = 2.
// Each path format must keep the number, order and types of the arguments its Register or
// FormatResourceName call passes, with %d for the digit.
const TitleDatum kMatchTeamData[] = {
    DatumU32("match description handler vtable: delete", kMatchDescriptionHandlerVtable,
             GuestAddressOf<&DeleteMatchDescriptionHandler>(), C),
    DatumU32("match description handler vtable: attribute", kMatchDescriptionHandlerVtable + 4,
             GuestAddressOf<&HandleMatchDescriptionAttribute>(), C),
    DatumText("team resources: label of codes 30 and 31", kSpecialTeamLabel, "allstar", C),
    DatumText("team resources: variant text (selector A 0)", TeamText(kVariantTexts, 0), "home", C),
    DatumText("team resources: variant text (selector A 1)", TeamText(kVariantTexts, 1), "away", C),
    DatumText("team description: selector A attribute", TeamText(kDescriptionAttributes, 0), "kit", C),
    DatumText("team description: selector B attribute", TeamText(kDescriptionAttributes, 1), "side", C),
    DatumText("team description: selector C attribute", TeamText(kDescriptionAttributes, 2), "digit", C),
    DatumText("team description: value 0 attribute", TeamText(kDescriptionAttributes, 3), "right", C),
    DatumText("team description: value 1 attribute", TeamText(kDescriptionAttributes, 4), "left", C),
    DatumText("team description: value 2 attribute", TeamText(kDescriptionAttributes, 5), "top", C),
    DatumText("team description: value 3 attribute", TeamText(kDescriptionAttributes, 6), "bottom", C),
    DatumText("team description: selector A value 0", TeamText(kSelectorAValues, 0), "home", C),
    DatumText("team description: selector A value 1", TeamText(kSelectorAValues, 1), "away", C),
    DatumText("team description: selector A value 2", TeamText(kSelectorAValues, 2), "alt", C),
    DatumText("team description: selector B value 0", TeamText(kSelectorBValues, 0), "front", C),
    DatumText("team description: selector B value 1", TeamText(kSelectorBValues, 1), "back", C),
    DatumText("team description: selector C value 0", TeamText(kSelectorCValues, 0), "tens", C),
    DatumText("team description: selector C value 1", TeamText(kSelectorCValues, 1), "units", C),
    DatumText("team description: selector C value 2", TeamText(kSelectorCValues, 2), "single", C),
    DatumText("team path format P1 (label, variant)", TeamPathFormat(1), "teams/%s_%s.dds", C),
    DatumText("team path format P2 (label, label)", TeamPathFormat(2), "teams/%s/%s_kit.dds", C),
    DatumText("team path format P3 (label, label, variant)", TeamPathFormat(3), "teams/%s/%s_kit_%s.dds", C),
    DatumText("team path format P4 (code label)", TeamPathFormat(4), "teams/%s_logo.dds", C),
    DatumText("team path format P5 (code label)", TeamPathFormat(5), "teams/%s_court.dds", C),
    DatumText("team path format P6 (label, label, digit)", TeamPathFormat(6), "teams/%s/%s_num%d.dds", C),
    DatumText("team path format P7 (label, label, variant, digit)", TeamPathFormat(7),
              "teams/%s/%s_%s_num%d.dds", C),
    DatumText("team path format P8 (code label)", TeamPathFormat(8), "teams/%s_banner.dds", C),
    DatumText("team path format P9 (label)", TeamPathFormat(9), "teams/%s_floor.dds", C),
    DatumText("team path format P10 (label, label)", TeamPathFormat(10), "teams/%s/%s.xml", C),
    DatumText("team description: file missing", kDescriptionMissingMessage, "Team description %s not loaded",
              C),
    DatumText("team description: bad selector", kBadSelectorMessage, "Team description: %s=\"%s\" unknown",
              C),
    DatumText("team description: unknown attribute", kUnknownAttributeMessage,
              "Team description: attribute %s unknown", C),
};
TITLE_DATA_TABLE(kMatchTeamData);

}  // namespace

}  // namespace title
