/*
 * Fills a player card from one entry of a team: names, picture, number, height, weight, position
 * and six ratings. The card object holds the team's address and the current entry, and
 * CurrentPlayer turns the two into a player each time one is needed. Changing the entry works in
 * two steps. MenuScene10UpdateEntryText writes the new data and starts a slide, and OnTimelineEnd
 * puts the new picture on the sliding element when the slide is over. The picture_pending field
 * links the two, so the second step runs once for each change.
 */
#include "generated/default/menus/menu_scene10.h"

#include <cstring>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/menus_texts.h"
#include "generated/default/scenes/front_end_start.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/roster_data.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {

// Children by role, counted from 0.
constexpr uint32_t kSlideElement = 3;
constexpr uint32_t kSlidingPicture = 4;
constexpr uint32_t kMainPicture = 5;
constexpr uint32_t kFirstName = 6;
constexpr uint32_t kLastName = 7;
constexpr uint32_t kJersey = 8;
constexpr uint32_t kTag = 9;
constexpr uint32_t kValue = 10;
// The six ratings take roles 11 to 16, right up to the badge at 17, so a seventh would run into
// it.
constexpr uint32_t kFirstRating = 11;
constexpr uint32_t kRatingCount = 6;
constexpr uint32_t kBadge = 17;
constexpr uint32_t kPositionLabel = 18;
constexpr uint32_t kLabelAnimation = 19;
constexpr uint32_t kBackward = 21;
constexpr uint32_t kForward = 22;
// The five slot elements take roles 23 to 27, and a player's choice_b picks one of them.
constexpr uint32_t kFirstSlot = 23;
constexpr int32_t kSlotCount = 5;
// Ten kinds share five texts, because the kind is taken modulo 5: kinds 2 and 7 both show the
// third text.
constexpr uint32_t kLabelKinds = 10;
constexpr uint32_t kPositionTexts = 5;
constexpr int32_t kNameChars = 255;

GuestPtr<MenuScene10Object> Card(uint32_t object) { return GuestPtr<MenuScene10Object>(object); }
uint32_t Child(GuestPtr<MenuScene10Object> card, uint32_t role) { return card->children[role]; }

// The player shown, 0 without a team or outside the ten.
GuestPtr<RosterPlayer> CurrentPlayer(GuestPtr<MenuScene10Object> card) {
    // Signed, so that a negative entry is caught as well as one of 10 or more. The result can also
    // be null for a place in the team that holds no player.
    const int32_t entry = card->current_entry;
    if (card->team == 0u || entry < 0 || entry >= int32_t(kTeamPlayerCount))
        return GuestPtr<RosterPlayer>(0u);
    return GuestPtr<RosterPlayer>(GuestPtr<RosterTeam>(card->team)->players[uint32_t(entry)]);
}

// The element is given the player's first and last name, not an index, so the names are what ties
// a player to a picture.
void ShowPicture(Guest& g, uint32_t element, GuestPtr<RosterPlayer> player) {
    SetElementTextFromEntry(g, GetUiManager(g).address(), element,
                            player.At(&RosterPlayer::first_name).address(),
                            player.At(&RosterPlayer::last_name).address());
}

void Play(Guest& g, uint32_t element, MenuText name) {
    PlayNamedAnimation(g, element, MenuTextAddress(name), 0);
}

// A localized format is used only when its one conversion is an integer's
// and nothing else reads an argument; any other text would read arguments
// that are not there.
bool IsOneIntegerFormat(uint32_t text) {
    if (text == 0) return false;
    uint32_t conversions = 0;
    // Looks at no more than 256 characters, so a text with no end mark in that range is refused by
    // the last return.
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t c = Load16(text + 2 * i);
        if (c == 0) return conversions == 1;
        if (c != u'%') continue;
        const uint16_t next = Load16(text + 2 * (i + 1));
        // A doubled percent sign prints one and reads no argument. "%d%%" therefore passes with
        // one conversion, "%d %d" fails with two, and "%5d" fails because only a d or i right
        // after the sign is accepted.
        if (next == u'%') {
            ++i;
        } else if (next == u'd' || next == u'i') {
            ++conversions;
            ++i;
        } else {
            return false;
        }
    }
    return false;
}

