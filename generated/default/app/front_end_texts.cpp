/*
 * Turns numbers into wide texts in guest memory, and a wide name back into its number, by way of
 * the address tables in front_end_data.h.
 */
#include "generated/default/app/front_end_texts.h"

#include "generated/default/app/front_end_data.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

using namespace front_end_data;

void FormatStatusText(Guest& g, uint32_t kind, uint32_t buffer, uint32_t length) {
    uint32_t key = kStatusFallbackKey;
    if (kind < 10) {
        key = kStatusKeys[kind % 5];
    } else {
        AssertMsgValue(g, 0, kStatusKindMessage);
    }
    if (length == 0) return;
    const uint32_t text = LookupLocalizedString(g, GetUiManager(g), key);
    // A localized text is no format: its characters go in as they stand.
    uint32_t n = 0;
    // One place stays reserved for the terminator: with a length of 4, at most three characters
    // are copied and the null goes to index 3. A null text address gives an empty text.
    for (; text != 0 && n + 1 < length; ++n) {
        const uint16_t c = Load16(text + 2 * n);
        if (c == 0) break;
        Store16(buffer + 2 * n, c);
    }
    Store16(buffer + 2 * n, 0);
}
TITLE_FUNCTION_SYNTHETIC(FormatStatusText);

void FormatCountText(Guest& g, uint32_t value, uint32_t buffer) {
    // The value is unsigned, so a negative number passed in arrives as a huge one and takes the
    // default.
    const uint32_t format = value < 32 ? kCountFormats[value] : kCountDefaultFormat;
    FormatText(g, buffer, int32_t(kCountTextLength), format);
}
TITLE_FUNCTION_SYNTHETIC(FormatCountText);

int32_t LookupNameId(Guest&, uint32_t name) {
    for (int32_t id = 0; id < 32; ++id)
        if (crt::Wcscmp(name, kNameIdTexts[id]) == 0) return id;
    return -1;
}
TITLE_FUNCTION_SYNTHETIC(LookupNameId);

}  // namespace title
