/*
 * Defines the texts of the list row, team roster, lineup and player card, with helpers that
 * compare identifiers with them and bind children by them. A text's address is computed from its
 * MenuText value, so the table, the comparisons and the binding agree on the place without sharing
 * any variable. The helpers read 16-bit units from title memory, so the table has to be in place
 * before they run. Narrow report texts use the same slots as the wide ones, but only wide texts
 * suit the comparisons.
 */
#include "generated/default/menus/menus_texts.h"

#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"

namespace title {

namespace {
using data_origin::C;
// The address follows from the enum value alone: kRosterRow0Id is 15, so row 3 is text 18 and lies
// 18 * 64 = 0x480 bytes into the text block.
constexpr uint32_t M(MenuText text) { return MenuTextAddress(text); }
// Counted in 16-bit units, not bytes: a comparison reads at most 512 bytes of an identifier that
// has no terminator.
constexpr uint32_t kIdentifierLimit = 256;

// The order of the rows is free, since each names its own address; the on-court report stands last
// here although its enum value is lower than those of the card texts. The 64 bytes of a slot hold
// 31 wide or 63 narrow characters and the terminator, and a longer text would run into the next
// slot. Texts that read the same, such as the %s formats, keep a slot each, so one can be changed
// alone.
const TitleDatum kMenuTexts[] = {
    // A row shows its float (an energy, 1.0 full) on a value control of 0 to 100.
    DatumF32("menus: row value scale", menus_data::kRowValueScale, 100.0f, C),
    DatumWide("menus: row child id", M(MenuText::kRowChildId), u"RowBody", C),
    DatumWide("menus: row option 1 id", M(MenuText::kRowOption1Id), u"Pip1", C),
    DatumWide("menus: row option 2 id", M(MenuText::kRowOption2Id), u"Pip2", C),
    DatumWide("menus: row option 3 id", M(MenuText::kRowOption3Id), u"Pip3", C),
    DatumWide("menus: row option 4 id", M(MenuText::kRowOption4Id), u"Pip4", C),
    DatumWide("menus: row option 5 id", M(MenuText::kRowOption5Id), u"Pip5", C),
    DatumWide("menus: row value id", M(MenuText::kRowValueId), u"RowValue", C),
    DatumWide("menus: row key", M(MenuText::kRowKey), u"ROW_STATUS", C),
    DatumText("menus: row bad text kind", M(MenuText::kRowBadTextKind), "list row: no text of kind %d", C),
    DatumWide("menus: roster short name A id", M(MenuText::kRosterShortNameAId), u"TeamCode", C),
    DatumWide("menus: roster long name A id", M(MenuText::kRosterLongNameAId), u"TeamName", C),
    DatumWide("menus: roster long name B id", M(MenuText::kRosterLongNameBId), u"TeamNameShadow", C),
    DatumWide("menus: roster short name B id", M(MenuText::kRosterShortNameBId), u"TeamCodeShadow", C),
    DatumWide("menus: roster value A id", M(MenuText::kRosterValueAId), u"TeamValueA", C),
    DatumWide("menus: roster value B id", M(MenuText::kRosterValueBId), u"TeamValueB", C),
    DatumWide("menus: roster row 0 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 0)), u"Row0", C),
    DatumWide("menus: roster row 1 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 1)), u"Row1", C),
    DatumWide("menus: roster row 2 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 2)), u"Row2", C),
    DatumWide("menus: roster row 3 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 3)), u"Row3", C),
    DatumWide("menus: roster row 4 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 4)), u"Row4", C),
    DatumWide("menus: roster row 5 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 5)), u"Row5", C),
    DatumWide("menus: roster row 6 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 6)), u"Row6", C),
    DatumWide("menus: roster row 7 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 7)), u"Row7", C),
    DatumWide("menus: roster row 8 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 8)), u"Row8", C),
    DatumWide("menus: roster row 9 id", M(MenuText(uint32_t(MenuText::kRosterRow0Id) + 9)), u"Row9", C),
    DatumWide("menus: roster title id", M(MenuText::kRosterTitleId), u"RosterTitle", C),
    DatumWide("menus: roster caption key", M(MenuText::kRosterCaptionKey), u"ROSTER_CAPTION", C),
    DatumWide("menus: roster row property", M(MenuText::kRosterRowProperty), u"Body", C),
    DatumWide("menus: roster row property value", M(MenuText::kRosterRowPropertyValue), u"rosterrow", C),
    DatumWide("menus: roster short name A format", M(MenuText::kRosterShortNameAFormat), u"%s", C),
    DatumWide("menus: roster short name B format", M(MenuText::kRosterShortNameBFormat), u"%s", C),
    DatumWide("menus: roster name format", M(MenuText::kRosterNameFormat), u"%s %s", C),
    DatumWide("menus: roster number format", M(MenuText::kRosterNumberFormat), u"%d", C),
    DatumWide("menus: roster action id", M(MenuText::kRosterActionId), u"PlayerCard", C),
    DatumWide("menus: roster focus part 1", M(MenuText::kRosterFocusPart1), u"Row", C),
    DatumWide("menus: roster focus part 2", M(MenuText::kRosterFocusPart2), u"Bench", C),
    DatumWide("menus: roster follow-up scene", M(MenuText::kRosterFollowUpSceneFile), u"playercard.scn", C),
    DatumText("menus: roster without init data", M(MenuText::kRosterNoInitData), "team roster: no init data",
              C),
    DatumText("menus: lineup bench full", M(MenuText::kLineupBenchFull), "lineup: bench list full", C),
    DatumWide("menus: card forward slide", M(MenuText::kCardForwardSlide), u"slide_next", C),
    DatumWide("menus: card backward slide", M(MenuText::kCardBackwardSlide), u"slide_prev", C),
    DatumWide("menus: card settle", M(MenuText::kCardSettle), u"settle", C),
    DatumWide("menus: card pulse", M(MenuText::kCardPulse), u"pulse", C),
    DatumWide("menus: card highlight", M(MenuText::kCardHighlight), u"highlight", C),
    DatumWide("menus: card label animation", M(MenuText::kCardLabelAnimation), u"label", C),
    DatumWide("menus: card name format", M(MenuText::kCardNameFormat), u"%s", C),
    DatumWide("menus: card number format", M(MenuText::kCardNumberFormat), u"%d", C),
    DatumWide("menus: card value key", M(MenuText::kCardValueKey), u"CARD_VALUE", C),
    DatumWide("menus: card plain value format", M(MenuText::kCardPlainValueFormat), u"%d", C),
    DatumWide("menus: card position 1", M(MenuText(uint32_t(MenuText::kCardPosition1) + 0)), u"Guard", C),
    DatumWide("menus: card position 2", M(MenuText(uint32_t(MenuText::kCardPosition1) + 1)), u"Point", C),
    DatumWide("menus: card position 3", M(MenuText(uint32_t(MenuText::kCardPosition1) + 2)), u"Wing", C),
    DatumWide("menus: card position 4", M(MenuText(uint32_t(MenuText::kCardPosition1) + 3)), u"Forward", C),
    DatumWide("menus: card position 5", M(MenuText(uint32_t(MenuText::kCardPosition1) + 4)), u"Center", C),
    DatumWide("menus: card position fallback", M(MenuText::kCardPositionFallback), u"-", C),
    DatumText("menus: card bad label kind", M(MenuText::kCardBadLabelKind), "player card: label kind %d", C),
    DatumText("menus: lineup bad on-court words", M(MenuText::kLineupBadOnCourt),
              "lineup: on-court %d %d %d %d %d not distinct 0-9", C),
};
TITLE_DATA_TABLE(kMenuTexts);
}  // namespace

// Walks both texts in step and succeeds only if they end at the same unit. Row1 against Row1
// agrees at units 0 to 3 and both end at unit 4; Row against Row1 fails at unit 3, where the
// terminator meets the digit. Upper and lower case differ.
bool IdIsMenuText(uint32_t id, MenuText text) {
    if (id == 0) return false;
    const uint32_t other = MenuTextAddress(text);
    for (uint32_t i = 0; i < kIdentifierLimit; ++i) {
        const uint16_t a = Load16(id + 2 * i);
        if (a != Load16(other + 2 * i)) return false;
        // The two units are equal at this point, so a zero ends both texts at once.
        if (a == 0) return true;
    }
    // 256 equal units without a terminator count as no match.
    return false;
}

// Tries one start position after another and compares the part from there, case included. Row7
// contains Row at start 0; MyBench contains Bench at start 2, after two starts that fail on their
// first unit.
bool IdContainsMenuText(uint32_t id, MenuText part) {
    if (id == 0) return false;
    const uint32_t needle = MenuTextAddress(part);
    // The limit holds for start positions only. The inner scan may read past it, but it stops at
    // the identifier's terminator, which cannot equal a nonzero unit of the part.
    for (uint32_t start = 0; start < kIdentifierLimit && Load16(id + 2 * start) != 0; ++start) {
        uint32_t i = 0;
        while (Load16(needle + 2 * i) != 0 && Load16(id + 2 * (start + i)) == Load16(needle + 2 * i)) ++i;
        // Standing on the part's terminator means that all its units matched; after a mismatch i
        // rests on a nonzero unit and the next start is tried.
        if (Load16(needle + 2 * i) == 0) return true;
    }
    // Reached when the identifier is empty or no start matched; only an empty part still counts as
    // contained.
    return Load16(needle) == 0;
}

// The first value of a pair is the address of the word that receives the child's handle, not a
// handle itself. The table built from the pairs is local to this call.
void BindMenuChildren(Guest& g, uint32_t element,
                      std::initializer_list<std::pair<uint32_t, MenuText>> children) {
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * children.size()));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    uint32_t i = 0;
    for (const auto& [target, id] : children) {
        entries[i].target = target;
        entries[i].identifier = MenuTextAddress(id);
        ++i;
    }
    // The count comes from the list that also sized the buffer, so every entry handed over has
    // been filled.
    BindNamedElements(g, element, entries, int32_t(children.size()), 1, 1);
}

}  // namespace title
