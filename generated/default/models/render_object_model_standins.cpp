// The least the render objects need of drawing model instances until the
// drawing code lands: drawing and light uploads do nothing yet.

#include "generated/default/models/model_instance.h"

namespace title {

void DrawModelInstance(Guest&, ModelInstancePtr) {}
TITLE_FUNCTION(0x821220d0, DrawModelInstance);

uint32_t UploadModelShaderConstants(Guest&, uint32_t, uint32_t slot, uint8_t, uint8_t) { return slot + 5; }
TITLE_FUNCTION(0x821231c0, UploadModelShaderConstants);

}  // namespace title
