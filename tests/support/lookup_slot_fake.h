#pragma once
// Puts a fake in the indirect-call lookup slot of a guest entry that has no
// translated function yet (one a later subsystem provides), for the life of
// the object; the slot gets its old content back afterwards.

#include <cstring>

#include "generated/default/keltalvane_pch.h"
#include "tests/support/function_patch.h"

namespace test {

class LookupSlotFake {
  public:
    LookupSlotFake(uint8_t* base, uint32_t address, PPCFunc* fake) : slot_(LookupSlot(base, address)) {
        std::memcpy(&previous_, slot_, sizeof(previous_));
        std::memcpy(slot_, &fake, sizeof(fake));
    }
    ~LookupSlotFake() { std::memcpy(slot_, &previous_, sizeof(previous_)); }
    LookupSlotFake(const LookupSlotFake&) = delete;
    LookupSlotFake& operator=(const LookupSlotFake&) = delete;

  private:
    uint8_t* slot_;
    PPCFunc* previous_ = nullptr;
};

}  // namespace test
