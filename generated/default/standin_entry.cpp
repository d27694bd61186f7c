#include "generated/default/standin_entry.h"

#include "generated/default/effects/effects_data.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/title_function.h"
#include "runtime/kernel/xobject.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

uint32_t StandInEntryReadTitleData(Guest&) {
    constexpr size_t kMaxText = 256;
    std::string text = tern::memory::ReadGuestString(gfx_data::kTextureCreateFailedMessage, kMaxText);
    float factor = LoadF32(effects_data::kSineFactor);
    uint32_t slot = Load32(kStreamedSoundVtable);
    TERN_LOG_INFO("core", "Stand-in title read \"{}\", {}, {:08X}", text, factor, slot);
    return 0;
}

uint32_t StandInEntryReturn(Guest&) { return 0; }

uint32_t StandInEntryIdle(Guest&) {
    // A kernel delay is where a terminating title's thread ends.
    const int64_t kStep = -100 * 10000;  // 100 ms, relative
    for (;;) tern::system::XObject::Delay(&kStep);
}

}  // namespace

TITLE_FUNCTION(kStandInEntryReadTitleData, StandInEntryReadTitleData);
TITLE_FUNCTION(kStandInEntryReturn, StandInEntryReturn);
TITLE_FUNCTION(kStandInEntryIdle, StandInEntryIdle);

}  // namespace title
