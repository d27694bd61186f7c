#pragma once
// The filter in front of the kernel log's sinks for the title's repeated
// language-override warnings.

#include <cstdint>

// Puts one forwarding sink in front of the "krnl" logger's sinks (nothing when
// it has none).
void InstallLangOverrideFilter();
// Logs how many repeats were held back this session, when there were any.
void ReportSuppressedLangOverrideWarnings();
uint64_t SuppressedLangOverrideWarnings();
