/*
 * Tracks the sign-in state of each user slot and tells registered handlers when it changes. The
 * manager owns one record per slot, and each record owns a profile block. Platform notifications
 * arrive through two callbacks: one re-reads the users, the other follows the system UI.
 * RefreshUserRecord does the central work, querying the platform, updating the record and
 * notifying on a change. Construction must publish the current manager before the first refresh,
 * because records are looked up through it.
 */
#include "generated/default/users/user_manager.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/title_data.h"

namespace title {

using namespace user_manager_data;

namespace {

// Guest addresses of the two callbacks registered below; they must match the addresses given to
// TITLE_FUNCTION for HandleUserSigninNotification and UserServicesEventHandler.
constexpr uint32_t kHandleUserSigninNotificationEntry = 0x821089c0;
constexpr uint32_t kUserServicesEventHandlerEntry = 0x82108d30;

// Set inside the constructor and cleared in the base destructor, so it is already valid while the
// records are being built.
GuestPtr<UserManager> CurrentManager() { return GuestPtr<UserManager>(Load32(kCurrentManager)); }
// Set only after the constructor has returned and cleared after the delete call, so it is still
// zero during construction.
GuestPtr<UserManager> CreatedManager() { return GuestPtr<UserManager>(Load32(kCreatedManager)); }

bool CheckUserIndex(Guest& g, int32_t user) {
    bool valid = user >= 0 && user < kUserSlotCount;
    AssertMsg(g, valid, kBadUserIndexMessage, user);
    return valid;
}

// Gives 0, 1 or 3, never 2. An unknown platform value is reported and then treated as signed out.
uint32_t StateFromSignin(Guest& g, uint32_t signin_state) {
    switch (signin_state) {
        case 0:
            return 0;
        case 1:
            return 1;
        case kPlatformSignedInOnline:
            return 3;
        default:
            AssertMsgValue(g, 0, kBadSigninStateMessage);
            return 0;
    }
}

// Bit 2 wins over bit 1: flags 3 give 1 without asking the platform, flags 0 give 0, and flags 1
// leave the answer to the privilege check. A failed check counts as no privilege, and the
// not-logged-on code is not reported since it is an expected answer.
uint8_t PrivilegeFromFlags(Guest& g, GuestPtr<UserRecord> record, uint32_t info_flags) {
    if (info_flags & 2) return 1;
    if (!(info_flags & 1)) return 0;
    StackBuffer result(g, 4);
    uint32_t code = xapi::UserCheckPrivilege(record->controller, kCheckedPrivilege, result.address());
    if (code != 0) {
        if (code != kNotLoggedOnCode) AssertMsgValue(g, 0, kPrivilegeFailedMessage, code);
        return 0;
    }
    return Load32(result.address()) != 0 ? 1 : 0;
}

void RefreshAllUsers(Guest& g) {
    for (int32_t i = 0; i < kUserSlotCount; ++i) RefreshUserRecord(g, CreatedManager(), i);
}

void DestructUserRecordBase(Guest& g, GuestPtr<UserRecord> record) {
    record->vtable = kUserRecordBaseVtable;
    FreeTracked(g, record->profile.address());
    record->profile = 0u;
}

void DestructUserManagerBase(Guest& g, GuestPtr<UserManager> manager) {
    manager->vtable = kUserManagerBaseVtable;
    // The 1 asks for removal, where the constructor passes 0 to add. Both callbacks are taken out
    // before the records go, so that neither is left registered for a manager that is being torn
    // down.
    AddServicesEventHandler(g, 1, kUserServicesEventHandlerEntry, 0);
    AddSystemEventHandler(g, 1, kHandleUserSigninNotificationEntry, 0);
    for (auto& record : manager->records) {
        // A slot is null when its record could not be allocated.
        if (!record) continue;
        // Virtual entry 0 with flag 1 destroys the record and frees its memory.
        CallVirtual(g, record.address(), 0, 1u);
        record = 0u;
    }
    Store32(kCurrentManager, 0);
    DestroyOwnedList(g, manager.At(&UserManager::handlers).address());
}

}  // namespace

void CreateUserManager(Guest& g) {
    if (Load32(kCreatedManager) != 0) {
        AssertMsgValue(g, 0, kManagerExistsMessage);
        return;
    }
    GuestPtr<UserManager> manager(AllocTracked(g, sizeof(UserManager)));
    if (manager) ConstructUserManager(g, manager);
    // A failed allocation stores 0, so a later call may try again.
    Store32(kCreatedManager, manager.address());
}

void ConstructUserManager(Guest& g, GuestPtr<UserManager> manager) {
    manager->vtable = kUserManagerBaseVtable;
    manager->handlers = {};
    // Needed before the record loop: RefreshUserRecord finds its record through GetUserRecord,
    // which reads this pointer and would return null without it.
    Store32(kCurrentManager, manager.address());
    manager->signin_ui_active = 0;
    AddSystemEventHandler(g, 0, kHandleUserSigninNotificationEntry, 0);
    AddServicesEventHandler(g, 0, kUserServicesEventHandlerEntry, 0);

    // From here system UI events reach OnSystemUiEvent; under the base table they reach a routine
    // that does nothing.
    manager->vtable = kUserManagerVtable;
    for (int32_t i = 0; i < kUserSlotCount; ++i) {
        GuestPtr<UserRecord> record(AllocTracked(g, sizeof(UserRecord)));
        if (record) {
            ConstructUserRecordBase(g, record, i);
            record->vtable = kUserRecordVtable;
            record->privilege = 0;
        }
        // The slot is filled before the refresh because the refresh looks the record up by index.
        // With a null record the refresh returns at once.
        manager->records[i] = record.address();
        RefreshUserRecord(g, manager, i);
    }
}

// The record starts in state 0, so a user who is already signed in shows up as a change, such as 0
// to 1, on the first refresh. If the profile allocation fails, the record stays usable with a null
// profile.
void ConstructUserRecordBase(Guest& g, GuestPtr<UserRecord> record, int32_t index) {
    record->controller = uint32_t(index);
    record->vtable = kUserRecordBaseVtable;
    GuestPtr<UserProfileInfo> profile(AllocTracked(g, sizeof(UserProfileInfo)));
    if (profile) ClearUserProfileInfo(g, profile);
    record->profile = profile.address();
    record->privilege = 1;
    record->state = 0u;
}

void ClearUserProfileInfo(Guest&, GuestPtr<UserProfileInfo> profile) {
    profile->user_id = 0u;
    profile->online_id = 0u;
    profile->signin_state = 0u;
    profile->reserved = 0u;
    profile->sponsor = 0u;
    // Ending the name at its first byte is enough to make it empty; the remaining bytes keep their
    // old content.
    profile->name[0] = 0;
}

void DestroyUserManager(Guest& g) {
    uint32_t manager = Load32(kCreatedManager);
    if (manager == 0) {
        AssertMsgValue(g, 0, kNoManagerToDestroyMessage);
        return;
    }
    // Entry 0 with flag 1 runs the destructor and frees the manager, so the stored pointer is
    // cleared right after.
    CallVirtual(g, manager, 0, 1u);
    Store32(kCreatedManager, 0);
}

// Null has three causes: no current manager, an index out of range, or a slot whose record was not
// allocated. Only the bad index is reported.
GuestPtr<UserRecord> GetUserRecord(Guest& g, int32_t user) {
    GuestPtr<UserManager> manager = CurrentManager();
    if (!manager) return nullptr;
    if (!CheckUserIndex(g, user)) return nullptr;
    return manager->records[user];
}

// Returns 0 both for a signed-out user and when there is no record to ask, so callers can't tell
// the two apart.
uint32_t GetUserState(Guest& g, int32_t user) {
    if (!CurrentManager()) return 0;
    if (!CheckUserIndex(g, user)) return 0;
    GuestPtr<UserRecord> record = GetUserRecord(g, user);
    return record ? uint32_t(record->state) : 0;
}

uint8_t IsSigninUIActive(Guest&) {
    GuestPtr<UserManager> manager = CurrentManager();
    return manager ? manager->signin_ui_active : 0;
}

void SetSigninUIActive(Guest& g, GuestPtr<UserManager> manager, uint8_t value) {
    manager->signin_ui_active = value;
    DebugPrintf(g, kSigninUIActiveFormat, uint32_t(value));
}

// Does nothing while a sign-in screen opened here is still marked active. Flags 2 and 3 both
// become platform flag 2, and flags without that bit become 1. The active mark is set only when
// the platform reports success; OnSystemUiEvent takes it back when the UI is hidden.
void ShowSigninUI(Guest& g, uint32_t flags, uint32_t panes) {
    if (!CreatedManager() || IsSigninUIActive(g)) return;
    uint32_t platform_flags = (flags & 2) ? 2 : 1;
    uint32_t result = xapi::ShowSigninUI(panes, platform_flags);
    if (result == 0) {
        DebugPrintf(g, kSigninUIOpenedFormat);
        SetSigninUIActive(g, CreatedManager(), 1);
    } else {
        DebugPrintf(g, kSigninUIFailedFormat, result);
    }
}

// Runs in three steps: query the platform into a stack buffer, copy the result to the profile,
// then derive privilege and state from it. Handlers are called only if the state differs from the
// stored one.
void RefreshUserRecord(Guest& g, GuestPtr<UserManager> manager, int32_t user) {
    GuestPtr<UserRecord> record = GetUserRecord(g, user);
    if (!record) return;
    GuestPtr<UserProfileInfo> profile = record->profile;

    StackBuffer info(g, xapi::kSigninInfoSize);
    uint32_t code = xapi::UserGetSigninInfo(uint32_t(user), 2, info.address());
    if (code != 0) {
        // The no-profile code is the normal answer for an empty slot and isn't reported; the
        // profile is cleared for either kind of failure.
        if (code != kNoProfileCode) AssertMsgValue(g, 0, kSigninInfoFailedMessage, code);
        if (profile) ClearUserProfileInfo(g, profile);
    } else if (profile) {
        profile->user_id = Load64(info.address());
        profile->signin_state = Load32(info.address() + 12);
        profile->sponsor = Load32(info.address() + 20);
        // The platform terminates the name within its 16 bytes; the copy stops there regardless.
        for (uint32_t i = 0; i < xapi::kSigninNameBytes; ++i) {
            char c = i + 1 < xapi::kSigninNameBytes ? char(Load8(info.address() + 24 + i)) : '\0';
            profile->name[i] = c;
            if (c == '\0') break;
        }
        if (profile->signin_state == kPlatformSignedInOnline) {
            uint32_t id_code =
                xapi::UserGetXuid(uint32_t(user), profile.At(&UserProfileInfo::online_id).address());
            if (id_code != 0) AssertMsgValue(g, 0, kOnlineIdFailedMessage, id_code);
        }
    }

    record->privilege = PrivilegeFromFlags(g, record, Load32(info.address() + 8));

    // A record without a profile block has no information: it reads as signed out.
    uint32_t new_state = profile ? StateFromSignin(g, profile->signin_state) : 0;
    uint32_t old_state = record->state;
    // Stored before the handlers run, so a handler that calls GetUserState sees the new value. A
    // move from 1 to 3 notifies once; a refresh that finds 3 again notifies nobody.
    record->state = new_state;
    if (old_state != new_state) {
        DebugPrintf(g, kStateChangedFormat, user, old_state, new_state,
                    profile ? profile.At(&UserProfileInfo::name).address() : 0u);
        NotifyUserStateChanged(g, manager, record);
    }
}

void AddUserStateHandler(Guest& g, uint32_t remove, uint32_t handler, uint32_t context) {
    GuestPtr<UserManager> manager = CurrentManager();
    if (manager) {
        // A nonzero remove argument takes the handler out, zero adds it. Without a manager,
        // removal passes silently because there is no list to take it from, while adding is
        // reported.
        UpdateEventHandlerList(g, manager.At(&UserManager::handlers), remove, handler, context);
    } else if (remove == 0) {
        AssertMsgValue(g, 0, system_services_data::kNoHandlerOwnerMessage);
    }
}

void NotifyUserStateChanged(Guest& g, GuestPtr<UserManager> manager, GuestPtr<UserRecord> record) {
    for (uint32_t node = manager->handlers.handlers.head; node != 0;) {
        GuestPtr<RequestListNode> current(node);
        // The next node is read before the callback runs and the current one is not touched
        // afterwards, so a handler may remove its own registration during the walk.
        node = current->next;
        GuestPtr<EventHandlerRecord> registration(current->value);
        CallGuest(g, registration->callback, record, uint32_t(registration->context));
    }
}

void HandleUserSigninNotification(Guest& g, GuestPtr<be<uint32_t>> id, GuestPtr<be<uint32_t>> parameter) {
    // Notifications that arrive before construction has finished are ignored; the constructor
    // refreshes each slot itself.
    if (!CreatedManager()) return;
    switch (uint32_t(*id)) {
        case 9:  // the system UI was shown (1) or hidden (0)
            // Only hiding the UI triggers a refresh, since users may have signed in or out while
            // it was open.
            if (*parameter == 0u) RefreshAllUsers(g);
            break;
        case 10:  // sign-in changed
            RefreshAllUsers(g);
            break;
        default:
            break;
    }
}
TITLE_FUNCTION(0x821089c0, HandleUserSigninNotification);

void UserServicesEventHandler(Guest& g, uint8_t shown, uint32_t /*context*/) {
    uint32_t manager = Load32(kCurrentManager);
    // Goes through virtual entry 1, so the manager's present vtable decides between
    // OnSystemUiEvent and the empty base routine.
    if (manager != 0) CallVirtual(g, manager, 1, shown);
}
TITLE_FUNCTION(0x82108d30, UserServicesEventHandler);

void OnSystemUiEvent(Guest& g, GuestPtr<UserManager> manager, uint8_t shown) {
    // Acts only if the mark is set, so hiding some other system screen prints no debug line.
    if (shown == 0 && IsSigninUIActive(g)) SetSigninUIActive(g, manager, 0);
}
TITLE_FUNCTION(0x82108778, OnSystemUiEvent);

namespace {

void UserManagerBaseOnSystemUiEvent(Guest&, GuestPtr<UserManager>, uint8_t) {}
TITLE_FUNCTION(0x821091b8, UserManagerBaseOnSystemUiEvent);

void UserManagerBaseDelete(Guest& g, GuestPtr<UserManager> manager, uint32_t flags) {
    DestructUserManagerBase(g, manager);
    // Bit 1 decides who owns the memory: set, it is freed here; clear, the caller keeps it.
    if (flags & 1) FreeTracked(g, manager.address());
}
TITLE_FUNCTION(0x821091c0, UserManagerBaseDelete);

void UserManagerDelete(Guest& g, GuestPtr<UserManager> manager, uint32_t flags) {
    manager->vtable = kUserManagerVtable;
    UserManagerBaseDelete(g, manager, flags);
}
TITLE_FUNCTION(0x82108af8, UserManagerDelete);

// The record classes' deleting destructors run the same steps.
void UserRecordDelete(Guest& g, GuestPtr<UserRecord> record, uint32_t flags) {
    DestructUserRecordBase(g, record);
    // The profile block has been released above, while the record that holds its pointer was still
    // valid.
    if (flags & 1) FreeTracked(g, record.address());
}
TITLE_FUNCTION(0x82108b58, UserRecordDelete);

void UserRecordBaseDelete(Guest& g, GuestPtr<UserRecord> record, uint32_t flags) {
    UserRecordDelete(g, record, flags);
}
TITLE_FUNCTION(0x82108e50, UserRecordBaseDelete);

using data_origin::G;
using data_origin::C;

// Guest memory contents for the vtables and message texts. Each vtable's first word answers
// CallVirtual index 0 and the word at +4 index 1. The function addresses must equal those in the
// TITLE_FUNCTION lines above, or virtual calls land elsewhere.
constexpr TitleDatum kUserManagerData[] = {
    DatumU32("UserManager vtable: delete", kUserManagerVtable, 0x82108af8, G),
    DatumU32("UserManager vtable: system UI event", kUserManagerVtable + 4, 0x82108778, G),
    DatumU32("UserRecord vtable: delete", kUserRecordVtable, 0x82108b58, G),
    DatumU32("UserRecordBase vtable: delete", kUserRecordBaseVtable, 0x82108e50, G),
    DatumU32("UserManagerBase vtable: delete", kUserManagerBaseVtable, 0x821091c0, G),
    DatumU32("UserManagerBase vtable: system UI event", kUserManagerBaseVtable + 4, 0x821091b8, G),
    DatumText("users: no manager to destroy message", kNoManagerToDestroyMessage, "No user manager", C),
    DatumText("users: sign-in screen failed format", kSigninUIFailedFormat, "Sign-in screen failed: %08x", C),
    DatumText("users: sign-in screen opened format", kSigninUIOpenedFormat, "Sign-in screen opened", C),
    DatumText("users: state changed format", kStateChangedFormat, "User %d state %u -> %u (%s)", C),
    DatumText("users: bad sign-in state message", kBadSigninStateMessage, "Bad sign-in state", C),
    DatumText("users: privilege check failed message", kPrivilegeFailedMessage,
              "Privilege check failed: %08x", C),
    DatumText("users: sign-in query failed message", kSigninInfoFailedMessage, "Sign-in query failed: %08x",
              C),
    DatumText("users: online id query failed message", kOnlineIdFailedMessage, "User id query failed: %08x",
              C),
    DatumText("users: manager exists message", kManagerExistsMessage, "User manager already exists", C),
    DatumText("users: bad user index message", kBadUserIndexMessage, "Bad user index %d", C),
    DatumText("users: sign-in screen active format", kSigninUIActiveFormat, "Sign-in screen active: %u", C),
};
TITLE_DATA_TABLE(kUserManagerData);

}  // namespace

}  // namespace title
