#include "generated/default/ui/ui_packages.h"

namespace title {

// What a front-end package is, where it comes from and what loading one
// changes is not known beyond the index; the call has no result and the frame
// hook reads nothing that it could change. So it loads nothing, and the frame
// goes on as it would after a load that found nothing to do.
void LoadUiPackage(Guest&, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(LoadUiPackage);

}  // namespace title
