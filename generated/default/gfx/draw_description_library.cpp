// The draw-description library and the shader file cache.

#include "generated/default/gfx/draw_description_library.h"

#include <fmt/format.h>

#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/gfx/text_data.h"
#include "generated/default/render/game_string.h"
#include "generated/default/render/xml_handlers.h"
#include "generated/default/title_data.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace text_data;

namespace {

// OnDrawDescriptionAttribute uses one index for the keywords and for kFormatCodes, so both need
// the same length and order.
constexpr uint32_t kFormatKeywordCount = 9;
// Format codes in the order of their keywords.
constexpr uint32_t kFormatCodes[kFormatKeywordCount] = {11, 13, 9, 5, 0x600B, 0x180B, 0x780B, 0x800D, 29};

char* LibraryHostText(uint32_t address) { return reinterpret_cast<char*>(GuestToHost(address)); }

// Compares contents, not addresses, so separate copies of one text match; both must be terminated
// strings.
bool LibraryTextEquals(uint32_t a, uint32_t b) {
    return std::strcmp(LibraryHostText(a), LibraryHostText(b)) == 0;
}

// Copies `value` into a pending buffer, cut to what the buffer holds.
void CopyPendingText(GuestPtr<char> buffer, uint32_t capacity, GuestPtr<char> value) {
    char* out = buffer.get();
    std::strncpy(out, value.get(), capacity - 1);
    // strncpy writes no terminator when the value fills the space, so the last byte is set here.
    out[capacity - 1] = '\0';
}

// Resets the texts and options between definitions but leaves pendingFormat alone: a definition
// without a format attribute takes the code last set by an earlier one.
void EmptyPending(DrawDescriptionLibraryPtr library) {
    for (GuestPtr<char> text :
         {library->pendingName, library->pendingVertexFile, library->pendingPixelFile}) {
        // The pointers are null outside LoadDrawDescriptionLibrary.
        if (text) text[0] = '\0';
    }
    library->pendingOptionA = 0;
    library->pendingOptionB = 0;
}

// Gives the guest address of a string inside the description, so the GameString functions work on
// it in place.
GuestPtr<GameString> FileString(GuestPtr<DrawDescription> d, bool vertex) {
    return GuestPtr<GameString>(d.address() + (vertex ? offsetof(DrawDescription, vertexShaderFile)
                                                      : offsetof(DrawDescription, pixelShaderFile)));
}

// Drops one use of a shared shader; the last use destroys it.
void ReleaseShaderFile(Guest& g, uint32_t shader) {
    // A description holds null here when its shader could not be acquired.
    if (!shader) return;
    for (uint32_t i = 0; i < kShaderFileCacheSize; ++i) {
        auto entry = ShaderFileCacheEntry(i);
        if (entry->shader.address() != shader) continue;
        entry->count = int32_t(entry->count) - 1;
        if (int32_t(entry->count) == 0) {
            GfxDestroyShader(g, entry->shader, uint32_t(int32_t(entry->kind)));
            // A null shader is what marks a cache slot as free for FindShaderFileEntry.
            entry->shader = 0u;
            entry->name[0] = '\0';
        }
        return;
    }
}

}  // namespace

DrawDescriptionLibraryPtr TheDrawDescriptionLibrary() {
    return DrawDescriptionLibraryPtr(Load32(kDrawDescriptionLibraryPointer));
}

// The index is not checked and must be below kShaderFileCacheSize.
GuestPtr<ShaderFileEntry> ShaderFileCacheEntry(uint32_t index) {
    return GuestPtr<ShaderFileEntry>(kShaderFileCache + index * sizeof(ShaderFileEntry));
}

// Makes this the library that TheDrawDescriptionLibrary returns, which is how the XML handlers
// reach it. Clearing it leaves pendingName null, so attributes and commits are ignored until a
// load supplies the buffers.
DrawDescriptionLibraryPtr ConstructDrawDescriptionLibrary(Guest&, DrawDescriptionLibraryPtr library) {
    Store32(kDrawDescriptionLibraryPointer, library.address());
    std::memset(static_cast<void*>(library.get()), 0, sizeof(DrawDescriptionLibrary));
    // A definition before any format attribute gets a defined code.
    library->pendingFormat = 0u;
    return library;
}