// The argument is one plain word, which the format reads as an integer or as the address of a
// text, so the caller must match the two. The limit may not exceed kNameChars, the size of the
// buffer.
void SetFormatted(Guest& g, uint32_t element, int32_t limit, uint32_t format, uint32_t argument) {
    StackBuffer text(g, 2 * (kNameChars + 1));
    FormatText(g, text.address(), limit, format, argument);
    xui::UiSetControlText(element, text.address());
}

void ShowPositionLabel(Guest& g, GuestPtr<MenuScene10Object> card, GuestPtr<RosterPlayer> player) {
    // The cast makes a negative choice_a a very large number, so one comparison sends everything
    // outside 0 to 9 to the fallback text and the assertion.
    const uint32_t kind = uint32_t(int32_t(player->choice_a));
    uint32_t label = MenuTextAddress(MenuText::kCardPositionFallback);
    uint32_t limit = 30;
    if (kind < kLabelKinds) {
        label = MenuTextAddress(MenuText(uint32_t(MenuText::kCardPosition1) + kind % kPositionTexts));
        limit = 40;
    } else {
        AssertMsgValue(g, 0, MenuTextAddress(MenuText::kCardBadLabelKind), int32_t(kind));
    }
    StackBuffer text(g, 2 * (limit + 1));
    uint32_t n = 0;
    // Stops at the end of the label or at the limit, whichever comes first. The buffer has one
    // character more than the limit, so the end mark always fits.
    for (; n < limit && Load16(label + 2 * n) != 0; ++n)
        Store16(text.address() + 2 * n, Load16(label + 2 * n));
    Store16(text.address() + 2 * n, 0);
    xui::UiSetText(Child(card, kPositionLabel), text.address());
    Play(g, Child(card, kLabelAnimation), MenuText::kCardLabelAnimation);
}

}  // namespace

// Clears the whole object, so the card starts without a team and CurrentPlayer gives no player
// until one is stored. The table address goes in after the clearing, which would otherwise wipe it
// out.
uint32_t MenuScene10::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    Store32(object, kMenuScene10Vtable);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::Construct);

// Only puts this class's table back. It releases nothing, the team included.
void MenuScene10::Destruct(Guest&, uint32_t object) { Store32(object, kMenuScene10Vtable); }
TITLE_FUNCTION_SYNTHETIC(MenuScene10::Destruct);

uint32_t MenuScene10::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene10::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::CreateInstance);

uint32_t MenuScene10::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene10::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::DestroyInstance);

