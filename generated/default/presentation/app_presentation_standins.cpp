#include "generated/default/presentation/app_presentation_standins.h"

#include "generated/default/core/alloc.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using data_origin::C;

NamedPresentationObjectPtr MarkElement(NamedPresentationObjectPtr block) {
    if (block) Store32(block.address(), kPresentationElementStandinVtable);
    return block;
}

}  // namespace

uint32_t DeletePresentationElementStandin(Guest& g, uint32_t element, uint32_t flags) {
    if (flags & 1) FreeTracked(g, element);
    return element;
}
TITLE_FUNCTION_SYNTHETIC(DeletePresentationElementStandin);

namespace {
const TitleDatum kStandinTable[] = {
    DatumU32("presentation: stand-in element table: delete", kPresentationElementStandinVtable,
             GuestAddressOf<&DeletePresentationElementStandin>(), C),
};
}  // namespace
TITLE_DATA_TABLE(kStandinTable);

uint32_t ConstructAppPresentationObject(Guest&, uint32_t block) {
    return MarkElement(NamedPresentationObjectPtr(block)).address();
}
TITLE_FUNCTION(0x820c80f8, ConstructAppPresentationObject);

NamedPresentationObjectPtr CreateNamedPresentationObject1(Guest&, NamedPresentationObjectPtr block) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject1);

NamedPresentationObjectPtr CreateNamedPresentationObject3(Guest&, NamedPresentationObjectPtr block, int32_t,
                                                          int32_t, float, float, float, float) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject3);

NamedPresentationObjectPtr CreateNamedPresentationObject4(Guest&, NamedPresentationObjectPtr block) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject4);

NamedPresentationObjectPtr CreateNamedPresentationObject5(Guest&, NamedPresentationObjectPtr block, int32_t) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject5);

NamedPresentationObjectPtr CreateNamedPresentationObject6(Guest&, NamedPresentationObjectPtr block) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject6);

NamedPresentationObjectPtr CreateNamedPresentationObject7(Guest&, NamedPresentationObjectPtr block) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject7);

NamedPresentationObjectPtr CreateNamedPresentationObject8(Guest&, NamedPresentationObjectPtr block, int32_t,
                                                          int32_t, uint32_t) {
    return MarkElement(block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject8);

uint32_t CreateNamedPresentationObject9(Guest&, uint32_t block) {
    return MarkElement(NamedPresentationObjectPtr(block)).address();
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject9);

void RestartMatchPresentation(Guest&) {}
TITLE_FUNCTION(0x820d6f40, RestartMatchPresentation);

void ReleasePresentationOverlays(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(ReleasePresentationOverlays);

}  // namespace title
