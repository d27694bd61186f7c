// The image values of the users subsystem's constants and globals.

#include "generated/default/users/users_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace users_data;
using data_origin::C;
using data_origin::G;

// Each row ties a label to an address from users_data.h, a value and a C or G mark. A longer text
// must still fit, with its terminator, before the next address: ".xmesh" takes 7 bytes from
// 0x8201499c, and the search text begins 8 bytes on, at 0x820149a4. The slot rows step by 4
// because a slot is one 32-bit word, so slot 2 lies at 0x8201498c. Keep the %s or %d of a message
// when rewording it, since it marks where the argument goes. A doubled backslash here is a single
// one in the text.
constexpr TitleDatum kUsersData[] = {
    DatumU32("users: registry used count", kRegistryUsedCount, 0, G),
    DatumU32("users: registry lock", kRegistryLock, 0, G),
    DatumText("users: model path search text", kKind7SearchText, ".x", C),
    DatumText("users: model path replacement", kKind7Replacement, ".xmesh", C),
    DatumText("users: registry full message", kRegistryFullMessage, "ResourceRegistry: no free entry", C),
    DatumText("users: resource missing message", kResourceMissingMessage, "Resource not found: %s", C),
    DatumText("users: archive registered twice message", kArchiveTwiceMessage, "Archive already added: %s",
              C),
    DatumText("users: resource registered twice message", kResourceTwiceMessage, "Resource already added: %s",
              C),
    DatumText("users: text batch companion format", kCompanionFormat, ".dds", C),
    // The resource object base table: slot 1 its deleting destructor.
    DatumU32("users: resource object vtable slot 0", kResourceObjectVtableAddress, 0, C),
    DatumU32("users: resource object vtable slot 1", kResourceObjectVtableAddress + 4, 0x8210db98, G),
    DatumU32("users: resource object vtable slot 2", kResourceObjectVtableAddress + 8, 0, C),

    DatumU32("users: name slot instance", kNameSlotInstance, 0, G),
    DatumText("users: no name slot table message", kNoNameSlotTableMessage, "No name slot table", C),
    DatumText("users: name slot search pattern", kNameSlotPattern, "save:\\*.sav", C),
    DatumText("users: name too long message", kNameTooLongMessage, "Name longer than 63 characters", C),
    DatumText("users: slot out of range message", kSlotOutOfRangeMessage, "Bad slot %d", C),
    DatumText("users: slot file not opened message", kSlotNotOpenedMessage, "Cannot open %s", C),
    DatumText("users: name slot read mode", kNameSlotReadMode, "rb", C),
    DatumText("users: name slot path format", kNameSlotPathFormat, "save:\\%s.sav", C),
    DatumText("users: save file not opened message", kSaveNotOpenedMessage, "Cannot write %s", C),
    DatumText("users: name slot write mode", kNameSlotWriteMode, "wb", C),
    DatumText("users: name slot folder", kNameSlotFolder, "save:\\", C),

};
// The table sits in an unnamed namespace, so it has to be handed over in this same file; new rows
// above need no change here.
TITLE_DATA_TABLE(kUsersData);

}  // namespace
}  // namespace title
