#pragma once
// A small guest world for title tests: guest memory, a guest heap (also the
// title's C run-time heap), a guest
// thread (stack in r1, processor block in r13), the title's function table
// installed, the title constants written at their addresses, and a recorder of
// the title's assertion reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generated/default/core/report_observer.h"
#include "generated/default/keltalvane_pch.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_memory.h"

namespace test {

class GuestFixture : public ::testing::Test {
protected:
    GuestFixture();
    ~GuestFixture() override;

    tern::memory::Memory& memory() { return *memory_; }
    tern::memory::GuestHeap& heap() { return *heap_; }
    Guest& guest() { return guest_; }
    PPCContext& ctx() { return thread_->context(); }
    uint8_t* base() { return memory_->base(); }

    // A zeroed guest block of `size` bytes.
    uint32_t Alloc(uint32_t size) { return heap_->Alloc(size); }
    template <class T>
    GuestPtr<T> New() {
        return GuestPtr<T>(heap_->Alloc(sizeof(T)));
    }
    // A guest copy of a narrow or wide text.
    uint32_t GuestText(std::string_view text);
    uint32_t GuestWideText(std::u16string_view text);

    // Assertion reports the title made since the fixture started (or the last Clear).
    const std::vector<title::Report>& reports() const { return *reports_; }
    size_t ReportCount() const { return reports_->size(); }
    void ClearReports() { reports_->clear(); }

private:
    std::unique_ptr<tern::memory::Memory> memory_;
    std::unique_ptr<tern::memory::GuestHeap> heap_;
    std::unique_ptr<tern::kernel::GuestThreadState> thread_;
    Guest guest_;
    std::shared_ptr<std::vector<title::Report>> reports_;
    title::ReportObserver previous_observer_;
};

}  // namespace test