// The reader's handlers: start of an element, attribute, end of an element.
void DrawDescriptionStartHandle(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char>) {
    // Drops what an earlier element left, so a missing file attribute does not pick up an old
    // name.
    ClearPendingDrawDescription(g);
}
TITLE_FUNCTION_SYNTHETIC(DrawDescriptionStartHandle);
void DrawDescriptionAttributeHandle(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name,
                                    GuestPtr<char> value) {
    OnDrawDescriptionAttribute(g, name, value);
}
TITLE_FUNCTION_SYNTHETIC(DrawDescriptionAttributeHandle);
void DrawDescriptionEndHandle(Guest& g, GuestPtr<XmlHandler>) { CommitPendingDrawDescription(g); }
TITLE_FUNCTION_SYNTHETIC(DrawDescriptionEndHandle);

// The handler's block is all there is to free, so one body serves the three vtables.
void DeleteDrawDescriptionHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    if (flags & 1) FreeTracked(g, handler.address());
}
TITLE_FUNCTION_SYNTHETIC(DeleteDrawDescriptionHandler);

namespace {
// After the handlers' registrations: the tables hold their entries.
using data_origin::C;
const TitleDatum kDrawDescriptionHandlerData[] = {
    DatumU32("text: description start handler vtable: delete", kDescriptionStartHandlerVtable,
             GuestAddressOf<&DeleteDrawDescriptionHandler>(), C),
    DatumU32("text: description start handler vtable: handle", kDescriptionStartHandlerVtable + 4,
             GuestAddressOf<&DrawDescriptionStartHandle>(), C),
    DatumU32("text: description attribute handler vtable: delete", kDescriptionAttributeHandlerVtable,
             GuestAddressOf<&DeleteDrawDescriptionHandler>(), C),
    DatumU32("text: description attribute handler vtable: handle", kDescriptionAttributeHandlerVtable + 4,
             GuestAddressOf<&DrawDescriptionAttributeHandle>(), C),
    DatumU32("text: description end handler vtable: delete", kDescriptionEndHandlerVtable,
             GuestAddressOf<&DeleteDrawDescriptionHandler>(), C),
    DatumU32("text: description end handler vtable: handle", kDescriptionEndHandlerVtable + 4,
             GuestAddressOf<&DrawDescriptionEndHandle>(), C),
};
TITLE_DATA_TABLE(kDrawDescriptionHandlerData);
}  // namespace

// Loads the definition file and lets the XML handlers fill and commit one pending definition at a
// time. The pending texts are buffers belonging to this call, so their pointers are valid only
// until it returns.
void LoadDrawDescriptionLibrary(Guest& g, DrawDescriptionLibraryPtr library) {
    AssertMsg(g, int32_t(library->count) == 0, kLibraryNotEmptyMessage);
    StackBuffer name(g, kPendingNameBuffer);
    StackBuffer vertex_file(g, kPendingFileBuffer);
    StackBuffer pixel_file(g, kPendingFileBuffer);
    library->pendingName = name.address();
    library->pendingVertexFile = vertex_file.address();
    library->pendingPixelFile = pixel_file.address();

    // One buffer takes both results of LoadFile: the size at +0 and the data address at +4.
    StackBuffer out(g, 8);
    auto size = out.As<be<uint32_t>>();
    auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    const int32_t loaded = LoadFile(g, GuestPtr<char>(kDefinitionPath), size, data, 1, GuestPtr<TitleHeap>(),
                                    GuestPtr<uint8_t>(), 1, 0);
    if (loaded == kLoadOk) {
        // Definitions are built from element starts, attributes and element ends alone; the
        // ignoring handler fills the remaining place.
        const int32_t read = ReadXmlWithHandlers(
            g, GuestPtr<char>(uint32_t(*data)), *size, NewXmlHandler(g, kDescriptionStartHandlerVtable),
            NewXmlHandler(g, kDescriptionAttributeHandlerVtable), NewIgnoringXmlHandler(g),
            NewXmlHandler(g, kDescriptionEndHandlerVtable));
        // The file's bytes can go now, because CopyPendingText copied each attribute text that was
        // kept.
        FreeTracked(g, *data);
        // A file read only in part, or yielding nothing (damaged, cut short, not
        // the definitions), leaves draws of a match without their shaders.
        const int32_t count = library->count;
        const std::string file = LibraryHostText(kDefinitionPath);
        // Entries committed before a reader error stay in the library, so count tells a partly
        // read file from one that gave nothing. With read = -3 and count = 1 the first message
        // says that 1 draw description was read; a read without error and count = 0 reaches the
        // last.
        if (read < 0 && count > 0)
            tern::NameDamagedFile(
                "gfx", file,
                fmt::format("damaged or cut short (XML error {}); {} draw description{} read, "
                            "draws that need the others are not shown",
                            read, count, count == 1 ? " was" : "s were"));
        else if (read < 0)
            tern::NameDamagedFile("gfx", file,
                                  fmt::format("damaged or cut short (XML error {}); no draw description was "
                                              "read, no draw that needs one is shown",
                                              read));
        else if (count == 0)
            tern::NameDamagedFile(
                "gfx", file,
                fmt::format("no draw description could be read from the file ({} bytes); no "
                            "draw that needs one is shown",
                            uint32_t(*size)));
    } else {
        // Without its descriptions every draw is skipped: say so where it is seen.
        TERN_LOG_ERROR("gfx", "draw descriptions: cannot load the definition file {} ({})",
                       LibraryHostText(kDefinitionPath), loaded);
    }
    // The buffers end with this call, so their pointers are dropped; a null pendingName then turns
    // later attributes and commits into no-ops.
    library->pendingName = 0u;
    library->pendingVertexFile = 0u;
    library->pendingPixelFile = 0u;
    library->pendingOptionA = 0;
    library->pendingOptionB = 0;
}

