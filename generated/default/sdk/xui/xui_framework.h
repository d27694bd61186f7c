#pragma once
// The console UI framework the front end runs on, as far as the title uses
// it: classes (built-in ones and the title's own), an element tree built from
// scene files, messages, per-user focus, keystroke routing, navigation between
// the scenes of a layer, timelines, string tables and drawing.
//
// Handles carry a generation: a handle of a destroyed element never names a
// newer one. A null or stale handle, or a bad user index, gives
// kUiInvalidArgument and runs nothing. Everything title code receives lies in
// guest memory (wide texts are big-endian UTF-16) and every title callback
// (class procedures, create, destroy, property setters, the texture hook) is
// called through the indirect-call path without any framework lock held.
// Callers serialise through the front end's own lock.
//
// Built-in base classes, by name: Scene, Layer, Text, Image, Button, List,
// ListRow, GridItem, TabStrip, RangeControl, Visual, Element.

#include <cstdint>

#include "generated/default/sdk/xui/xui_types.h"

namespace tern::ui {
class Presenter;
}

namespace title::xui {

// Start and end.
uint32_t UiFrameworkInit(Guest& g, uint32_t params);  // params: {12, 0, 0}
uint32_t UiSetLocale(uint32_t name, uint32_t reserved);
// The first word is the texture hook: (context, locator, description, out texture) -> status.
uint32_t UiRenderInit(uint32_t device, uint32_t texture_hook, uint32_t word1);
uint32_t UiCreateDrawContext(uint32_t out_context);
uint32_t UiCreateObject(Guest& g, uint32_t class_name, uint32_t out_handle);
uint32_t UiDestroyObject(Guest& g, uint32_t handle);
uint32_t UiDestroyDrawContext(uint32_t context);
uint32_t UiRenderShutdown();
// Destroys every element still alive and forgets classes, tables and skins.
uint32_t UiFrameworkShutdown(Guest& g);

// Classes.
uint32_t UiRegisterClass(uint32_t record, uint32_t out_class);
uint32_t UiUnregisterClass(uint32_t class_name);

// Resources. Paths are guest paths (base + file) read through the C run time.
uint32_t UiCreateSceneFromFile(Guest& g, uint32_t base_path, uint32_t file, uint32_t init,
                               uint32_t out_handle);
uint32_t UiLoadVisuals(Guest& g, uint32_t locator, uint32_t prefix);
uint32_t UiRegisterTypeface(uint32_t descriptor, uint32_t make_default);
uint32_t UiLoadStringTable(Guest& g, uint32_t name, uint32_t out_table);
uint32_t UiReleaseStringTable(uint32_t table);
// The text of a key (guest wide text), or 0.
uint32_t UiFindString(uint32_t table, uint32_t key);

// Scenes.
uint32_t UiNavigateFirst(Guest& g, uint32_t parent, uint32_t scene, uint32_t user);
uint32_t UiNavigateForward(Guest& g, uint32_t from, uint32_t stay_visible, uint32_t to, uint32_t user);
uint32_t UiNavigateToScene(Guest& g, uint32_t from, uint32_t to, uint32_t user);
uint32_t UiAttachScene(Guest& g, uint32_t scene, uint32_t user, uint32_t flag);

// Messages.
uint32_t UiSendMessage(Guest& g, uint32_t element, uint32_t message);
uint32_t UiDispatchMessage(Guest& g, uint32_t element, uint32_t message);
void UiInitValueMessage(uint32_t message, uint32_t block, uint32_t value);
void UiInitMessage2007(uint32_t message, uint32_t block);
void UiInitMessage2009(uint32_t message, uint32_t block);
void UiInitMessage2014(uint32_t message, uint32_t block);
void UiInitMessage2016(uint32_t message, uint32_t block);
void UiInitMessage2018(uint32_t message, uint32_t block);

// Elements.
uint32_t UiLookupObject(uint32_t element, uint32_t out_object);
uint32_t UiLookupHandle(uint32_t element);
uint32_t UiSetText(uint32_t element, uint32_t text);
uint32_t UiSetControlText(uint32_t element, uint32_t text);
uint32_t UiGetElementId(uint32_t element, uint32_t out_text);
uint32_t UiSetElementFlag(uint32_t element, uint32_t value);
uint32_t UiElementHasFocus(uint32_t element);
uint32_t UiIsItemVisible(uint32_t list, int32_t index);
uint32_t UiGetFirstChild(uint32_t element, uint32_t out_handle);
uint32_t UiGetNextSibling(uint32_t element, uint32_t out_handle);
uint32_t UiGetFirstSceneChild(uint32_t element, uint32_t out_handle);
uint32_t UiPrepareElement(uint32_t element);
uint32_t UiDestroySceneChild(Guest& g, uint32_t element);
uint32_t UiSendShowMessage(Guest& g, uint32_t element, uint32_t show);
uint32_t UiSetElementValue(uint32_t element, int32_t value);
uint32_t UiGetElementValue(uint32_t element, uint32_t out_value);
// The current selection of a list or tab strip; -1 for any other element.
int32_t UiGetCurrentSelection(uint32_t element, uint32_t out_second);
uint32_t UiGetPropertyId(uint32_t element, uint32_t name, uint32_t out_id);
uint32_t UiSetProperty(Guest& g, uint32_t element, uint32_t id, uint32_t index, uint32_t value);

// Focus. Users 0 to 3; 0xFF all users, 0xFE and 0xFD the users whose focus
// lies in the element's scene (all users when none does).
uint32_t UiSetFocus(Guest& g, uint32_t element, uint32_t user);
uint32_t UiSetInitialFocus(Guest& g, uint32_t element, uint32_t user, uint32_t flag);
// Asks the element (message 11) whether it takes focus: 1 or 0.
uint32_t UiCanTakeFocus(Guest& g, uint32_t element);
uint32_t UiContainsFocus(uint32_t element);
// Whether user 0 to 3 has its focus on the element or one of its descendants.
uint32_t UiContainsUserFocus(uint32_t element, uint32_t user);
uint32_t UiHasFocus(uint32_t element);
// The first user whose focus is on the element, or 0xFF.
uint32_t UiGetFocusUser(uint32_t element);

// Timelines, input, drawing.
uint32_t UiGetTimelineFrames(uint32_t element, uint32_t out_table);
uint32_t UiFindNamedFrame(uint32_t table, uint32_t name);
uint32_t UiPlayTimeline(uint32_t element, int32_t start, int32_t initial, int32_t stop, uint32_t loop,
                        uint32_t recurse);
uint32_t UiProcessKeystroke(Guest& g, uint32_t keystroke);
uint32_t UiRunTimers(Guest& g, float seconds);
uint32_t UiRenderBegin(uint32_t context, uint32_t background_argb);
uint32_t UiGetViewTransform(uint32_t context, uint32_t out_matrix);
uint32_t UiSetViewTransform(uint32_t context, uint32_t matrix);
uint32_t UiRenderEnd(uint32_t context);
uint32_t UiRenderPresent(uint32_t context, uint32_t reserved1, uint32_t reserved2, uint32_t reserved3);

// Where presented lists go: the window's presenter, which shows them with the
// next frame the title presents; or none.
void SetUiPresenter(tern::ui::Presenter* presenter);

}  // namespace title::xui
