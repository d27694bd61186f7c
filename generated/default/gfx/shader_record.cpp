/*
 * Turns a shader file into a platform shader and takes it down again. A record holds one shader,
 * in the vertex field for a nonzero kind and in the pixel field for zero, so GfxDestroyShader must
 * be given the same kind as GfxLoadShader. The record also owns the loaded file bytes until it is
 * destroyed.
 */
#include "generated/default/gfx/shader_record.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title {

GuestPtr<ShaderRecord> GfxLoadShader(Guest& g, GuestPtr<char> path, uint32_t kind) {
    DebugPrintf(g, gfx_data::kShaderLoadTrace, path.address());
    GuestPtr<ShaderRecord> record(AllocTracked(g, sizeof(ShaderRecord)));
    if (!record) return record;
    // Cleared before anything can fail, because the failure path passes fileData to FreeTracked
    // even if no file was loaded.
    record->fileData = 0u;
    record->vertexShader = 0u;
    record->pixelShader = 0u;
    record->constantTable = 0u;
    StackBuffer size(g, 4);
    // LoadFile stores the data address straight into the record, so the record owns the bytes
    // without a further copy.
    const uint32_t data_field = record.address() + offsetof(ShaderRecord, fileData);
    bool ok = LoadFile(g, path, GuestPtr<be<uint32_t>>(size.address()), GuestPtr<be<uint32_t>>(data_field), 0,
                       nullptr, nullptr, 1, 0) == kLoadOk;
    if (ok) {
        const uint32_t data = record->fileData;
        const uint32_t bytes = Load32(size.address());
        const uint32_t device = ThePlatformDevice();
        if (kind) {
            record->vertexShader = pgl::CreateVertexShader(g, device, data, bytes);
            // A zero handle counts as failure and leads to the same cleanup as a file that did not
            // load.
            ok = record->vertexShader != 0u;
        } else {
            record->pixelShader = pgl::CreatePixelShader(g, device, data, bytes);
            ok = record->pixelShader != 0u;
        }
        if (ok) {
            pgl::SetShaderFile(kind ? uint32_t(record->vertexShader) : uint32_t(record->pixelShader),
                               tern::GameFolderPath(path ? path.get() : ""));
            const uint32_t table_field = record.address() + offsetof(ShaderRecord, constantTable);
            pgl::helper::GetShaderConstantTable(g, data, bytes, table_field);
            return record;
        }
    }
    AssertMsgValue(g, 0, gfx_data::kShaderLoadMessage, path.address());
    // The graphics layer's own complaint names no file.
    tern::NameDamagedFile("title", path ? path.get() : "",
                          std::string("the ") + (kind ? "vertex" : "pixel") +
                              " shader could not be loaded or made; what it draws is not shown");
    // The data goes first, since its address is read from the record that is freed next.
    FreeTracked(g, record->fileData);
    FreeTracked(g, record.address());
    return GuestPtr<ShaderRecord>();
}
TITLE_FUNCTION_SYNTHETIC(GfxLoadShader);

void GfxDestroyShader(Guest& g, GuestPtr<ShaderRecord> record, uint32_t kind) {
    if (!record) return;
    // A reference, so that zeroing it after the release clears the record's own field.
    be<uint32_t>& shader = kind ? record->vertexShader : record->pixelShader;
    if (uint32_t(shader) == 0) {
        // An empty field means that kind does not match the shader held. The fault is reported,
        // and the file data and record are still freed.
        ReportDeviceFault(g, kFaultShaderKind);
    } else {
        pgl::Release(g, shader);
        shader = 0u;
    }
    FreeTracked(g, record->fileData);
    record->fileData = 0u;
    FreeTracked(g, record.address());
}
TITLE_FUNCTION_SYNTHETIC(GfxDestroyShader);

}  // namespace title
