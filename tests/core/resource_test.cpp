/*
 * Checks how resource entries are created and released: which kinds read a file, what object each
 * builds, where the file data goes and what is left after a failure. ResourceObjects holds one
 * guest ResourceEntry that Create fills from a path, a kind and flags, and the tests read the
 * entry and its object straight from guest memory. A test that reuses the entry after a successful
 * creation releases or clears it first. The source of the file data depends on the current title
 * heap, so one test switches that heap off and back on.
 */
#include "generated/default/core/resource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sound/sound_resource.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/resource_fixture.h"

namespace {

using namespace title;

// Platform textures alive in this test's guest world.
int32_t LiveTextures() { return int32_t(pgl::TheRecorder().LiveObjects(pgl::ObjectKind::kTexture)); }

// The smallest sound a sound resource loads: mono 16-bit PCM, two samples.
const std::string kTinyWave(
    "RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0"
    "data\x04\0\0\0\x01\x02\x03\x04",
    48);

class ResourceObjects : public test::ResourceFixture {
  protected:
    ResourceObjects() : entry_(Alloc(sizeof(ResourceEntry))) {}

    // persistent comes last here but before flags in CreateResourceObject, so take care with the
    // order when adding a call. The entry records it as keep.
    uint32_t Create(const std::string& path, int32_t kind, uint32_t flags = 0, uint32_t persistent = 0) {
        return CreateResourceObject(guest(), entry_, GuestPtr<char>(GuestText(path)), kind, persistent, flags,
                                    0);
    }
    std::string EntryName() const { return std::string(entry_->path); }

