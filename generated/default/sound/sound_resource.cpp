#include "generated/default/sound/sound_resource.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

uint32_t ConstructSoundResource(Guest&, uint32_t object) {
    GuestPtr<ResourceObject> base(object);
    base->vtable = kSoundResourceVtable;
    base->word4 = 0u;
    base->word8 = 0u;
    base->name[0] = 0;
    base->flags = 0u;
    // The sound's own words after the base.
    std::memset(GuestToHost(object + sizeof(ResourceObject)), 0, 284 - sizeof(ResourceObject));
    return object;
}
TITLE_FUNCTION(0x8216f4f0, ConstructSoundResource);

uint32_t DeleteSoundResource(Guest& g, uint32_t object, uint32_t flags) {
    Store32(object, kResourceObjectVtable);
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteSoundResource);

uint32_t LoadSoundResource(Guest&, uint32_t, GuestPtr<char>, uint32_t, uint32_t, uint32_t) { return 1; }
TITLE_FUNCTION_SYNTHETIC(LoadSoundResource);

namespace {
const TitleDatum kSoundResourceClass[] = {
    DatumU32("SoundResource vtable: slot 0", kSoundResourceVtable, 0, DataOrigin::Chosen),
    DatumU32("SoundResource vtable: delete", kSoundResourceVtable + 4, GuestAddressOf<&DeleteSoundResource>(),
             DataOrigin::Chosen),
    DatumU32("SoundResource vtable: load", kSoundResourceVtable + 8, GuestAddressOf<&LoadSoundResource>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kSoundResourceClass);
}  // namespace

}  // namespace title
