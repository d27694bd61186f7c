#pragma once
// The menu scenes' own texts (identifiers, keys, formats, scene files) and
// constants. The title image gives them no address, so they lie in a block of
// the scene region that nothing else uses, one 64-byte slot per text.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_function.h"

namespace title {

namespace menus_data {
constexpr uint32_t kMenusDataBase = scenes_data::kSceneDataBase + 0x4000;
// The list row's value scale (float).
constexpr uint32_t kRowValueScale = kMenusDataBase;
constexpr uint32_t kMenuTexts = kMenusDataBase + 0x100;
constexpr uint32_t kMenuTextStride = 64;
}  // namespace menus_data

enum class MenuText : uint32_t {
    // The list row.
    kRowChildId,  // the hosted child the row expects
    kRowOption1Id,
    kRowOption2Id,
    kRowOption3Id,
    kRowOption4Id,
    kRowOption5Id,
    kRowValueId,
    kRowKey,
    kRowBadTextKind,  // narrow: the report of a text request of an unknown kind
    // The team roster.
    kRosterShortNameAId,
    kRosterLongNameAId,
    kRosterLongNameBId,
    kRosterShortNameBId,
    kRosterValueAId,
    kRosterValueBId,
    kRosterRow0Id,  // rows 0 to 9 follow in order
    kRosterTitleId = kRosterRow0Id + 10,
    kRosterCaptionKey,
    kRosterRowProperty,
    kRosterRowPropertyValue,
    kRosterShortNameAFormat,
    kRosterShortNameBFormat,
    kRosterNameFormat,
    kRosterNumberFormat,
    kRosterActionId,
    kRosterFocusPart1,
    kRosterFocusPart2,
    kRosterFollowUpSceneFile,
    kRosterNoInitData,  // narrow
    kLineupBenchFull,   // narrow
    kLineupBadOnCourt,  // narrow
    // The player card.
    kCardForwardSlide,
    kCardBackwardSlide,
    kCardSettle,
    kCardPulse,
    kCardHighlight,
    kCardLabelAnimation,
    kCardNameFormat,
    kCardNumberFormat,
    kCardValueKey,
    kCardPlainValueFormat,
    kCardPosition1,  // five position texts
    kCardPositionFallback = kCardPosition1 + 5,
    kCardBadLabelKind,  // narrow
    kCount,
};

constexpr uint32_t MenuTextAddress(MenuText text) {
    return menus_data::kMenuTexts + menus_data::kMenuTextStride * uint32_t(text);
}

// Wide equality of an identifier text (0 never matches) with a menu text.
bool IdIsMenuText(uint32_t id, MenuText text);
// Whether an identifier text (0 never does) contains a menu text.
bool IdContainsMenuText(uint32_t id, MenuText part);
// Binds (handle word, identifier) pairs under `element`, reporting missing
// children and searching the whole tree.
void BindMenuChildren(Guest& g, uint32_t element,
                      std::initializer_list<std::pair<uint32_t, MenuText>> children);

}  // namespace title
