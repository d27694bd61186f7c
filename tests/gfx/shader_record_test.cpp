/*
 * Checks that loading a shader file gives a record owning its shader and file data, and that
 * destroying the record or failing to load gives the memory back. Files are written to a temporary
 * directory that stands in as the "game" data root, then loaded by name. Leaks are looked for in
 * two places: the recorder's count of live shader objects and the guest heap.
 */
#include "generated/default/gfx/shader_record.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "tests/gfx/gfx_device_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;

class ShaderRecords : public test::GfxDeviceFixture {
  protected:
    ShaderRecords() { xapi::SetDataRoot("game", dir_.path()); }
    // Files are closed while the data root still exists, and both steps run before dir_ is
    // destroyed, since members go after the destructor body.
    ~ShaderRecords() override {
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }
    GuestPtr<char> Path(const std::string& name) { return GuestPtr<char>(GuestText(name)); }
    size_t LiveShaders() {
        return recorder().LiveObjects(pgl::ObjectKind::kVertexShader) +
               recorder().LiveObjects(pgl::ObjectKind::kPixelShader);
    }
    // Assertions only: the loader's trace is a report too.
    size_t Faults() {
        size_t n = 0;
        for (auto& r : reports()) n += r.kind != ReportKind::DebugPrintf ? 1 : 0;
        return n;
    }
    test::TempDir dir_;
};

TEST_F(ShaderRecords, ALoadedFileGivesARecordOfItsKind) {
    dir_.Write("plain.vsh", "compiled vertex shader");
    dir_.Write("plain.psh", "compiled pixel shader");
    auto vertex = GfxLoadShader(guest(), Path("plain.vsh"), 1);
    auto pixel = GfxLoadShader(guest(), Path("plain.psh"), 0);
    ASSERT_TRUE(vertex);
    ASSERT_TRUE(pixel);
    EXPECT_NE(uint32_t(vertex->vertexShader), 0u);
    EXPECT_EQ(uint32_t(vertex->pixelShader), 0u);
    EXPECT_NE(uint32_t(pixel->pixelShader), 0u);
    EXPECT_NE(uint32_t(vertex->fileData), 0u) << "the file stays loaded with its shader";
    EXPECT_NE(uint32_t(vertex->constantTable), 0u);

    // Each load is its own record.
    auto again = GfxLoadShader(guest(), Path("plain.vsh"), 1);
    ASSERT_TRUE(again);
    EXPECT_NE(again.address(), vertex.address());
    // The same file loaded twice gives two shader objects, so each record can be destroyed without
    // affecting the other.
    EXPECT_NE(uint32_t(again->vertexShader), uint32_t(vertex->vertexShader));

    for (auto record : {vertex, again}) GfxDestroyShader(guest(), record, 1);
    GfxDestroyShader(guest(), pixel, 0);
    EXPECT_EQ(LiveShaders(), 0u);
    EXPECT_EQ(Faults(), 0u);
}

TEST_F(ShaderRecords, FilesThatGiveNoShaderLeaveNothingBehind) {
    dir_.Write("empty.vsh", "");
    const auto missing = Path("missing.vsh");
    const auto empty = Path("empty.vsh");
    // Both path strings are made before this reading, so guest memory they take cannot look like a
    // leak.
    const uint32_t in_use = heap().bytes_in_use();
    for (auto path : {missing, empty}) {
        SCOPED_TRACE(path.get());
        ClearReports();
        EXPECT_FALSE(GfxLoadShader(guest(), path, 1));
        EXPECT_GE(Faults(), 1u);
        EXPECT_EQ(heap().bytes_in_use(), in_use) << "neither the record nor the file data is kept";
    }
    EXPECT_EQ(LiveShaders(), 0u);
}

TEST_F(ShaderRecords, DestroyingWithTheWrongKindReportsAndStillFrees) {
    dir_.Write("plain.psh", "compiled pixel shader");
    auto pixel = GfxLoadShader(guest(), Path("plain.psh"), 0);
    ASSERT_TRUE(pixel);
    // The handles are copied out now because the record itself is freed by the destroy call.
    const uint32_t file_data = pixel->fileData;
    const uint32_t shader = pixel->pixelShader;
    GfxDestroyShader(guest(), pixel, 1);
    EXPECT_EQ(Faults(), 1u);
    EXPECT_EQ(LiveShaders(), 1u) << "the pixel shader was not released as a vertex shader";
    // A block size of 0 means the heap no longer has a block at that address.
    EXPECT_EQ(heap().BlockSize(pixel.address()), 0u);
    EXPECT_EQ(heap().BlockSize(file_data), 0u);
    // The mismatched destroy left this shader alive, so the test drops it itself.
    pgl::Release(guest(), shader);
}

}  // namespace
