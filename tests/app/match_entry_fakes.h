#pragma once
// Recorders in place of every neighbour the application's match entry and
// return call: each notes its call in app_test::CallLog(); the constructors
// build stand-in elements that their release frees again.

#include <cstdint>

#include "tests/app/app_entry_fakes.h"

namespace app_test {

// The options text the front end writes, and the quiet-lookup byte and text
// the match options saw.
struct MatchEntryScript {
    int32_t load_result = 1;       // of the options file of a direct match
    uint32_t options_size = 5;     // bytes of the file
    uint8_t quiet_at_options = 0;  // the calling thread's quiet-lookup byte then
    int32_t options_length = -1;   // the text's length seen by the match options
};
MatchEntryScript& EntryScript();

void InstallMatchEntryFakes(EntryFakes& fakes);

}  // namespace app_test
