// The image values of the core's constants and globals.

#include "generated/default/core/core_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace core_data;
using data_origin::C;

// Each row ties a guest address from core_data.h to its initial value. The globals start at 0
// except kProtectedObjectPointer, which holds the address kProtectedObject, so FreeTracked has
// something to compare with from the start. Texts sit 0x80 bytes apart, Text(2) being 0x84060100,
// so a text and its terminator must fit in 128 bytes or run into the next slot. Wide texts spend
// two bytes a character: the header's 25 characters and terminator take 52. The archive slots,
// open archive list and alias table have no row here.
constexpr TitleDatum kCoreData[] = {
    DatumU32("core: allocation count", kAllocCount, 0, C),
    DatumU32("core: allocated bytes", kAllocBytes, 0, C),
    DatumU32("core: protected static object pointer", kProtectedObjectPointer, kProtectedObject, C),
    DatumU32("core: protected static object", kProtectedObject, 0, C),
    DatumU32("core: path alias count", kPathAliasCount, 0, C),
    DatumU32("core: file load hook", kFileLoadHook, 0, C),
    DatumU32("core: file read lock", kFileReadLock, 0, C),
    DatumU32("core: file read buffer", kFileReadBuffer, 0, C),
    DatumU32("core: main title heap", kMainTitleHeap, 0, C),
    DatumU32("core: current title heap", kCurrentTitleHeap, 0, C),
    DatumText("core: allocation failure message", kAllocFailedMessage, "AllocTracked: out of memory", C),
    DatumText("core: narrow report suffix", kNarrowSuffix, "\n", C),
    DatumText("core: narrow report prefix", kNarrowPrefix, "[KELTAL] ", C),
    DatumWide("core: wide report suffix", kWideSuffix, u"\n", C),
    DatumWide("core: wide report header", kWideHeader, u"*** ASSERTION FAILED ***\n", C),
    DatumText("core: assertion text", kAssertText, "Assertion failed", C),
    DatumText("core: title heap no block message", kHeapNoBlockMessage,
              "TitleHeap: no free block for %d bytes", C),
    DatumText("core: title heap no top room message", kHeapNoTopRoomMessage,
              "TitleHeap: no room at the top for %d bytes", C),
    DatumText("core: title heap bad free message", kHeapBadFreeMessage, "TitleHeap: block %08x is not in use",
              C),
    DatumText("core: title heap delete null message", kHeapDeleteNullMessage, "TitleHeap: no heap to delete",
              C),
    DatumText("core: title heap still alive message", kHeapStillAliveMessage, "TitleHeap: heap still alive",
              C),
    DatumText("core: path alias table full message", kAliasTableFullMessage, "Path alias table full", C),
    DatumText("core: missing file message", kMissingFileMessage, "File not found: %s", C),
    DatumText("core: read mode", kReadModeText, "rb", C),
    DatumText("core: line too long message", kLineTooLongMessage, "Line longer than its buffer", C),
    DatumText("core: archive index extension", kIndexExtension, ".idx", C),
    DatumText("core: archive index missing message", kIndexMissingMessage, "Archive index missing: %s", C),
    DatumText("core: bad archive index message", kBadIndexMessage, "Archive index corrupt: %s", C),
    DatumText("core: archive index mismatch message", kIndexMismatchMessage,
              "Archive %s does not match its index %s", C),
    DatumText("core: bad member signature message", kBadSignatureMessage, "Archive member without signature",
              C),
    DatumText("core: unsupported member flags message", kUnsupportedFlagsMessage,
              "Archive member flags unsupported", C),
    DatumText("core: bad compression method message", kBadMethodMessage, "Archive member method unsupported",
              C),
    DatumText("core: inflate failure message", kInflateFailedMessage, "Archive member failed to inflate", C),
    DatumText("core: inflate detail message", kInflateDetailMessage,
              "inflate: in %u out %u src %08x dst %08x", C),
    DatumText("core: null archive path message", kNullArchivePathMessage, "Archive without a path", C),
    DatumText("core: archive stream already closed message", kArchiveNotOpenMessage,
              "Archive stream already closed", C),
    DatumText("core: archive not in open list message", kArchiveNotListedMessage, "Archive is not open", C),
    DatumText("core: game root prefix", kGameRootPrefix, ".\\", C),
    DatumText("core: game root format", kGameRootFormat, ".\\%s", C),
    DatumText("core: data descriptor member message", kDescriptorMessage,
              "Archive member with a data descriptor; members after it are skipped", C),
};
// sizeof counts the literal's terminator, so 10 - 1 gives 9. DebugPrintfPrefixedVa passes that
// same 9 as its limit when it reads the prefix, so a longer prefix would lose its end in reports.
// The check repeats the literal instead of looking into the table, so the row above and this line
// must change together.
static_assert(sizeof("[KELTAL] ") - 1 == 9, "the narrow prefix is exactly 9 characters");
// Readers fetch these values by address at run time, so wording can change in the table alone. The
// conversions in a format must still agree in number, type and order with the arguments its
// callers pass: kInflateDetailMessage, for one, takes four 32-bit values.
TITLE_DATA_TABLE(kCoreData);

}  // namespace
}  // namespace title
