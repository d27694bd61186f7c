#pragma once
// The head every title scene object shares, and the create, destroy and
// dispatch steps every scene class runs the same way.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct SceneObject {
    be<uint32_t> vtable;   // operation 0 is the class's message map (object, UiMessage) -> status
    be<uint32_t> element;  // the framework element it serves; 0 until CreateInstance stores it
};
static_assert(sizeof(SceneObject) == 8);

constexpr uint32_t kSceneOutOfMemory = 0x8007000E;

// Clears *out, allocates `size` bytes and runs `constructor` (a guest entry
// taking the object and returning it) on them; 0x8007000E when there is no
// object, else stores the element into word 1 and the object into *out.
uint32_t CreateSceneInstance(Guest& g, uint32_t element, uint32_t out, uint32_t size, uint32_t constructor);
// For a non-null object: `destructor` (a guest entry taking the object), then
// FreeTracked. Always 0.
uint32_t DestroySceneInstance(Guest& g, uint32_t object, uint32_t destructor);

// The object procedure of every title class: operation 0 of the object's own
// table with (object, message). The element handle plays no part.
uint32_t DispatchToSceneObject(Guest& g, uint32_t element, uint32_t message, uint32_t object);

}  // namespace title

// The members every scene class has; a class adds its handlers after them.
#define KEL_SCENE_CLASS_MEMBERS(Size)                                            \
    static constexpr uint32_t kSize = Size;                                      \
    static uint32_t ProcessMessage(Guest& g, uint32_t object, uint32_t message); \
    static uint32_t Construct(Guest& g, uint32_t object);                        \
    static void Destruct(Guest& g, uint32_t object);                             \
    static uint32_t CreateInstance(Guest& g, uint32_t element, uint32_t out);    \
    static uint32_t DestroyInstance(Guest& g, uint32_t object)

// Everything of a scene class but its message map: the constructor (head set,
// the rest zero until message 19 fills it), the destructor (table word back,
// nothing freed), create, destroy and the table whose operation 0 is the map.
#define KEL_SCENE_CLASS_BODY(Class, vtable_address)                                                       \
    uint32_t Class::Construct(Guest&, uint32_t object) {                                                  \
        std::memset(GuestToHost(object), 0, kSize);                                                       \
        Store32(object, vtable_address);                                                                  \
        return object;                                                                                    \
    }                                                                                                     \
    TITLE_FUNCTION_SYNTHETIC(Class::Construct);                                                           \
    void Class::Destruct(Guest&, uint32_t object) { Store32(object, vtable_address); }                    \
    TITLE_FUNCTION_SYNTHETIC(Class::Destruct);                                                            \
    uint32_t Class::CreateInstance(Guest& g, uint32_t element, uint32_t out) {                            \
        return CreateSceneInstance(g, element, out, kSize, ::title::GuestAddressOf<&Class::Construct>()); \
    }                                                                                                     \
    TITLE_FUNCTION_SYNTHETIC(Class::CreateInstance);                                                      \
    uint32_t Class::DestroyInstance(Guest& g, uint32_t object) {                                          \
        return DestroySceneInstance(g, object, ::title::GuestAddressOf<&Class::Destruct>());              \
    }                                                                                                     \
    TITLE_FUNCTION_SYNTHETIC(Class::DestroyInstance);                                                     \
    namespace {                                                                                           \
    const ::title::TitleDatum k##Class##TableData[] = {                                                   \
        ::title::DatumU32(#Class " vtable: message map", (vtable_address),                                \
                          ::title::GuestAddressOf<&Class::ProcessMessage>(), ::title::data_origin::C),    \
    };                                                                                                    \
    TITLE_DATA_TABLE(k##Class##TableData);                                                                \
    }
