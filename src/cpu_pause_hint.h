#pragma once
// The processor's spin-wait hint, for loops that poll a value another thread
// or a clock changes: it saves power and lets a sibling hardware thread run.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

inline void CpuPauseHint() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
