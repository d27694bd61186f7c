#include "generated/default/online/save_games.h"

#include "generated/default/users/name_slot_table.h"

namespace title {

namespace {
constexpr uint32_t kSaveGameUserCount = 4;
}  // namespace

uint32_t SaveGameCheck(Guest&, uint32_t store, uint32_t user, uint32_t) {
    return store == 0 || user >= kSaveGameUserCount ? 1u : 0u;
}
TITLE_FUNCTION_SYNTHETIC(SaveGameCheck);

uint32_t SaveGameReadNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name,
                           GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                           GuestPtr<be<uint32_t>> out_word) {
    if (out_word) *out_word = 0;
    if (store == 0) return kSaveGameNothingToRead;
    uint32_t result = LoadNamedFile(g, GuestPtr<NameSlotTable>(store), user, name, out_size, out_data);
    return result == kNameSlotOk ? kSaveGameOk : kSaveGameNothingToRead;
}
TITLE_FUNCTION_SYNTHETIC(SaveGameReadNamed);

uint32_t SaveGameWriteNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name, uint32_t data,
                            uint32_t byte_count, GuestPtr<char>, GuestPtr<char>, GuestPtr<char>) {
    if (store == 0) return kSaveGameWriteFailed;
    uint32_t result = SaveNamedFile(g, GuestPtr<NameSlotTable>(store), user, name, data, byte_count);
    return result == kNameSlotOk ? kSaveGameOk : kSaveGameWriteFailed;
}
TITLE_FUNCTION_SYNTHETIC(SaveGameWriteNamed);

}  // namespace title
