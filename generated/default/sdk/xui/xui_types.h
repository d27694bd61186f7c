#pragma once
// The UI framework's records as they lie in guest memory, its statuses and
// the message ids it sends or answers itself.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::xui {

struct UiMessage {
    be<uint32_t> size;  // 20
    be<uint32_t> id;
    be<uint32_t> handled;
    be<uint32_t> data_size;
    be<uint32_t> data;
};
static_assert(sizeof(UiMessage) == 20);

constexpr uint32_t kPropertyString = 5;
struct UiPropertyValue {
    be<uint32_t> type;
    be<uint32_t> string;  // UTF-16 text
};
static_assert(sizeof(UiPropertyValue) == 8);

// A class registration: the framework reads words 1, 2 and 4 to 8.
struct UiClassRecord {
    be<uint32_t> reserved0;
    be<uint32_t> class_name;  // wide text
    be<uint32_t> base_name;   // wide text
    be<uint32_t> reserved3;
    be<uint32_t> procedure;   // (element, message, object) -> status
    be<uint32_t> create;      // (element, out object) -> status
    be<uint32_t> destroy;     // (object) -> status
    be<uint32_t> properties;  // UiPropertyDef[count]
    be<uint32_t> property_count;
};
static_assert(sizeof(UiClassRecord) == 36);

struct UiPropertyDef {
    be<uint32_t> flags;
    be<uint32_t> id;
    be<uint32_t> offset;
    be<uint32_t> extra;
    be<uint32_t> name;  // wide text
    be<uint32_t> type;
    be<uint32_t> default_value;
    be<uint32_t> reserved7;
    be<uint32_t> reserved8;
    be<uint32_t> set_handler;  // (object, element, value) -> status
    be<uint32_t> reserved10;
    be<uint32_t> reserved11;
};
static_assert(sizeof(UiPropertyDef) == 48);

// The platform's keystroke record.
struct UiKeystroke {
    be<uint16_t> virtual_key;
    be<uint16_t> character;
    be<uint16_t> flags;  // 1 down, 2 up, 4 repeat
    uint8_t user;
    uint8_t hardware;
};
static_assert(sizeof(UiKeystroke) == 8);

// A named frame of an element's timeline, as UiFindNamedFrame hands it out.
struct UiNamedFrame {
    be<uint32_t> name;  // wide text
    be<uint32_t> frame;
};
static_assert(sizeof(UiNamedFrame) == 8);

// Statuses.
constexpr uint32_t kUiOk = 0;
constexpr uint32_t kUiInvalidArgument = 0x80070057;
constexpr uint32_t kUiFail = 0x80004005;
constexpr uint32_t kUiOutOfMemory = 0x8007000E;
constexpr uint32_t kUiFileNotFound = 0x80070002;
constexpr uint32_t kUiBadFile = 0x8007000D;
constexpr uint32_t kUiAlreadyExists = 0x800700B7;
constexpr uint32_t kUiNotControl = 0x80300016;

// Message ids.
constexpr uint32_t kMsgRender = 0;
constexpr uint32_t kMsgDestroy = 10;
constexpr uint32_t kMsgCanTakeFocus = 11;
constexpr uint32_t kMsgFocusReturned = 12;
constexpr uint32_t kMsgNotify = 14;
constexpr uint32_t kMsgTimelineEnd = 15;
constexpr uint32_t kMsgListQuery17 = 17;
constexpr uint32_t kMsgShow = 18;
constexpr uint32_t kMsgInit = 19;
constexpr uint32_t kMsgBackTarget = 27;
constexpr uint32_t kMsgTransitionStart = 29;
constexpr uint32_t kMsgTransitionEnd = 30;
constexpr uint32_t kMsgKeyDown = 36;
constexpr uint32_t kMsgLayerValue = 40;
constexpr uint32_t kMsgEnable = 2003;
constexpr uint32_t kMsgSelectedItem = 2007;
constexpr uint32_t kMsgSelectRow = 2008;
constexpr uint32_t kMsgRowElement = 2009;
constexpr uint32_t kMsgFirstVisible = 2010;
constexpr uint32_t kMsgScrollTo = 2011;
constexpr uint32_t kMsgItemCount = 2012;
constexpr uint32_t kMsgInsertItems = 2013;
constexpr uint32_t kMsgRemoveItems = 2014;
constexpr uint32_t kMsgItemText = 2015;
constexpr uint32_t kMsgSetText = 2016;
constexpr uint32_t kMsgItemText2 = 2017;
constexpr uint32_t kMsgSetText2018 = 2018;
constexpr uint32_t kMsgNeighbour = 2022;
constexpr uint32_t kMsgDisable = 2055;

// Notification codes of message 14 and transition codes of 29 and 30.
constexpr uint32_t kNotifyPress = 1;
constexpr uint32_t kNotifyFocusMoved = 2;
constexpr uint32_t kNotifySelectionChanged = 4;
constexpr uint32_t kNotifyValueChanged = 11;
constexpr uint32_t kTransitionEnter = 1;
constexpr uint32_t kTransitionLeave = 2;
constexpr uint32_t kTransitionBack = 3;
constexpr uint32_t kTransitionBackOut = 4;  // the scene is left by going back: it closes at the end

// Users: 0 to 3, and three stand-ins.
constexpr uint32_t kUserFocusHolderAlt = 0xFD;
constexpr uint32_t kUserFocusHolder = 0xFE;
constexpr uint32_t kUserAny = 0xFF;

// Key codes the framework acts on itself.
constexpr uint16_t kKeyA = 0x5800;
constexpr uint16_t kKeyB = 0x5801;
constexpr uint16_t kKeyBack = 0x5815;

// Direction of a pad or left-stick key: 0 up, 1 down, 2 left, 3 right; -1 for
// any other key.
constexpr int32_t KeyDirection(uint32_t key) {
    switch (key) {
        case 0x5810:  // pad up
        case 0x5820:  // stick up
            return 0;
        case 0x5811:
        case 0x5821:
            return 1;
        case 0x5812:
        case 0x5823:
            return 2;
        case 0x5813:
        case 0x5822:
            return 3;
        default:
            return -1;
    }
}

}  // namespace title::xui
