#pragma once
// The scene graph's text serializer, as the core's back links reach it: the
// places of its operations in its class table. Each takes the serializer first.

#include <cstdint>

namespace title {

enum TextSerializerSlot : uint32_t {
    kSerializerReadObject = 1,       // () -> object
    kSerializerWriteObjectRef = 2,   // (fixed text, object)
    kSerializerBeginString = 3,      // (GameString*)
    kSerializerEndString = 4,        // (GameString*)
    kSerializerWriteStringPair = 5,  // (GameString*, GameString*)
    kSerializerReadString = 6,       // (GameString*): fills it
};

}  // namespace title
