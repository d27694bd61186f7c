/*
 * Lets guest callers take the request flag once, read the last message kind and set the hold flag.
 */
#include "generated/default/menus/front_end_flags.h"

namespace title {

uint32_t TestAndClearFrontEndFlag(Guest&) {
    if (FrontEndRequestFlag() == 0) return 0;
    SetFrontEndRequestFlag(0);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(TestAndClearFrontEndFlag);

uint32_t GetFrontEndGlobalWord(Guest&) { return MessageSceneKind(); }
TITLE_FUNCTION_SYNTHETIC(GetFrontEndGlobalWord);

// A value of 0x100 stores 0 and so lowers the flag.
void SetTitleSceneByte(Guest&, uint32_t value) { Store8(scenes_data::kFrontEndHoldFlag, uint8_t(value)); }
TITLE_FUNCTION_SYNTHETIC(SetTitleSceneByte);

}  // namespace title