void ClearPendingDrawDescription(Guest&) {
    auto library = TheDrawDescriptionLibrary();
    if (library) EmptyPending(library);
}

// Keeps one attribute for the element being read; nothing enters the tables before
// CommitPendingDrawDescription. An unknown attribute name is ignored, while an unknown format
// keyword is reported and leaves pendingFormat unchanged.
void OnDrawDescriptionAttribute(Guest& g, GuestPtr<char> name, GuestPtr<char> value) {
    auto library = TheDrawDescriptionLibrary();
    if (!library || !library->pendingName) return;
    const uint32_t n = name.address();
    if (LibraryTextEquals(n, kAttributeName)) {
        CopyPendingText(library->pendingName, kPendingNameBuffer, value);
    } else if (LibraryTextEquals(n, kAttributeVertexFile)) {
        CopyPendingText(library->pendingVertexFile, kPendingFileBuffer, value);
    } else if (LibraryTextEquals(n, kAttributePixelFile)) {
        CopyPendingText(library->pendingPixelFile, kPendingFileBuffer, value);
    } else if (LibraryTextEquals(n, kAttributeOptionA)) {
        library->pendingOptionA = uint8_t(ParseBool(g, value));
    } else if (LibraryTextEquals(n, kAttributeOptionB)) {
        library->pendingOptionB = uint8_t(ParseBool(g, value));
    } else if (LibraryTextEquals(n, kAttributeFormat)) {
        for (uint32_t i = 0; i < kFormatKeywordCount; ++i) {
            // Keywords lie at a fixed stride: a match at i = 4 selects kFormatCodes[4], which is
            // 0x600B.
            if (LibraryTextEquals(value.address(), kFormatKeywords + i * kFormatKeywordStride)) {
                library->pendingFormat = kFormatCodes[i];
                return;
            }
        }
        AssertMsgValue(g, 0, kUnknownFormatMessage, value.address());
    }
}

// Appends the pending definition to the tables when its element ends. An element without a name
// adds nothing, and since EmptyPending clears the name afterwards, the end of an enclosing element
// does not commit the same definition twice.
void CommitPendingDrawDescription(Guest& g) {
    auto library = TheDrawDescriptionLibrary();
    if (!library || !library->pendingName || library->pendingName[0] == '\0') return;
    const int32_t count = library->count;
    if (count >= kDrawDescriptionCapacity) {
        // The tables are full: the definition is refused, not stored past them.
        AssertMsg(g, 0, kTooManyDescriptionsMessage, library->pendingName.address());
        EmptyPending(library);
        return;
    }
    GuestPtr<DrawDescription> d(AllocTracked(g, sizeof(DrawDescription)));
    if (d) {
        ConstructDrawDescription(g, d, library->pendingVertexFile, library->pendingOptionA,
                                 library->pendingPixelFile, library->pendingOptionB, library->pendingFormat);
    }
    // After a failed allocation this stores null but the entry still counts; both lookups skip
    // entries without a description.
    library->descriptions[count] = d.address();
    // The name needs its own copy because the pending buffer is reused by the next definition;
    // ReleaseAllDrawDescriptions frees it.
    library->names[count] = DuplicateString(g, library->pendingName);
    library->count = count + 1;
    EmptyPending(library);
}

