#pragma once
// Kernel objects the guest can wait on. Every object is reference counted; the
// waitable state of all objects is guarded by one dispatcher lock, so a wait on
// several objects at once sees them consistently.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "runtime/system/interfaces.h"

namespace tern::system {

// Kernel statuses the objects and waits answer with.
constexpr Status kStatusWait0 = 0x00000000;
constexpr Status kStatusTimeout = 0x00000102;
constexpr Status kStatusNotImplemented = 0xC0000002;
constexpr Status kStatusInvalidHandle = 0xC0000008;
constexpr Status kStatusInvalidParameter = 0xC000000D;
constexpr Status kStatusMutantNotOwned = 0xC0000046;
constexpr Status kStatusSemaphoreLimitExceeded = 0xC0000047;
constexpr Status kStatusThreadIsTerminating = 0xC000004B;
constexpr Status kStatusObjectTypeMismatch = 0xC0000024;

class XObject {
  public:
    enum class Type { Thread, Event, Semaphore, Mutant };

    XObject(const XObject&) = delete;
    XObject& operator=(const XObject&) = delete;

    Type type() const { return type_; }

    void Retain() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one deletes the object.
    void Release();
    uint32_t ref_count() const { return ref_count_.load(); }

    // Waits until the object is signalled and takes it (an auto-reset event is
    // reset, a semaphore counted down, a mutant owned). `timeout` in 100 ns units:
    // null waits for ever, a negative value is relative, 0 only polls, a positive
    // value is an absolute system time (since 1601). Answers kStatusWait0 or
    // kStatusTimeout. The reason and mode are the guest's and change nothing here.
    Status Wait(uint32_t wait_reason, uint32_t processor_mode, bool alertable, const int64_t* timeout);

    // Waits for any (answer kStatusWait0 + index of the first signalled one) or
    // all of the objects (answer kStatusWait0).
    static Status WaitMultiple(std::span<XObject* const> objects, bool wait_all, uint32_t wait_reason,
                               uint32_t processor_mode, bool alertable, const int64_t* timeout);

    // Delays the calling thread like a wait that nothing signals.
    static Status Delay(const int64_t* timeout);

  protected:
    explicit XObject(Type type) : type_(type) {}
    virtual ~XObject() = default;

    // Both are called with the dispatcher lock held; `waiter` is the kernel id of
    // the waiting thread.
    virtual bool IsSignaled(uint32_t waiter) const = 0;
    virtual void Satisfy(uint32_t /*waiter*/) {}

    // Runs `change` under the dispatcher lock and wakes every waiter to re-check.
    template <class F>
    static auto ChangeState(F&& change) {
        return UnderDispatcherLock(std::forward<F>(change), true);
    }
    // Runs `read` under the dispatcher lock, waking nobody.
    template <class F>
    static auto ReadState(F&& read) {
        return UnderDispatcherLock(std::forward<F>(read), false);
    }

  private:
    static Status WaitObjects(std::span<XObject* const> objects, bool wait_all, const int64_t* timeout);
    static void LockDispatcher();
    static void UnlockDispatcher(bool wake);
    template <class F>
    static auto UnderDispatcherLock(F&& f, bool wake) {
        LockDispatcher();
        struct Unlock {
            bool wake;
            ~Unlock() { UnlockDispatcher(wake); }
        } unlock{wake};
        return std::forward<F>(f)();
    }

    Type type_;
    std::atomic<uint32_t> ref_count_{1};
};

// Wakes every wait so that it re-checks its objects and the title's termination.
void WakeAllWaiters();

// Blocks until `ready`, called under the dispatcher lock, answers true. For
// kernel objects that live in guest memory; whoever changes them calls
// WakeAllWaiters. A guest thread of a terminating title ends here instead.
void WaitForCondition(const std::function<bool()>& ready);

// The kernel id of the calling host thread: a guest thread's own id, or one
// given to any other thread the first time it asks. Never 0.
uint32_t CurrentThreadId();

namespace detail {
uint32_t NewThreadId();
void SetCurrentThreadId(uint32_t id);
}  // namespace detail

// A counted reference to a kernel object; empty or holding one reference.
template <class T>
class object_ref {
  public:
    object_ref() = default;
    // Takes over a reference the caller already holds.
    explicit object_ref(T* adopted) : object_(adopted) {}
    object_ref(const object_ref& other) : object_(other.object_) {
        if (object_) object_->Retain();
    }
    object_ref(object_ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    object_ref(object_ref<U>&& other) noexcept : object_(other.release()) {}
    object_ref& operator=(object_ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~object_ref() { reset(); }

    // A new reference to an object the caller does not give away.
    static object_ref Retained(T* object) {
        if (object) object->Retain();
        return object_ref(object);
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Drops the held reference, if any.
    void reset() {
        if (T* o = std::exchange(object_, nullptr)) o->Release();
    }
    // Gives the held reference to the caller.
    T* release() { return std::exchange(object_, nullptr); }

  private:
    T* object_ = nullptr;
};

template <class T, class... A>
object_ref<T> make_object(A&&... args) {
    return object_ref<T>(new T(std::forward<A>(args)...));
}

// An event: a notification event stays signalled until reset, a
// synchronisation event lets one waiter through and resets itself.
class XEvent : public XObject {
  public:
    XEvent(bool manual_reset, bool initial_state)
        : XObject(Type::Event), manual_reset_(manual_reset), signaled_(initial_state) {}
    // Each returns the previous state (1 signalled, 0 not).
    int32_t Set();
    int32_t Reset();
    bool manual_reset() const { return manual_reset_; }

  protected:
    bool IsSignaled(uint32_t) const override { return signaled_; }
    void Satisfy(uint32_t) override {
        if (!manual_reset_) signaled_ = false;
    }

  private:
    bool manual_reset_;
    bool signaled_;
};

class XSemaphore : public XObject {
  public:
    XSemaphore(int32_t initial_count, int32_t maximum_count)
        : XObject(Type::Semaphore), count_(initial_count), maximum_(maximum_count) {}
    // Adds `count`; fails (changing nothing) past the maximum or for count < 1.
    Status ReleaseCount(int32_t count, int32_t* previous_count = nullptr);

  protected:
    bool IsSignaled(uint32_t) const override { return count_ > 0; }
    void Satisfy(uint32_t) override { --count_; }

  private:
    int32_t count_;
    int32_t maximum_;
};

// A mutant (recursive mutex): its owner may take it again, each take needs one release.
class XMutant : public XObject {
  public:
    explicit XMutant(bool initial_owner);
    // Gives back one take of the calling thread; previous count in `previous`.
    Status ReleaseMutant(int32_t* previous = nullptr);
    uint32_t owner() const;

  protected:
    bool IsSignaled(uint32_t waiter) const override { return owner_ == 0 || owner_ == waiter; }
    void Satisfy(uint32_t waiter) override {
        owner_ = waiter;
        ++count_;
    }

  private:
    uint32_t owner_ = 0;
    int32_t count_ = 0;
};

}  // namespace tern::system
