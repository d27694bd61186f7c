/*
 * Guards the manager's virtual slots: a zero store is answered here with a nonzero code, and
 * otherwise the call goes on to the manager. SaveGameCheck folds its outcome to 0 or 1, while the
 * read and the write return the manager's code unchanged.
 */
#include "generated/default/online/save_games.h"

#include "generated/default/online/save_game_manager.h"
#include "generated/default/sdk/xapi/xapi_users.h"

namespace title {

uint32_t SaveGameCheck(Guest& g, uint32_t store, uint32_t user, uint32_t byte_count) {
    if (store == 0 || user >= kSaveUsers) return 1;
    // The manager refuses such a player's load and write later; the check
    // says so first, so that nothing starts (and no saving marker shows).
    if (xapi::UserGetSigninState(g, user) == 0) return 1;
    // Asked before the select slot, since selecting may open the selector and a player who still
    // has one open must not be sent there again.
    if (CallVirtual<uint32_t>(g, store, kSaveMethodSelectorPending, int32_t(user), uint32_t(0)) != 0)
        return 1;
    return CallVirtual<uint32_t>(g, store, kSaveMethodSelect, int32_t(user), byte_count) != 0 ? 1u : 0u;
}
TITLE_FUNCTION_SYNTHETIC(SaveGameCheck);

uint32_t SaveGameReadNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name,
                           GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                           GuestPtr<be<uint32_t>> out_word) {
    // Cleared even without a manager; on that path out_size and out_data stay untouched, so the
    // caller cannot rely on them.
    if (out_word) *out_word = 0;
    if (store == 0) return kSaveGameNothingToRead;
    return CallVirtual<uint32_t>(g, store, kSaveMethodLoadNamed, int32_t(user), name, out_size, out_data);
}
TITLE_FUNCTION_SYNTHETIC(SaveGameReadNamed);

uint32_t SaveGameWriteNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name, uint32_t data,
                            uint32_t byte_count, GuestPtr<char>, GuestPtr<char>, GuestPtr<char>) {
    if (store == 0) return kSaveGameWriteFailed;
    return CallVirtual<uint32_t>(g, store, kSaveMethodReplace, int32_t(user), name, data, byte_count);
}
TITLE_FUNCTION_SYNTHETIC(SaveGameWriteNamed);

}  // namespace title
