#pragma once
// The match options scene: the two selected teams, a side list, a factor list
// and four option lists, the names and indicators of the two session members,
// and the confirm, gamer card and leave buttons. Online the hosting console
// owns the options and sends each change to the other console, which applies
// it to its own lists; the chosen options go into the front end's
// match-options record.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/match_options_texts.h"
#include "generated/default/scenes/scene_object.h"

namespace title {

// The children in binding order.
enum MatchOptionsChild : uint32_t {
    kOptionsFirstTeamName,
    kOptionsSecondTeamName,
    kOptionsSideList,
    kOptionsFactorList,
    kOptionsList1,
    kOptionsList2,
    kOptionsList3,
    kOptionsList4,
    kOptionsConfirm,
    kOptionsFirstMemberPanel,
    kOptionsFirstMemberNameA,
    kOptionsFirstMemberNameB,
    kOptionsSecondMemberPanel,
    kOptionsSecondMemberNameA,
    kOptionsSecondMemberNameB,
    kOptionsGamerCard,
    kOptionsLeave,
    kOptionsFirstIndicator,
    kOptionsSecondIndicator,
};

// Peer-entry sub-kinds: which control an entry's value belongs to.
enum MatchOptionsSubKind : int32_t {
    kOptionsSideEntry = 0,
    kOptionsList1Entry = 1,
    kOptionsList2Entry = 2,
    kOptionsList3Entry = 3,
    kOptionsList4Entry = 4,
};
// A side entry with these bits set only selects the item; without them the
// receiver also applies the side choice.
constexpr uint8_t kSideSelectOnlyBits = 0xF0;
// The peer the options scene exchanges its entries with.
constexpr uint32_t kOptionsPeer = 1;
// The mode of a scene opened without creation data: offline.
constexpr int32_t kOptionsNoMode = 99;

struct MenuScene04Object {
    SceneObject head;
    be<uint32_t> children[kMatchOptionsChildren];
    uint8_t online;
    uint8_t host;
    uint8_t confirm_sent;  // the host confirmed during this scene's life
    uint8_t padding0;
    be<int32_t> mode;  // the first word of the creation data
    uint8_t reserved[8];
};
static_assert(sizeof(MenuScene04Object) == 100);
static_assert(offsetof(MenuScene04Object, online) == 84 && offsetof(MenuScene04Object, mode) == 88);

struct MenuScene04 {
    KEL_SCENE_CLASS_MEMBERS(100);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled);
    static uint32_t OnFrame(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnSelectionChanged(Guest& g, uint32_t object, uint32_t source, uint32_t record,
                                       uint32_t handled);
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static void ApplySideChoice(Guest& g, uint32_t object, uint32_t exchange);
    static void StoreOption1Code(Guest& g, uint32_t object, int32_t index);
};

// Shared by the scene's handlers.
namespace match_options {
// The child handle of the scene object.
uint32_t Child(GuestPtr<MenuScene04Object> scene, MatchOptionsChild child);
// Serialises a kind-1 entry into `block` (9 bytes) and queues it for the peer.
void SendOptionEntry(Guest& g, uint32_t block, int32_t sub_kind, uint8_t value);
// The online manager's current session, 0 when there is none.
uint32_t CurrentSessionOf(Guest& g);
}  // namespace match_options

}  // namespace title
