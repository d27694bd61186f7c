#pragma once

#include <cstdio>

namespace importer {

// Chooses only the format of progress lines; set once per run.
enum class RunMode { kDirect, kPrepare };

void SetRunMode(RunMode mode);
RunMode GetRunMode();

// Where every line of the importer goes: standard output unless a test redirects it.
void SetOutput(std::FILE* out);
std::FILE* Output();

// Writes one progress line in the format of the current run mode and flushes it.
void PrintProgress(double fraction, const char* stage);

// Writes a formatted line (the format holds its own newline) and flushes it.
void PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While output is held, lines are kept back in order instead of written: work can
// then start before it is known whether its lines may be shown at all. Releasing
// writes them (from any thread) and ends the hold; discarding drops them.
void HoldOutput();
void ReleaseHeldOutput();
void DiscardHeldOutput();

using ProgressCallback = void (*)(double fraction, const char* stage);

// Stage texts, in the order a run can reach them.
inline constexpr const char* kStageChecking = "Checking your game source";
inline constexpr const char* kStageExtractingZip = "Extracting ZIP";
inline constexpr const char* kStageVerifyingPackage = "Verifying LIVE package hash";
inline constexpr const char* kStageExtractingPackage = "Extracting Xbox LIVE package";
inline constexpr const char* kStageReadingStfs = "Reading STFS package";
inline constexpr const char* kStageExtractingStfs = "Extracting STFS package";
inline constexpr const char* kStageValidating = "Validating game files";
inline constexpr const char* kStageCopying = "Copying game files";
inline constexpr const char* kStagePatching = "Applying title-menu patch";
inline constexpr const char* kStageReady = "Game files are ready";

// Exit codes a launcher acts on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNothingToDo = 2;
inline constexpr int kExitSourceNotUsable = 3;
inline constexpr int kExitWrongBuild = 4;
inline constexpr int kExitIncomplete = 5;
inline constexpr int kExitFileSystem = 6;
inline constexpr int kExitPatchFailed = 7;

// The title's content package file name, as messages and searches use it.
inline constexpr const char* kContentFileName = "0A1B2C3D4E5F60718293A4B5C6D7E8F90123456789";

}  // namespace importer
