/*
 * Brings up the front end and ties its render object and controller together in a PresentationPair
 * built in the caller's storage. StartFrontEnd makes the render object, starts the UI system,
 * registers scene classes and fonts, loads the skin, opens and shows the loading and base scenes,
 * and creates the controller last. Failures are logged and the sequence carries on, so later steps
 * may work with zero handles. The pair's vtable leads to DeletePresentationPair, which undoes the
 * pair.
 */
#include "generated/default/scenes/front_end_start.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/region_language.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/scenes/scene_class_registry.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

// The front end shares the UI hook render class's name with its controller.
constexpr uint32_t kFrontEndPresentationName = objects_data::kClassNames[4];

// A status counts as failed when its top bit is set, which makes it negative as a signed value:
// 0x80000001 is logged, 0 and 1 are not.
void LogFailure(const char* step, uint32_t status) {
    if (int32_t(status) < 0)
        TERN_LOG_WARN("scenes", "Front-end start-up: {} failed: status 0x{:08X}", step, status);
}

void SetResourceAccessMarker(Guest& g) {
    // A zero marker address means there is no byte to set, and the store is skipped.
    if (const uint32_t marker = FrameworkLoadMarkerByte(g)) Store8(marker, 1);
}

// Opens a scene into a slot of the UI manager; a missing file leaves the slot 0.
uint32_t OpenScene(Guest& g, SceneText file, uint32_t slot_word, const char* what) {
    // Cleared before the open, so a failed open cannot leave an earlier handle to be taken for the
    // new scene.
    if (slot_word) Store32(slot_word, 0);
    const uint32_t status = CallGuest<uint32_t>(g, GuestAddressOf<&BuildResourcePathAndOpen>(),
                                                SceneTextAddress(file), slot_word, uint32_t(0));
    LogFailure(what, status);
    // The handle comes back through the slot word, so with no slot the result is 0 even if the
    // open succeeded.
    return slot_word ? Load32(slot_word) : 0;
}

}  // namespace

uint32_t StartFrontEnd(Guest& g, uint32_t object) {
    GuestPtr<PresentationPair> pair(object);
    // Both members are nulled before any other call, so the pair never holds leftover storage
    // contents as pointers.
    pair->render_object = 0;
    pair->controller = 0;
    pair->vtable = scenes_data::kPresentationPairVtable;

    const uint32_t manager = CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>());
    // The render object and the controller further down are created from the same name constant,
    // so changing it affects both lookups.
    const uint32_t render_object = CallGuest<uint32_t>(g, GuestAddressOf<&CreateRenderObjectByName>(),
                                                       manager, kFrontEndPresentationName);
    pair->render_object = render_object;
    if (!render_object) TERN_LOG_WARN("scenes", "Front-end start-up: no front-end render object");
    CallGuest(g, GuestAddressOf<&AttachToLayer>(), manager, render_object, kFrontEndRenderLayer);

    LogFailure("UI system start", CallGuest<uint32_t>(g, GuestAddressOf<&InitUiSystem>()));
    // Scene classes are registered ahead of the scene files opened below.
    CallGuest<uint32_t>(g, GuestAddressOf<&RegisterAllSceneClasses>());

    SetResourceAccessMarker(g);
    const uint32_t language = CallGuest<uint32_t>(g, GuestAddressOf<&GetTitleLanguage>());
    // For this one language both typefaces are registered with the same font file; otherwise each
    // has its own default file.
    const bool one_font = language == kTypefaceLanguage;
    CallGuest(g, GuestAddressOf<&RegisterUiTypeface>(), SceneTextAddress(SceneText::kFirstTypeface),
              SceneTextAddress(one_font ? SceneText::kLanguage1FontFile : SceneText::kFirstDefaultFontFile));
    CallGuest(g, GuestAddressOf<&RegisterUiTypeface>(), SceneTextAddress(SceneText::kSecondTypeface),
              SceneTextAddress(one_font ? SceneText::kLanguage1FontFile : SceneText::kSecondDefaultFontFile));
    SetResourceAccessMarker(g);
    LogFailure("front-end resource load",
               CallGuest<uint32_t>(g, GuestAddressOf<&LoadUiSkin>(),
                                   SceneTextAddress(SceneText::kFrontEndResource)));

    const uint32_t ui = CallGuest<uint32_t>(g, GuestAddressOf<&GetUiManager>());
    // Gives the address of word i of the manager's scene handles, so slot 2 lies 8 bytes past the
    // first. Without a manager it gives 0, which OpenScene and the reload below both check for.
    const auto slot = [ui](uint32_t i) { return ui ? ui + offsetof(UiManager, scene_handles) + 4 * i : 0; };
    const uint32_t loading =
        OpenScene(g, SceneText::kLoadingSceneFile, slot(kLoadingSceneSlot), "loading scene open");
    // The loading scene is shown before the base scene is opened.
    LogFailure("loading scene show", CallGuest<uint32_t>(g, GuestAddressOf<&ShowSceneInLayer>(), loading,
                                                         kLoadingSceneLayer, kAnyUser));
    OpenScene(g, SceneText::kBaseSceneFile, slot(kBaseSceneSlot), "base scene open");
    CallGuest(g, GuestAddressOf<&ResetUiLayer>(), kFrontEndFontSlot);
    // Read again: the font step may have reopened what the slot names.
    const uint32_t base = slot(kBaseSceneSlot) ? Load32(slot(kBaseSceneSlot)) : 0;
    LogFailure("base scene show",
               CallGuest<uint32_t>(g, GuestAddressOf<&ShowSceneInLayer>(), base, kBaseSceneLayer, kAnyUser));

    // The controller is handed the pair's address, so the pair must already have its vtable and
    // render object by now.
    const uint32_t controller = CallGuest<uint32_t>(g, GuestAddressOf<&CreatePresentationControllerByName>(),
                                                    kFrontEndPresentationName, object);
    pair->controller = controller;
    // The controller takes over the render object's slot so that both refer to the same one. This
    // needs both objects; a missing render object was already logged above.
    if (controller && render_object)
        PresentationControllerPtr(controller)->slot = uint32_t(RenderObjectPtr(render_object)->slot);
    else if (!controller)
        TERN_LOG_WARN("scenes", "Front-end start-up: no front-end presentation controller");
    return object;
}
TITLE_FUNCTION(0x820cb528, StartFrontEnd);

// Destroys what the pair holds and frees its memory only when bit 0 of flags is set: 1 and 3 free
// it, 0 and 2 leave the storage to its owner. The address is returned either way, but after a free
// it must not be dereferenced.
uint32_t DeletePresentationPair(Guest& g, uint32_t object, uint32_t flags) {
    DestructPairedObject(g, PresentationObjectPtr(object));
    if (flags & 1) CallGuest(g, GuestAddressOf<&FreeTracked>(), object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeletePresentationPair);

namespace {
// Fills the vtable word that StartFrontEnd stores in each pair, so a delete made through the
// pair's vtable arrives at DeletePresentationPair.
const TitleDatum kPresentationTables[] = {
    DatumU32("scenes: presentation pair vtable: delete", scenes_data::kPresentationPairVtable,
             GuestAddressOf<&DeletePresentationPair>(), data_origin::C),
};
TITLE_DATA_TABLE(kPresentationTables);
}  // namespace

}  // namespace title
