#pragma once
// The guest processor state of one guest thread. Its field offsets are fixed:
// translated code addresses them directly.

#include <cstddef>
#include <cstdint>

union PPCRegister {
    int8_t s8;
    uint8_t u8;
    int16_t s16;
    uint16_t u16;
    int32_t s32;
    uint32_t u32;
    int64_t s64;
    uint64_t u64;
    float f32;
    double f64;
};
static_assert(sizeof(PPCRegister) == 8);

struct PPCCRField {
    uint8_t lt;
    uint8_t gt;
    uint8_t eq;
    uint8_t so;
};

union alignas(16) PPCVRegister {
    uint8_t u8[16];
    uint16_t u16[8];
    uint32_t u32[4];
    uint64_t u64[2];
    float f32[4];
};

struct alignas(16) PPCContext {
    PPCRegister r3;
    PPCRegister r0;
    PPCRegister r1;
    PPCRegister r2;
    PPCRegister r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r18, r19, r20, r21, r22, r23,
        r24, r25, r26, r27, r28, r29, r30, r31;
    uint64_t lr;
    PPCRegister ctr;
    uint8_t xer_so;
    uint8_t xer_ov;
    uint8_t xer_ca;
    uint8_t pad0[5];
    uint32_t reserved;  // value seen by the last load-and-reserve
    uint32_t pad1;
    uint32_t msr;
    PPCCRField cr[8];
    uint32_t fpscr;
    uint32_t pad2;
    uint32_t indirect_target;  // last indirect-call target handed to the resolver
    PPCRegister f[32];
    PPCVRegister v[128];

    // General register n (0 to 31), whatever its place in the layout.
    PPCRegister& gpr(int n) {
        switch (n) {
            case 0: return r0;
            case 1: return r1;
            case 2: return r2;
            case 3: return r3;
            default: return (&r4)[n - 4];
        }
    }
};

static_assert(offsetof(PPCContext, r3) == 0);
static_assert(offsetof(PPCContext, r0) == 8);
static_assert(offsetof(PPCContext, r1) == 16);
static_assert(offsetof(PPCContext, r2) == 24);
static_assert(offsetof(PPCContext, r4) == 32);
static_assert(offsetof(PPCContext, r31) == 248);
static_assert(offsetof(PPCContext, lr) == 256);
static_assert(offsetof(PPCContext, ctr) == 264);
static_assert(offsetof(PPCContext, xer_so) == 272);
static_assert(offsetof(PPCContext, xer_ov) == 273);
static_assert(offsetof(PPCContext, xer_ca) == 274);
static_assert(offsetof(PPCContext, reserved) == 280);
static_assert(offsetof(PPCContext, msr) == 288);
static_assert(offsetof(PPCContext, cr) == 292);
static_assert(offsetof(PPCContext, indirect_target) == 332);
static_assert(offsetof(PPCContext, f) == 336);
static_assert(offsetof(PPCContext, v) == 592);
static_assert(sizeof(PPCContext) == 592 + 16 * 128);

// Every translated function: guest context, guest memory base, no result.
using PPCFunc = void(PPCContext& ctx, uint8_t* base);