// Shows another entry on the card. The entry is stored first, because CurrentPlayer and
// RefreshRatings read it from the card. If it has no player the function stops there, and the
// elements keep what they showed before.
void MenuScene10UpdateEntryText(Guest& g, uint32_t object, int32_t entry, uint32_t direction) {
    GuestPtr<MenuScene10Object> card = Card(object);
    card->current_entry = entry;
    card->picture_pending = 1;
    GuestPtr<RosterPlayer> player = CurrentPlayer(card);
    if (!player) return;
    // A direction of 1 is forward and every other value counts as backward; this chooses both the
    // slide and the arrow element that pulses.
    const bool forward = direction == 1;
    // The main picture changes at once. The sliding one keeps the previous player until
    // OnTimelineEnd, so that the old picture is the one that moves.
    ShowPicture(g, Child(card, kMainPicture), player);
    Play(g, Child(card, kSlideElement), forward ? MenuText::kCardForwardSlide : MenuText::kCardBackwardSlide);
    {
        StackBuffer visual(g, 4);
        xui::UiGetFirstSceneChild(Child(card, forward ? kForward : kBackward), visual.address());
        Play(g, Load32(visual.address()), MenuText::kCardPulse);
    }
    const uint32_t name_format = MenuTextAddress(MenuText::kCardNameFormat);
    SetFormatted(g, Child(card, kFirstName), kNameChars, name_format,
                 player.At(&RosterPlayer::first_name).address());
    SetFormatted(g, Child(card, kLastName), kNameChars, name_format,
                 player.At(&RosterPlayer::last_name).address());
    SetFormatted(g, Child(card, kJersey), 4, MenuTextAddress(MenuText::kCardNumberFormat),
                 uint32_t(int32_t(player->jersey)));
    SetFormatted(g, Child(card, kTag), 5, name_format, player.At(&RosterPlayer::height).address());
    uint32_t value_format =
        LookupLocalizedString(g, GetUiManager(g), MenuTextAddress(MenuText::kCardValueKey));
    // A localized text that fails the test is replaced by the plain format, so the weight is still
    // shown.
    if (!IsOneIntegerFormat(value_format)) value_format = MenuTextAddress(MenuText::kCardPlainValueFormat);
    SetFormatted(g, Child(card, kValue), 7, value_format, uint32_t(int32_t(player->weight)));

    const int32_t slot = player->choice_b;
    // Nothing is played when the position is the same, so the highlight does not start over
    // between two players of one position.
    if (slot != card->current_position) {
        const int32_t previous = card->current_position;
        // Going from position 1 to 3 sends child 24 back to idle and highlights child 26. A
        // position outside 0 to 4 has no element, so that half is skipped.
        if (previous >= 0 && previous < kSlotCount)
            PlayNamedAnimation(g, Child(card, kFirstSlot + uint32_t(previous)),
                               roster_data::kEntrySceneIdleAnimation, 0);
        if (slot >= 0 && slot < kSlotCount) {
            const uint32_t element = Child(card, kFirstSlot + uint32_t(slot));
            xui::UiPlayTimeline(element, 0, 0, 0, 0, 0);
            Play(g, element, MenuText::kCardHighlight);
        }
        // Stored even when out of range; the next change then finds no earlier element to send
        // back to idle.
        card->current_position = slot;
    }
    ShowPositionLabel(g, card, player);
    MenuScene10::RefreshRatings(g, object);
    xui::UiSendShowMessage(g, Child(card, kBadge), player->flag != 0 ? 1 : 0);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10UpdateEntryText);

// Reads the player again from the card, so it needs only the object. Without a player the old
// ratings stay.
void MenuScene10::RefreshRatings(Guest&, uint32_t object) {
    GuestPtr<MenuScene10Object> card = Card(object);
    GuestPtr<RosterPlayer> player = CurrentPlayer(card);
    if (!player) return;
    for (uint32_t i = 0; i < kRatingCount; ++i)
        xui::UiSetElementValue(Child(card, kFirstRating + i), int32_t(player->values[i]));
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::RefreshRatings);

// Finishes the slide: gives the sliding element's picture the current player and plays the settle
// animation.
uint32_t MenuScene10::OnTimelineEnd(Guest& g, uint32_t object, uint32_t element, uint32_t) {
    const uint32_t id = ElementIdOf(g, element);
    if (id == 0) return 0;
    for (uint32_t i = 0;; ++i) {
        // Compares the ended element's id with the slide element's, character by character with
        // the end mark included, so an id that merely starts the same does not match.
        const uint16_t c = Load16(id + 2 * i);
        if (c != Load16(roster_data::EntrySceneElementId(kSlideElement) + 2 * i)) return 0;
        if (c == 0) break;
    }
    GuestPtr<MenuScene10Object> card = Card(object);
    // Lets only the first end after a change through. The flag is cleared below, so a later end on
    // the same element, should the settle animation bring one, does not start it again.
    if (card->picture_pending == 0) return 0;
    if (GuestPtr<RosterPlayer> player = CurrentPlayer(card))
        ShowPicture(g, Child(card, kSlidingPicture), player);
    Play(g, Child(card, kSlideElement), MenuText::kCardSettle);
    card->picture_pending = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::OnTimelineEnd);

// Makes the card the current scene for directions 1 and 3, and does nothing when the data is
// missing.
uint32_t MenuScene10::OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    const uint32_t direction = data ? Load32(data) : 0;
    const uint32_t element = Card(object)->head.element;
    // The timeline is played for direction 3 only; direction 1 just records the scene.
    if (direction == 3) xui::UiPlayTimeline(element, 0, 0, 10000, 1, 1);
    if (direction == 1 || direction == 3) SetCurrentSceneHandle(g, element);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10::OnTransitionStart);

}  // namespace title
