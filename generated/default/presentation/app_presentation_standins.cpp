/*
 * Binds an empty body to the restart entry's fixed title address.
 */
#include "generated/default/presentation/app_presentation_standins.h"

namespace title {

void RestartMatchPresentation(Guest&) {}
TITLE_FUNCTION(0x820d6f40, RestartMatchPresentation);

}  // namespace title
