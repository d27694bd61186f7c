/*
 * Registers two empty functions, so callers of either entry return with no state changed.
 */
#include "generated/default/app/presentation_clip_table_standin.h"

namespace title {

void LoadPresentationClipTable(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(LoadPresentationClipTable);

void FreePresentationClipTable(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(FreePresentationClipTable);

}  // namespace title