    GuestPtr<ResourceEntry> entry_;
};

TEST_F(ResourceObjects, FixedNamesKeepWhatTheLimitAllows) {
    struct Case {
        const char* text;
        int32_t max;
        const char* expected;
    };
    // A negative limit keeps the whole text, 0 keeps nothing, and a limit past the end, such as 10
    // for six characters, keeps all six.
    const Case cases[] = {
        {"abcdef", 3, "abc"}, {"abcdef", -1, "abcdef"}, {"abcdef", 0, ""}, {"abcdef", 10, "abcdef"},
        {"", -1, ""},
    };
    auto name = GuestPtr<FixedName>(Alloc(sizeof(FixedName)));
    for (const Case& c : cases) {
        AssignFixedName(guest(), name, GuestPtr<char>(GuestText(c.text)), c.max);
        EXPECT_STREQ(name->text, c.expected);
        EXPECT_EQ(uint32_t(name->length), std::strlen(c.expected));
    }
    // A null source gives an empty name, just as an empty text does, and is not reported.
    AssignFixedName(guest(), name, GuestPtr<char>(), -1);
    EXPECT_EQ(uint32_t(name->length), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ResourceObjects, SoundWithoutItsFileReadsNothingAndIsRecordedAsSound) {
    // No such file exists: kind 5 never looks for it.
    ASSERT_EQ(Create("Sound\\Later.WAV", kKindSoundNoFile, 0, 1), 1u);
    // The entry records the plain sound kind, not the one that was asked for. The path is stored
    // in lower case with forward slashes, in the entry and in the object alike.
    EXPECT_EQ(uint32_t(entry_->kind), uint32_t(kKindSound));
    EXPECT_EQ(entry_->keep, 1);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    EXPECT_EQ(uint32_t(entry_->data_size), 0u);
    EXPECT_EQ(EntryName(), "sound/later.wav");
    GuestPtr<ResourceObject> object(entry_->object);
    ASSERT_TRUE(object);
    EXPECT_EQ(uint32_t(object->vtable), kSoundResourceVtable);
    EXPECT_STREQ(object->name, "sound/later.wav");

    // Kind 4 does read it, and fails without it.
    ClearResourceEntry(guest(), entry_);
    EXPECT_EQ(Create("sound/later.wav", kKindSound), 0u);
    // After the failure the entry holds neither an object nor a kind.
    EXPECT_EQ(uint32_t(entry_->object), 0u);
    EXPECT_EQ(uint32_t(entry_->kind), 0u);
}

TEST_F(ResourceObjects, ALongPathKeeps255CharactersInTheEntryAndTheObject) {
    const std::string path(300, 'p');
    ASSERT_EQ(Create(path, kKindSoundNoFile), 1u);
    // The path is cut in two places, the entry and the object, but the count below leaves room for
    // only one report about it.
    EXPECT_EQ(uint32_t(entry_->path_length), 255u);
    EXPECT_EQ(EntryName(), path.substr(0, 255));
    EXPECT_EQ(std::string(GuestPtr<ResourceObject>(entry_->object)->name), path.substr(0, 255));
    EXPECT_EQ(ReportCount(), 2u) << "the cut name is reported (besides the creation trace)";
}

TEST_F(ResourceObjects, FileDataGoesBackToWhereItCameFrom) {
    Write("sfx/hit.wav", kTinyWave);
    // With a title heap the data is a heap block, given back after the load.
    ASSERT_EQ(Create("sfx/hit.wav", kKindSound), 1u);
    EXPECT_EQ(entry_->data_owned, 1);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    // The size outlives the data: it is still the 48 bytes of the file although the pointer is
    // already 0.
    EXPECT_EQ(uint32_t(entry_->data_size), kTinyWave.size());
    ReleaseResourceEntry(guest(), entry_);

    // Without one the file comes from the counting allocator: the entry must
    // not call it a heap block, or the release would hand it to the block heap.
    const uint32_t heap = CurrentHeap();
    // A heap address of 0 means that there is no title heap. The saved address goes back in at the
    // end of the test.
    SetCurrentHeap(0);
    ClearReports();
    ASSERT_EQ(Create("sfx/hit.wav", kKindSound), 1u);
    EXPECT_EQ(entry_->data_owned, 0);
    // Kept in a local because the release sets the entry's pointer to 0 without freeing this
    // block; the test has to free it itself with FreeTracked.
    const uint32_t data = entry_->data;
    ASSERT_NE(data, 0u);
    EXPECT_GE(crt::BlockSize(data), kTinyWave.size()) << "still a live block of the C run-time heap";
    EXPECT_EQ(ReportCount(), 2u) << "kept data of a sound is reported";
    ClearReports();
    ReleaseResourceEntry(guest(), entry_);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    EXPECT_EQ(ReportCount(), 0u) << "nothing was freed into the block heap";
    FreeTracked(guest(), data);
    SetCurrentHeap(heap);
}

TEST_F(ResourceObjects, KeepFileDataIsReportedForSoundsAndTheDataStays) {
    Write("sfx/a.wav", kTinyWave);
    ASSERT_EQ(Create("sfx/a.wav", kKindSound, kKeepFileData), 1u);
    EXPECT_NE(uint32_t(entry_->data), 0u);
    // One report is the creation trace, the other tells that a sound kept its data. The creation
    // succeeds all the same.
    EXPECT_EQ(ReportCount(), 2u);
    ReleaseResourceEntry(guest(), entry_);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    EXPECT_EQ(uint32_t(entry_->object), 0u);
    // The release empties the name as well, not just the data and the object.
    EXPECT_EQ(EntryName(), "");
}

TEST_F(ResourceObjects, KindsWithoutAClassCreateNothing) {
    // The file does exist, so the failures below come from the kind and not from a missing file.
    Write("x.bin", "data");
    for (int32_t kind : {0, 6, 8}) {
        SCOPED_TRACE(kind);
        ClearReports();
        EXPECT_EQ(Create("x.bin", kind), 0u);
        EXPECT_EQ(uint32_t(entry_->object), 0u);
        EXPECT_EQ(uint32_t(entry_->data), 0u) << "the loaded data is given back";
        EXPECT_EQ(ReportCount(), 2u);
    }
}

TEST_F(ResourceObjects, AnArchiveReadsNoFileAndMountsFromItsName) {
    // The test writes no such file, and creation succeeds without it. The backslash and capitals
    // show that the name may come in unnormalised.
    ASSERT_EQ(Create("Data\\Pack.zip", kKindArchive, 2), 1u);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    GuestPtr<ResourceObject> object(entry_->object);
    ASSERT_TRUE(object);
    EXPECT_EQ(uint32_t(object->vtable), kArchiveResourceVtable);
    EXPECT_NE(Load32(object.address() + 272), 0u) << "the mounted archive";
    ReleaseResourceEntry(guest(), entry_);
    EXPECT_EQ(uint32_t(entry_->object), 0u);
}

TEST_F(ResourceObjects, ImagesAreCreatedWithTheNextSerial) {
    // The picture is made by ImageMagick's convert through the shell, so that program must be
    // installed where the test runs.
    Run("convert -size 4x4 xc:'rgb(9,8,7)' PNG24:img.png");
    ASSERT_EQ(Create("img.png", kKindImage), 1u);
    // The serial is compared with the first image's and not with a fixed number, since the test
    // does not know where the count stands.
    const uint32_t first = Load32(entry_->object + 324);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    GuestPtr<ResourceEntry> second(Alloc(sizeof(ResourceEntry)));
    ASSERT_EQ(
        CreateResourceObject(guest(), second, GuestPtr<char>(GuestText("img.png")), kKindImage, 0, 0, 0), 1u);
    // Both images come from the same file, so the serial follows the creation and not the name.
    EXPECT_EQ(Load32(second->object + 324), first + 1);
    EXPECT_EQ(Load32(entry_->object + 292), 2u) << "the image type";
}

TEST_F(ResourceObjects, AFailedImageLoadKeepsNoObjectAndNoData) {
    // The eight bytes are the PNG signature, so the file begins as a PNG and fails only in what
    // follows. The explicit length keeps exactly those eight.
    Write("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(30, 'x'));
    // The textures are counted first, so that the checks below measure only the change this test
    // makes.
    const int32_t textures = LiveTextures();
    EXPECT_EQ(Create("broken.png", kKindImage), 0u);
    EXPECT_EQ(uint32_t(entry_->object), 0u);
    EXPECT_EQ(uint32_t(entry_->data), 0u);
    // A texture left over from the failed load would show here as one more than before.
    EXPECT_EQ(LiveTextures(), textures);

    Run("convert -size 4x4 xc:'rgb(9,8,7)' PNG24:img.png");
    ASSERT_EQ(Create("img.png", kKindImage), 1u);
    EXPECT_EQ(LiveTextures(), textures + 1);
    ReleaseResourceEntry(guest(), entry_);
    EXPECT_EQ(LiveTextures(), textures) << "the release deletes the image and its texture";
}

}  // namespace
