#pragma once
// UI messages: the record's two initialisers, one builder per message id the
// front end sends, and the senders that build a message on the stack, deliver
// it to an element and read the answer from its data block.
//
// Statuses are the framework's HRESULT-style results (negative = failure),
// passed back unchanged.

#include <cstdint>

#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_function.h"

namespace title {

using UiMessage = xui::UiMessage;

// Zeroes the five fields, then size = 20 and id = id.
void UiMessageInit(Guest& g, uint32_t message, uint32_t id);
// Points the message at `block`, zero-fills `size` bytes of it and sets the data size.
void UiMessageInitWithData(Guest& g, uint32_t message, uint32_t block, uint32_t size);

// Builders: init with the id, attach the zero-filled block, store the words.
void InitMessage27(Guest& g, uint32_t message, uint32_t block);                            // 4 bytes
void InitMessage2008(Guest& g, uint32_t message, uint32_t block, uint32_t value);          // 4 bytes
void InitMessage2010(Guest& g, uint32_t message, uint32_t block);                          // 4 bytes
void InitMessage2011(Guest& g, uint32_t message, uint32_t block, uint32_t value);          // 4 bytes
void InitMessage2012(Guest& g, uint32_t message, uint32_t block, uint32_t value);          // 8 bytes
void InitMessage2013(Guest& g, uint32_t message, uint32_t block, uint32_t a, uint32_t b);  // 8 bytes
void InitMessage2055(Guest& g, uint32_t message, uint32_t block, uint32_t value);          // 4 bytes

// Senders. Those that return a block word return what the receiver left there
// (0 when nobody wrote it), whatever the status, unless noted.
uint32_t UiSendQuery27(Guest& g, uint32_t element);
// Word 0 of message 2007; word 1 goes through `out_second` when it is not null.
uint32_t UiSendQueryValue(Guest& g, uint32_t element, uint32_t out_second);
// Word 0 of message 2010, or -1 when the send failed.
int32_t UiSendQuery2010(Guest& g, uint32_t element);
uint32_t UiSendQuery2003(Guest& g, uint32_t element, uint32_t value);        // status
uint32_t UiSendQuery2008(Guest& g, uint32_t element, uint32_t value);        // status
uint32_t UiSendQuery2011(Guest& g, uint32_t element, uint32_t value);        // status
uint32_t UiGetChildMessage2055(Guest& g, uint32_t element, uint32_t value);  // status
// Word 1 of message 2009 {value, 0}.
uint32_t UiSendQueryObject(Guest& g, uint32_t element, uint32_t value);
// Word 1 of message 2012 {0, 0} ({3, 0}) when the send succeeded and the word
// is not negative, else 0.
int32_t UiSendQuery2012(Guest& g, uint32_t element);
int32_t UiSendQuery2012NonNegative(Guest& g, uint32_t element);
uint32_t UiSendQueryList(Guest& g, uint32_t element, uint32_t a, uint32_t b);    // 2013, status
uint32_t UiSendMessage2014(Guest& g, uint32_t element, uint32_t a, uint32_t b);  // status
// 2016 {a, 0, 1, b, 0...} and 2018 {a, 0, 1, 0, b, 0, 0}, delivered to the
// element UiLookupHandle gives for `handle`; the status.
uint32_t UiSendToResolvedElement(Guest& g, uint32_t handle, uint32_t a, uint32_t b);
uint32_t UiSendToResolvedElementText(Guest& g, uint32_t handle, uint32_t a, uint32_t b);
// 2008 {value}; when that succeeded and the item is not visible yet, 2011
// {value}. The status of the last message sent.
uint32_t UiQuery2008Then2011(Guest& g, uint32_t element, uint32_t value);

}  // namespace title
