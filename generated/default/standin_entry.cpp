#include "generated/default/standin_entry.h"

#include "generated/default/title_function.h"
#include "runtime/kernel/xobject.h"

namespace title {

namespace {

uint32_t StandInEntryReturn(Guest&) { return 0; }

uint32_t StandInEntryIdle(Guest&) {
    // A kernel delay is where a terminating title's thread ends.
    const int64_t kStep = -100 * 10000;  // 100 ms, relative
    for (;;) tern::system::XObject::Delay(&kStep);
}

}  // namespace

TITLE_FUNCTION(kStandInEntryReturn, StandInEntryReturn);
TITLE_FUNCTION(kStandInEntryIdle, StandInEntryIdle);

}  // namespace title
