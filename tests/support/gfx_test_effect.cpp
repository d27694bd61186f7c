/*
 * Builds an effect object in guest memory whose virtual calls land in host functions.
 * MakeGfxTestEffect writes the guest addresses of three host functions into a table and points the
 * effect at it. Callers going through that table read or change the effect's own fields, so a test
 * steers the answers by storing into them.
 */
#include "tests/support/gfx_test_effect.h"

#include "generated/default/title_function.h"

namespace test {
namespace {

uint32_t GfxTestEffectInterleavedSource(Guest&, GuestPtr<GfxTestEffect> effect) {
    return effect->interleavedSource;
}
TITLE_FUNCTION_SYNTHETIC(GfxTestEffectInterleavedSource);

uint32_t GfxTestEffectStreamSource(Guest&, GuestPtr<GfxTestEffect> effect) { return effect->streamSource; }
TITLE_FUNCTION_SYNTHETIC(GfxTestEffectStreamSource);

void GfxTestEffectApply(Guest&, GuestPtr<GfxTestEffect> effect) {
    effect->applies = uint32_t(effect->applies) + 1;
}
TITLE_FUNCTION_SYNTHETIC(GfxTestEffectApply);

}  // namespace

void MakeGfxTestEffect(GuestPtr<GfxTestEffect> effect, uint32_t table) {
    // Slot 0 stays null, so the table answers calls through slots 1 to 3 alone.
    Store32(table, 0);
    Store32(table + 4, title::GuestAddressOf<&GfxTestEffectInterleavedSource>());
    Store32(table + 8, title::GuestAddressOf<&GfxTestEffectStreamSource>());
    Store32(table + 12, title::GuestAddressOf<&GfxTestEffectApply>());
    effect->vtable = table;
    effect->lastBoundFrame = 0u;
    effect->applies = 0u;
    effect->interleavedSource = 0u;
    effect->streamSource = 0u;
}

}  // namespace test
