#pragma once
// Steps the team selection's handlers share: its texts and children, item
// codes and the teams they name, item look-ups by team, animations on an
// item's visual, prompts, and the peer entries it sends.

#include <cstdint>

#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_texts.h"
#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title::selection {

constexpr uint32_t kNoUser = 0xFE;
constexpr uint32_t kLabelChars = 255;
constexpr uint32_t kOwnerChars = 35;
constexpr uint32_t kItemIdChars = 11;
constexpr uint32_t kNameChars = 16;
constexpr uint32_t kFreeItemOwner = 100;
// Name ids at or above this are never offered.
constexpr uint32_t kOfferedTeams = 30;

inline GuestPtr<MenuScene06Object> Scene(uint32_t object) { return GuestPtr<MenuScene06Object>(object); }
inline uint32_t Text(SelectionText text) { return SelectionTextAddress(text); }
inline uint32_t Child(GuestPtr<MenuScene06Object> s, uint32_t i) { return s->children[i]; }
// The side the local user drives online: 0 side A, 1 side B.
inline uint32_t LocalSide(GuestPtr<MenuScene06Object> s) { return s->side_flag != 0 ? 0 : 1; }
inline uint8_t& Confirmed(GuestPtr<MenuScene06Object> s, uint32_t side) {
    return side == 0 ? s->confirmed_a : s->confirmed_b;
}
inline uint32_t CodeOf(GuestPtr<MenuScene06Object> s, uint32_t side) {
    return side == 0 ? s.At(&MenuScene06Object::code_a).address()
                     : s.At(&MenuScene06Object::code_b).address();
}

// The application's flag byte that selects the two-item layout.
uint8_t AppFlagByte();

// Wide texts in guest memory.
bool WideEquals(uint32_t a, uint32_t b);
uint32_t WideLength(uint32_t text);
// The address of the first occurrence of `needle` in `text`, 0 when none.
uint32_t WideFind(uint32_t text, uint32_t needle);
void CopyCode(uint32_t to, uint32_t from);

void ShowElement(Guest& g, uint32_t element, uint32_t show);
void PlayOnElement(Guest& g, uint32_t element, SelectionText animation);
// The item's visual (its first scene child), preparing the item when it has
// none yet; 0 when it has none.
uint32_t VisualOf(Guest& g, uint32_t element);
void PlayOnVisual(Guest& g, uint32_t element, SelectionText animation);
// `promptText` gets the localized text of `key`.
void SetLocalizedText(Guest& g, uint32_t element, SelectionText key);
void Prompt(Guest& g, GuestPtr<MenuScene06Object> s, SelectionText key);
void FocusFor(Guest& g, uint32_t element, uint32_t user);

// The item's code into `code` (four wide characters); false when the
// identifier cannot be read or lacks the item marker.
bool ItemCode(Guest& g, uint32_t element, uint32_t code);
// A code's name id (-1 when it names no team).
int32_t NameIdOfCode(Guest& g, uint32_t code);
// The team table's record of a name id, 0 outside the table or empty.
uint32_t TeamOfNameId(int32_t name_id);
uint32_t TeamOfCode(Guest& g, uint32_t code);
// The short name (the code) of a team record.
uint32_t TeamCode(uint32_t team);
// Stores the team of `code` as the side's record; a code that names no team
// leaves the record as it was.
void SetSideRecordFromCode(Guest& g, uint32_t side, uint32_t code);
// The item element of a team record under the scene, 0 when none.
uint32_t ItemOfTeam(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t team);
// Both items in one look-up.
void ItemsOfTeams(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t team_a, uint32_t team_b, uint32_t* item_a,
                  uint32_t* item_b);
uint32_t SideRecord(Guest& g, uint32_t side);
uint8_t* LockedByte(Guest& g, uint32_t side);
void SetLocked(Guest& g, uint32_t side, uint8_t value);
int32_t FirstPlayer(Guest& g);
int32_t SecondPlayer(Guest& g);

// A narrow name (at most kNameChars bytes read) as wide text into `out`,
// which holds kNameChars + 1 units; empty when it does not convert.
void WidenName(uint32_t name, uint32_t out);

// Queues a peer entry {kind, value} to the peer the scene sends to.
void SendPeerEntry(Guest& g, GuestPtr<MenuScene06Object> s, uint8_t kind, uint8_t value);

}  // namespace title::selection
