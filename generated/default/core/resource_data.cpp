// Image values of the constants of the resource objects, image loading, the
// profiler and the text sinks.

#include "generated/default/core/resource_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace resource_data;
using data_origin::C;

// Gives each listed guest address its initial content, so that code reading a message, suffix or
// format through its address finds it there. A row pairs a label with an address constant and a
// value; the labels only describe. Addresses are fixed elsewhere, so a longer text must still end,
// with its terminator, before the next address: ".png" takes 5 of the 16 bytes between 0x84630400
// and 0x84630410. The placeholders in a format must agree with what its caller passes, as the
// creation trace does with its one %s and the path. The PNG signature is stored as a 32-bit
// number, not as text.
constexpr TitleDatum kResourceData[] = {
    DatumText("resource: creation trace format", kCreateTraceFormat, "Resource: %s\n", C),
    DatumText("resource: kind without a class message", kBadKindMessage, "Resource kind has no class", C),
    DatumText("resource: file data kept message", kFileDataKeptMessage, "Resource file data kept", C),
    DatumText("image: first suffix", kPngSuffix, ".png", C),
    DatumText("image: second suffix", kJpegSuffix, ".jpg", C),
    DatumText("image: third suffix", kDdsSuffix, ".dds", C),
    DatumU32("image: PNG signature", kPngSignature, 0x89504E47, C),
    DatumText("image: texture not released message", kTextureNotReleasedMessage, "Image loaded twice", C),
    DatumText("image: PNG layout message", kPngLayoutMessage, "PNG layout not supported (%d channels)", C),
    DatumText("image: JPEG components message", kJpegComponentsMessage, "JPEG with %d components", C),
    DatumText("image: JPEG data ended message", kJpegDataEndedMessage, "JPEG data ended early", C),
    DatumText("image: DDS magic message", kDdsMagicMessage, "DDS header without its magic", C),
    DatumText("image: corrupt image message", kImageCorruptMessage, "Image data corrupt: %s", C),
    DatumText("image: image too large message", kImageTooLargeMessage, "Image too large: %ux%u", C),
    DatumText("image: DDS too short message", kDdsTooShortMessage, "DDS file shorter than its header", C),
    DatumText("image: texture still bound message", kTextureStillBoundMessage, "Texture unloaded while bound",
              C),
    DatumText("profiler: name too long message", kProfileNameTooLongMessage, "Profile section name too long",
              C),
    DatumText("profiler: registry full message", kProfileRegistryFullMessage, "Profile section registry full",
              C),
    DatumText("profiler: stack full message", kProfileStackFullMessage, "Profile sections nested too deep",
              C),
    DatumText("text sink: indent unit", kTextIndentUnit, "\t", C),
    DatumText("text sink: close start tag", kTextCloseStartTag, ">\n", C),
    DatumText("text sink: self close", kTextSelfClose, "/>\n", C),
    DatumText("text sink: section start format", kTextSectionStartFormat, "<%s", C),
    DatumText("text sink: entry format", kTextEntryFormat, " %s=\"%s\"", C),
    DatumText("text sink: entry prefix", kTextEntryPrefix, "\t", C),
    DatumText("text sink: line end", kTextLineEnd, "\n", C),
    DatumText("text sink: section end format", kTextSectionEndFormat, "</%s>\n", C),
    DatumText("text sink: output root format", kTextOutputRootFormat, "user:\\%s", C),
    DatumText("text sink: open failed message", kTextSinkOpenFailedMessage, "Cannot open %s for writing", C),
};
// The lengths leave out the terminator, hence the minus 1: a tab is 1 character, ">\n" is 2 and
// "/>\n" is 3. The literals are repeated here, so a changed row above must be changed here too, or
// the check goes on testing the old text.
static_assert(sizeof("\t") - 1 == 1 && sizeof(">\n") - 1 == 2 && sizeof("/>\n") - 1 == 3,
              "the tree writer writes these texts with fixed lengths");
TITLE_DATA_TABLE(kResourceData);

}  // namespace
}  // namespace title