// Acquires the shaders for both files and registers the description under its code. If a shader
// cannot be acquired its member stays null, and the description is registered all the same.
GuestPtr<DrawDescription> ConstructDrawDescription(Guest& g, GuestPtr<DrawDescription> d,
                                                   GuestPtr<char> vertex_file, uint8_t option_a,
                                                   GuestPtr<char> pixel_file, uint8_t option_b,
                                                   uint32_t code) {
    std::memset(d.get(), 0, sizeof(DrawDescription));
    d->key = code;
    // Both strings are put in the empty state first, so that AssignStringChars starts from a valid
    // string.
    SetGameStringEmpty(FileString(d, true));
    SetGameStringEmpty(FileString(d, false));
    d->toVertex = option_a;
    d->toPixel = option_b;
    if (vertex_file) AssignStringChars(g, FileString(d, true), vertex_file, -1);
    if (pixel_file) AssignStringChars(g, FileString(d, false), pixel_file, -1);
    // passSelector was cleared above, so a new description enters this block once and leaves it
    // with the value 1.
    if (int32_t(d->passSelector) < 1) {
        if (vertex_file) d->vertexShader = AcquireShaderFile(g, vertex_file, kShaderKindVertex).address();
        if (pixel_file) d->pixelShader = AcquireShaderFile(g, pixel_file, kShaderKindPixel).address();
        d->passSelector = int32_t(d->passSelector) + 1;
        GfxRegisterDrawDescription(g, int32_t(code), d);
    }
    return d;
}

// Undoes ConstructDrawDescription but does not free the block itself; ReleaseAllDrawDescriptions
// does that afterwards.
void ReleaseDrawDescription(Guest& g, GuestPtr<DrawDescription> d) {
    // The detach must come before the shaders are dropped, since the last use destroys them. It
    // runs as the assertion's argument, so removing the assertion would remove the detach too.
    AssertMsg(g, GfxDetachDrawDescription(g, d), kDescriptionInUseMessage);
    ReleaseShaderFile(g, d->vertexShader);
    ReleaseShaderFile(g, d->pixelShader);
    // Nulling the members keeps a repeated release from giving back the same use twice.
    d->vertexShader = 0u;
    d->pixelShader = 0u;
    ReleaseGameString(g, FileString(d, true));
    ReleaseGameString(g, FileString(d, false));
    SetGameStringEmpty(FileString(d, true));
    SetGameStringEmpty(FileString(d, false));
}

// Does two searches. With a name it finds the used entry of that name and kind; with a null name
// it takes the first free slot and resets its name, count and kind. Null means no match or,
// without a name, a full cache.
GuestPtr<ShaderFileEntry> FindShaderFileEntry(Guest&, GuestPtr<char> name, uint32_t kind) {
    for (uint32_t i = 0; i < kShaderFileCacheSize; ++i) {
        auto entry = ShaderFileCacheEntry(i);
        if (!entry->shader) {
            // Free slots can lie between used ones, because ReleaseShaderFile empties entries in
            // place, so a name search must go on past them.
            if (name) continue;
            entry->name[0] = '\0';
            entry->count = 0;
            entry->kind = int32_t(kind);
            return entry;
        }
        // The kind is part of the key: one file name can have a vertex entry and a pixel entry.
        if (name && uint32_t(int32_t(entry->kind)) == kind && std::strcmp(entry->name, name.get()) == 0) {
            return entry;
        }
    }
    return GuestPtr<ShaderFileEntry>();
}

