#pragma once
// The signed-in users of the four controller slots. One record per slot keeps
// what the platform reports about the profile there; its state word is 0 (no
// profile), 1 (signed in) or 3 (signed in online). The records are refreshed
// when the platform reports a sign-in change or the system UI closes, and the
// registered user-state handlers hear of every state word that changed.
//
// The manager is a singleton held in two guest words: the one the creator
// stores and the one its base part stores (every accessor reads the latter).

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

struct UserProfileInfo {
    be<uint64_t> online_id;  // written only while signed in online
    be<uint64_t> user_id;
    be<uint32_t> signin_state;  // the platform's: 0 none, 1 local, 2 online
    be<uint32_t> sponsor;
    be<uint32_t> reserved;
    char name[28];
};
static_assert(sizeof(UserProfileInfo) == 56);
static_assert(offsetof(UserProfileInfo, signin_state) == 16);
static_assert(offsetof(UserProfileInfo, name) == 28);

struct UserRecord {
    be<uint32_t> vtable;
    GuestPtr<UserProfileInfo> profile;
    be<uint32_t> controller;  // user index 0 to 3
    be<uint32_t> state;       // bit 0 signed in, bit 1 online
    uint8_t privilege;
    uint8_t unused[3];
};
static_assert(sizeof(UserRecord) == 20);
static_assert(offsetof(UserRecord, state) == 12);
static_assert(offsetof(UserRecord, privilege) == 16);

inline constexpr int32_t kUserSlotCount = 4;

struct UserManager {
    be<uint32_t> vtable;
    GuestPtr<UserRecord> records[kUserSlotCount];
    EventHandlerList handlers;
    uint8_t signin_ui_active;
    uint8_t unused[3];
};
static_assert(sizeof(UserManager) == 36);
static_assert(offsetof(UserManager, handlers) == 20);
static_assert(offsetof(UserManager, signin_ui_active) == 32);

namespace user_manager_data {
inline constexpr uint32_t kCreatedManager = 0x822c7000;
inline constexpr uint32_t kCurrentManager = 0x822c7004;

inline constexpr uint32_t kUserManagerVtable = 0x82013fa8;
inline constexpr uint32_t kUserRecordVtable = 0x82013fb0;
inline constexpr uint32_t kUserRecordBaseVtable = 0x820140dc;
inline constexpr uint32_t kUserManagerBaseVtable = 0x820140e0;

inline constexpr uint32_t kNoManagerToDestroyMessage = 0x82013f08;
inline constexpr uint32_t kSigninUIFailedFormat = 0x82013f20;
inline constexpr uint32_t kSigninUIOpenedFormat = 0x82013f84;
inline constexpr uint32_t kStateChangedFormat = 0x82013fb8;
inline constexpr uint32_t kBadSigninStateMessage = 0x82013ffc;
inline constexpr uint32_t kPrivilegeFailedMessage = 0x82014014;
inline constexpr uint32_t kSigninInfoFailedMessage = 0x82014038;
inline constexpr uint32_t kOnlineIdFailedMessage = 0x8201405c;
inline constexpr uint32_t kManagerExistsMessage = 0x8201407c;
inline constexpr uint32_t kBadUserIndexMessage = 0x820140a4;
inline constexpr uint32_t kSigninUIActiveFormat = 0x820140b8;

// The platform's sign-in states, answers and the privilege the refresh asks for.
inline constexpr uint32_t kPlatformSignedInOnline = 2;
inline constexpr uint32_t kNoProfileCode = 1317;
inline constexpr uint32_t kNotLoggedOnCode = 1245;
inline constexpr uint32_t kCheckedPrivilege = 254;
}  // namespace user_manager_data

void CreateUserManager(Guest& g);
void DestroyUserManager(Guest& g);
void ConstructUserManager(Guest& g, GuestPtr<UserManager> manager);
void ConstructUserRecordBase(Guest& g, GuestPtr<UserRecord> record, int32_t index);
void ClearUserProfileInfo(Guest& g, GuestPtr<UserProfileInfo> profile);

// Null (and reported for an index outside 0 to 3) when there is none.
GuestPtr<UserRecord> GetUserRecord(Guest& g, int32_t user);
// The state word; 0 without a manager or record (an index outside 0 to 3 is reported).
uint32_t GetUserState(Guest& g, int32_t user);
uint8_t IsSigninUIActive(Guest& g);
void SetSigninUIActive(Guest& g, GuestPtr<UserManager> manager, uint8_t value);
// flags bit 1 asks the platform for its online sign-in; panes: how many players may sign in.
void ShowSigninUI(Guest& g, uint32_t flags, uint32_t panes);
void RefreshUserRecord(Guest& g, GuestPtr<UserManager> manager, int32_t user);
// Handlers are called as handler(UserRecord, context).
void AddUserStateHandler(Guest& g, uint32_t remove, uint32_t handler, uint32_t context);
void NotifyUserStateChanged(Guest& g, GuestPtr<UserManager> manager, GuestPtr<UserRecord> record);

// Notification 9 (system UI shown or hidden; refreshes when hidden) and 10 (sign-in changed).
void HandleUserSigninNotification(Guest& g, GuestPtr<be<uint32_t>> id, GuestPtr<be<uint32_t>> parameter);
void UserServicesEventHandler(Guest& g, uint8_t shown, uint32_t context);
void OnSystemUiEvent(Guest& g, GuestPtr<UserManager> manager, uint8_t shown);

}  // namespace title
