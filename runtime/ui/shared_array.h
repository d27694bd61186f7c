#pragma once
// An array that never changes once made, shared by every copy of it: a
// recorded draw's vertices and indices are copied out of guest memory once,
// into one allocation, then held alike by the graphics library's log and by
// the frame the window draws, without a second copy. Reads like a vector; to
// change it, assign a new one.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace tern::ui {

template <class T>
class SharedArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    SharedArray() = default;
    SharedArray(std::span<const T> values)  // NOLINT: assigned from the values it holds
        : SharedArray(Filled(values.size(), [&](T* out) { std::copy(values.begin(), values.end(), out); })) {}
    SharedArray(const std::vector<T>& values) : SharedArray(std::span<const T>(values)) {}  // NOLINT
    SharedArray(std::initializer_list<T> values)
        : SharedArray(std::span<const T>(values.begin(), values.size())) {}

    // `size` values written by `fill(T* out)` before the array is shared.
    template <class Fill>
    static SharedArray Filled(size_t size, Fill&& fill) {
        SharedArray array;
        if (size == 0) return array;
        std::shared_ptr<T[]> values = std::make_shared_for_overwrite<T[]>(size);
        fill(values.get());
        array.values_ = std::move(values);
        array.size_ = size;
        return array;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* data() const { return values_.get(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    const T& operator[](size_t i) const { return values_[i]; }
    const T& front() const { return values_[0]; }
    const T& back() const { return values_[size_ - 1]; }
    operator std::span<const T>() const { return {data(), size_}; }
    std::vector<T> ToVector() const { return {begin(), end()}; }

    friend bool operator==(const SharedArray& a, const SharedArray& b) {
        return a.size_ == b.size_ && (a.values_ == b.values_ || std::equal(a.begin(), a.end(), b.begin()));
    }
    friend bool operator==(const SharedArray& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    std::shared_ptr<const T[]> values_;
    size_t size_ = 0;
};

}  // namespace tern::ui
