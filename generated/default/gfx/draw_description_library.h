#pragma once
// The library of draw descriptions read from the definition file at start-up,
// and the cache that loads each shader file once and shares it, counted,
// between the descriptions that name it.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/shader_record.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kDrawDescriptionCapacity = 64;
inline constexpr uint32_t kPendingNameBuffer = 64;   // bytes, terminator included
inline constexpr uint32_t kPendingFileBuffer = 128;  // bytes, terminator included
inline constexpr uint32_t kShaderFileCacheSize = 64;
inline constexpr uint32_t kShaderFileNameSize = 256;  // bytes, terminator included
inline constexpr uint32_t kShaderKindVertex = 1;
inline constexpr uint32_t kShaderKindPixel = 0;

struct DrawDescriptionLibrary {
    GuestPtr<char> pendingName;
    GuestPtr<char> pendingVertexFile;
    GuestPtr<char> pendingPixelFile;
    be<uint32_t> pendingFormat;
    uint8_t pendingOptionA;
    uint8_t pendingOptionB;
    uint8_t pad18[2];
    be<int32_t> count;
    be<uint32_t> names[kDrawDescriptionCapacity];         // owned copies
    be<uint32_t> descriptions[kDrawDescriptionCapacity];  // owned DrawDescriptions
};
static_assert(offsetof(DrawDescriptionLibrary, pendingFormat) == 12);
static_assert(offsetof(DrawDescriptionLibrary, count) == 20);
static_assert(sizeof(DrawDescriptionLibrary) == 536);

struct ShaderFileEntry {
    char name[kShaderFileNameSize];
    GuestPtr<ShaderRecord> shader;  // null: the entry is free
    be<int32_t> count;
    be<int32_t> kind;  // 1 vertex shader, 0 pixel shader
};
static_assert(sizeof(ShaderFileEntry) == 268);

using DrawDescriptionLibraryPtr = GuestPtr<DrawDescriptionLibrary>;

// The published library, or null outside construction and shutdown.
DrawDescriptionLibraryPtr TheDrawDescriptionLibrary();
GuestPtr<ShaderFileEntry> ShaderFileCacheEntry(uint32_t index);

DrawDescriptionLibraryPtr ConstructDrawDescriptionLibrary(Guest& g, DrawDescriptionLibraryPtr library);
// Reads the definition file; every element is one definition.
void LoadDrawDescriptionLibrary(Guest& g, DrawDescriptionLibraryPtr library);
// The first description of that name and format code; null (reported) for none.
GuestPtr<DrawDescription> FindDrawDescription(Guest& g, DrawDescriptionLibraryPtr library,
                                              GuestPtr<char> name, uint32_t code);
// Of that name: the one whose code is `code`, else the last one whose
// components are all in `code`; null (silently) for none.
GuestPtr<DrawDescription> FindCompatibleDrawDescription(Guest& g, DrawDescriptionLibraryPtr library,
                                                        GuestPtr<char> name, uint32_t code);
void ReleaseAllDrawDescriptions(Guest& g, DrawDescriptionLibraryPtr library);
void ShutdownDrawDescriptionLibrary(Guest& g, DrawDescriptionLibraryPtr library);

GuestPtr<DrawDescription> ConstructDrawDescription(Guest& g, GuestPtr<DrawDescription> d,
                                                   GuestPtr<char> vertex_file, uint8_t option_a,
                                                   GuestPtr<char> pixel_file, uint8_t option_b,
                                                   uint32_t code);
void ReleaseDrawDescription(Guest& g, GuestPtr<DrawDescription> d);

// The shared record of a shader file (counted), loading it on first use; null
// when it cannot be loaded or the cache is full (reported).
GuestPtr<ShaderRecord> AcquireShaderFile(Guest& g, GuestPtr<char> name, uint32_t kind);
// With a name: the used entry of that name and kind. Without: the first free
// entry, made ready for `kind`.
GuestPtr<ShaderFileEntry> FindShaderFileEntry(Guest& g, GuestPtr<char> name, uint32_t kind);

// What the definition file's reader calls.
void ClearPendingDrawDescription(Guest& g);
void OnDrawDescriptionAttribute(Guest& g, GuestPtr<char> name, GuestPtr<char> value);
void CommitPendingDrawDescription(Guest& g);
// The deleting destructor of the reader's handler objects (bit 0 of flags: free).
void DeleteDrawDescriptionHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags);

}  // namespace title
