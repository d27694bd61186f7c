#include "generated/default/ui/wide_text.h"

#include "generated/default/app/request_list.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

using namespace ui_data;

void InitTextRecord(Guest& g, GuestPtr<WideTextRecord> record) {
    const uint32_t empty = Load32(kEmptyWideTextPointer);
    AssertMsg(g, Load16(empty) == 0, kEmptyWideTextMessage);
    record->chars = empty;
    record->length = 0;
    record->capacity = 0;
}
TITLE_FUNCTION_SYNTHETIC(InitTextRecord);

void FreeTextRecord(Guest& g, GuestPtr<WideTextRecord> record) {
    if (record->chars != Load32(kEmptyWideTextPointer)) FreeTracked(g, record->chars);
}
TITLE_FUNCTION_SYNTHETIC(FreeTextRecord);

void ReleaseAppCallbacks(Guest& g, uint32_t list) {
    GuestPtr<RequestList> requests(list);
    while (requests->head != 0u) FreeTracked(g, ListPopFront(g, requests));
    ClearRequestList(g, requests);
    ListFreeNodes(g, requests);
}
TITLE_FUNCTION_SYNTHETIC(ReleaseAppCallbacks);

namespace {
using data_origin::C;
constexpr TitleDatum kUiData[] = {
    DatumU32("ui: shared empty wide text pointer", kEmptyWideTextPointer, kEmptyWideText, C),
    DatumU32("ui: shared empty wide text", kEmptyWideText, 0, C),
    DatumU32("ui: app request list head", kAppRequestList, 0, C),
    DatumU32("ui: app request list tail", kAppRequestList + 4, 0, C),
    DatumText("ui: shared empty wide text message", kEmptyWideTextMessage,
              "Shared empty wide text is not empty", C),
};
TITLE_DATA_TABLE(kUiData);
}  // namespace

}  // namespace title
