#pragma once
// Least forms of the presentation elements and operations that the
// application core's match entry and return call, until their own bodies land:
// each element is an empty record whose table holds only a deleting destructor,
// and each operation does nothing. They are reached through their entries, so
// the real bodies replace them in place.

#include <cstdint>

#include "generated/default/presentation/named_presentation_objects.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kPresentationElementStandinVtable = 0x840DBF00;
inline constexpr uint32_t kClipFigureElementSize = 16;

// Slot 0 of the stand-in table: frees the block when bit 0 of flags is set.
uint32_t DeletePresentationElementStandin(Guest& g, uint32_t element, uint32_t flags);

// The application's own presentation object, made once at start-up.
uint32_t ConstructAppPresentationObject(Guest& g, uint32_t block);

NamedPresentationObjectPtr CreateNamedPresentationObject1(Guest& g, NamedPresentationObjectPtr block);
// (code, value, two placements of two floats each); the layer follows the code.
NamedPresentationObjectPtr CreateNamedPresentationObject3(Guest& g, NamedPresentationObjectPtr block,
                                                          int32_t code, int32_t value, float a0, float a1,
                                                          float b0, float b1);
NamedPresentationObjectPtr CreateNamedPresentationObject4(Guest& g, NamedPresentationObjectPtr block);
NamedPresentationObjectPtr CreateNamedPresentationObject5(Guest& g, NamedPresentationObjectPtr block,
                                                          int32_t variant);
NamedPresentationObjectPtr CreateNamedPresentationObject6(Guest& g, NamedPresentationObjectPtr block);
NamedPresentationObjectPtr CreateNamedPresentationObject7(Guest& g, NamedPresentationObjectPtr block);
// (side, selection value, 1 when the other side has the same selection).
NamedPresentationObjectPtr CreateNamedPresentationObject8(Guest& g, NamedPresentationObjectPtr block,
                                                          int32_t side, int32_t selection, uint32_t same);
// A 16-byte block.
uint32_t CreateNamedPresentationObject9(Guest& g, uint32_t block);

// The presentation's part of a match restart.
void RestartMatchPresentation(Guest& g);
// Unlinks the followed effect, clears the overlay slots and the state record.
void ReleasePresentationOverlays(Guest& g);

}  // namespace title