// Lets descriptions that name the same file and kind share one shader. The first request loads it
// with a count of 1 and later ones only add a use: after three requests the count is 3, and the
// third ReleaseShaderFile destroys the shader. Each non-null result therefore needs exactly one
// release.
GuestPtr<ShaderRecord> AcquireShaderFile(Guest& g, GuestPtr<char> name, uint32_t kind) {
    if (auto entry = FindShaderFileEntry(g, name, kind)) {
        entry->count = int32_t(entry->count) + 1;
        return entry->shader;
    }
    auto entry = FindShaderFileEntry(g, GuestPtr<char>(), kind);
    if (!entry) {
        AssertMsg(g, 0, kShaderCacheFullMessage, name.address());
        return GuestPtr<ShaderRecord>();
    }
    auto shader = GfxLoadShader(g, name, kind);
    // After a failed load the slot's shader is still null and its count 0, so the slot stays free.
    if (!shader) return shader;
    entry->shader = shader;
    std::strncpy(entry->name, name.get(), kShaderFileNameSize - 1);
    entry->name[kShaderFileNameSize - 1] = '\0';
    entry->count = int32_t(entry->count) + 1;
    return shader;
}

// Needs the same name and exactly the same code; the first match in the order of commits wins. A
// miss is reported with both values and returns null.
GuestPtr<DrawDescription> FindDrawDescription(Guest& g, DrawDescriptionLibraryPtr library,
                                              GuestPtr<char> name, uint32_t code) {
    // Objects made before the library exists (or without one) find nothing.
    const int32_t count = library ? int32_t(library->count) : 0;
    for (int32_t i = 0; i < count && i < kDrawDescriptionCapacity; ++i) {
        const uint32_t entry_name = library->names[i];
        GuestPtr<DrawDescription> d(library->descriptions[i]);
        if (d && uint32_t(d->key) == code && entry_name && LibraryTextEquals(entry_name, name.address()))
            return d;
    }
    AssertMsg(g, 0, kNoDescriptionMessage, name.address(), code);
    return GuestPtr<DrawDescription>();
}
TITLE_FUNCTION(0x82120a08, FindDrawDescription);

// Prefers an exact code but settles for an entry whose key bits are all in the requested code. A
// miss returns null without a report, and the library must not be null.
GuestPtr<DrawDescription> FindCompatibleDrawDescription(Guest&, DrawDescriptionLibraryPtr library,
                                                        GuestPtr<char> name, uint32_t code) {
    GuestPtr<DrawDescription> found;
    const int32_t count = library->count;
    for (int32_t i = 0; i < count && i < kDrawDescriptionCapacity; ++i) {
        const uint32_t entry_name = library->names[i];
        GuestPtr<DrawDescription> d(library->descriptions[i]);
        if (!d || !entry_name || !LibraryTextEquals(entry_name, name.address())) continue;
        const uint32_t key = d->key;
        if (key == code) return d;
        // Code 0x780B accepts key 0x180B, as the two share exactly 0x180B, but not 0x800D, where
        // only 0x0009 is shared. A key of 0 fits any code. The loop continues, so a later exact
        // match still wins, and otherwise the last fitting entry does.
        if ((code & key) == key) found = d;
    }
    return found;
}

// Walks the full capacity instead of count and tests description and name separately, because an
// entry can have a name without a description.
void ReleaseAllDrawDescriptions(Guest& g, DrawDescriptionLibraryPtr library) {
    for (int32_t i = 0; i < kDrawDescriptionCapacity; ++i) {
        if (GuestPtr<DrawDescription> d{library->descriptions[i]}) {
            ReleaseDrawDescription(g, d);
            FreeTracked(g, d.address());
            // Cleared slots let a second call pass over them without freeing anything again.
            library->descriptions[i] = 0u;
        }
        if (const uint32_t name = library->names[i]) {
            FreeTracked(g, name);
            library->names[i] = 0u;
        }
    }
    // LoadDrawDescriptionLibrary and ShutdownDrawDescriptionLibrary both assert that this is zero.
    library->count = 0;
}

// Call ReleaseAllDrawDescriptions first, as nothing is released here. Afterwards
// TheDrawDescriptionLibrary returns null, so the XML handlers do nothing; the library's own memory
// stays with the caller.
void ShutdownDrawDescriptionLibrary(Guest& g, DrawDescriptionLibraryPtr library) {
    AssertMsg(g, int32_t(library->count) == 0, kLibraryNotEmptyMessage);
    Store32(kDrawDescriptionLibraryPointer, 0);
}

}  // namespace title
