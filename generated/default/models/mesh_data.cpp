// The image values of the mesh objects' and render descriptions' formats.
// Each text fits before the next value the image places after it. The item
// count format is a text the image shares with the cue definitions, listed there.

#include "generated/default/models/mesh_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace mesh_data;
using data_origin::C;

// Pairs the guest address of each assertion format with the text that belongs there, for the mesh
// objects first and then for the render descriptions. Code refers to a message by its address
// constant alone, so a text can be reworded here without touching the callers. The number and
// order of its %d fields are part of the contract with the asserting call, though: the stream
// count format takes the stream count first and the vertex count second.
constexpr TitleDatum kMeshFormats[] = {
    DatumText("mesh: no vertices format", kNoVerticesFormat, "Mesh has no verts", C),
    DatumText("mesh: stream count format", kStreamCountFormat, "Stream count %d differs from %d verts", C),
    DatumText("mesh: texture set 0 twice format", kTexCoordSetTwiceFormat, "UV set 0 twice (%d)", C),
    DatumText("render description: string index format", kStringIndexFormat, "String %d of %d", C),
    DatumText("render description: interleaved type format", kInterleavedTypeFormat,
              "Bad interleaved type %d", C),
    DatumText("render description: extra texture set format", kExtraTexCoordSetFormat,
              "UV set %d in stream mesh", C),
    DatumText("render description: positions or interleaved format", kPositionsOrInterleavedFormat,
              "Need exactly one of positions and interleaved verts", C),
    DatumText("render description: unknown item format", kUnknownItemFormat, "Bad item %d", C),
    DatumText("render description: interleaved twice format", kInterleavedTwiceFormat,
              "Interleaved verts twice", C),
    DatumText("render description: colour item format", kColourItemFormat, "Unexpected colour item %d", C),
    DatumText("render description: colours twice format", kColoursTwiceFormat, "Colours twice", C),
    DatumText("render description: normals twice format", kNormalsTwiceFormat, "Normals twice", C),
    DatumText("render description: too many texture sets format", kTooManyTexCoordSetsFormat,
              "Too many UV sets", C),
    DatumText("render description: tangents twice format", kTangentsTwiceFormat, "Tangents twice", C),
    DatumText("render description: binormals twice format", kBinormalsTwiceFormat, "Binormals twice", C),
    DatumText("render description: blend indices twice format", kBlendIndicesTwiceFormat,
              "Blend indices twice", C),
    DatumText("render description: blend weights twice format", kBlendWeightsTwiceFormat,
              "Blend weights twice", C),
    DatumText("render description: positions twice format", kPositionsTwiceFormat, "Positions twice", C),
    DatumText("render description: indices twice format", kIndicesTwiceFormat, "Indices twice", C),
};
// The room for a text is the distance to the next address in use. For example, the format at
// 0x82015e20 is followed by the stream mesh class table at 0x82015e34, which leaves 20 bytes; its
// 17 characters and terminator take 18. A longer wording there would run into the table's first
// slot.
TITLE_DATA_TABLE(kMeshFormats);

}  // namespace
}  // namespace title
