#pragma once
// Resource objects created by kind: the registry's entry record, the base of
// the classes it holds, the bounded name type and the archive resource class.

#include <cstdint>

#include "generated/default/core/named_object.h"
#include "generated/default/title_function.h"
#include "generated/default/users/resource_registry.h"

namespace title {

// ResourceEntry and ResourceObject are the registry's records (users/resource_registry.h).

// Flags word bits.
constexpr uint32_t kKeepFileData = 1;
constexpr uint32_t kKeepPixelData = 2;

// Kinds.
constexpr int32_t kKindImage = 1;
constexpr int32_t kKindTextBatch = 2;
constexpr int32_t kKindArchive = 3;
constexpr int32_t kKindSound = 4;
constexpr int32_t kKindSoundNoFile = 5;
constexpr int32_t kKindModel = 7;

// Object sizes by kind.
constexpr uint32_t kRenderTargetSize = 328;
constexpr uint32_t kTextBatchSize = 262520;
constexpr uint32_t kArchiveResourceSize = 276;
constexpr uint32_t kSoundResourceSize = 284;
constexpr uint32_t kModelResourceSize = 316;

// Class tables and the constructors of other subsystems' classes.
constexpr uint32_t kArchiveResourceVtable = 0x82019568;
constexpr uint32_t kConstructTextBatch = 0x8211f1e8;
constexpr uint32_t kConstructSoundResource = 0x8216f4f0;
constexpr uint32_t kConstructModelResource = 0x8211d058;

// Copies `text` into `name`: empty for a null or empty text or a maximum of 0;
// else the text, cut to `max_length` when that is not negative; 256 characters
// or more are reported and cut to 255.
void AssignFixedName(Guest& g, GuestPtr<FixedName> name, GuestPtr<char> text, int32_t max_length);

uint32_t CreateResourceObject(Guest& g, GuestPtr<ResourceEntry> entry, GuestPtr<char> path, int32_t kind,
                              uint32_t persistent, uint32_t flags, uint32_t from_top);
void ReleaseResourceEntry(Guest& g, GuestPtr<ResourceEntry> entry);
void ClearResourceEntry(Guest& g, GuestPtr<ResourceEntry> entry);
uint32_t GetResourceEntryObject(Guest& g, GuestPtr<ResourceEntry> entry);
uint32_t DestroyArchiveResource(Guest& g, uint32_t object, uint32_t flags);

}  // namespace title
