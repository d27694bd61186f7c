#pragma once
// Scenes find their elements by the identifiers the scene file gives them and
// play their animations by frame name. Neither operation takes the front-end
// lock; both run on the main thread.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// One row of a caller's binding table.
struct NamedElementEntry {
    be<uint32_t> target;      // the caller's element-handle word
    be<uint32_t> identifier;  // wide text
};
static_assert(sizeof(NamedElementEntry) == 8);

// Clears every target, then binds them in one walk under `parent` (only its
// direct children unless `recurse`). An identifier that occurs twice ends with
// the element visited last. With `report`, each target left 0 is reported
// with its identifier.
void BindNamedElements(Guest& g, uint32_t parent, GuestPtr<NamedElementEntry> table, int32_t count,
                       uint8_t report, uint8_t recurse);
// The walk alone: depth first in the framework's child order, every matching
// entry written when its element is met.
void FindNamedChildren(Guest& g, uint32_t parent, GuestPtr<NamedElementEntry> table, int32_t count,
                       uint8_t recurse);
// Plays the element's timeline from the named frame to its end frame (the
// name in the title's end-frame format), or shows the named frame alone when
// the end frame is missing. Nothing happens for element 0, an element without
// named frames or a name it lacks.
void PlayNamedAnimation(Guest& g, uint32_t element, uint32_t name, uint8_t recurse);

}  // namespace title
