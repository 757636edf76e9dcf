#pragma once
// A reference-counted pointer whose count is not atomic, for the records a
// document model shares between hundreds of thousands of entries (run
// formats, wrapper lists). std::shared_ptr pays for an atomic count on every
// copy once a second thread exists; a model is only ever used by one thread
// at a time (it passes between threads by a join), so a plain count suffices.
// Copies of one value must never be made or dropped on two threads at once.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace vantorel {

namespace shared_ref_detail {

template <class T>
struct Box {
    template <class... Args>
    explicit Box(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::size_t count = 1;
    T value;
};

}  // namespace shared_ref_detail

// One pointer wide: the value and its count share one allocation. A
// reference to T converts to a reference to const T.
template <class T>
class SharedRef {
    using Value = std::remove_const_t<T>;
    using Box = shared_ref_detail::Box<Value>;

public:
    SharedRef() noexcept = default;
    SharedRef(std::nullptr_t) noexcept {}
    SharedRef(const SharedRef& other) noexcept : box_(other.box_) { retain(); }
    SharedRef(SharedRef&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
    // From a reference to the non-const type.
    template <class U>
        requires(std::is_const_v<T> && std::is_same_v<U, Value>)
    SharedRef(const SharedRef<U>& other) noexcept : box_(other.box_) {
        retain();
    }
    template <class U>
        requires(std::is_const_v<T> && std::is_same_v<U, Value>)
    SharedRef(SharedRef<U>&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
    ~SharedRef() { release(); }

    SharedRef& operator=(const SharedRef& other) noexcept {
        SharedRef copy(other);
        swap(copy);
        return *this;
    }
    SharedRef& operator=(SharedRef&& other) noexcept {
        SharedRef moved(std::move(other));
        swap(moved);
        return *this;
    }

    void reset() noexcept {
        release();
        box_ = nullptr;
    }
    void swap(SharedRef& other) noexcept { std::swap(box_, other.box_); }

    T* get() const noexcept { return box_ ? &box_->value : nullptr; }
    T& operator*() const noexcept { return box_->value; }
    T* operator->() const noexcept { return &box_->value; }
    explicit operator bool() const noexcept { return box_ != nullptr; }
    std::size_t use_count() const noexcept { return box_ ? box_->count : 0; }

    template <class U>
    bool operator==(const SharedRef<U>& other) const noexcept {
        return get() == other.get();
    }
    bool operator==(std::nullptr_t) const noexcept { return box_ == nullptr; }

private:
    template <class U>
    friend class SharedRef;
    template <class U, class... Args>
    friend SharedRef<U> make_shared_ref(Args&&... args);

    void retain() noexcept {
        if (box_) ++box_->count;
    }
    void release() noexcept {
        if (box_ && --box_->count == 0) delete box_;
    }

    Box* box_ = nullptr;
};

template <class T, class... Args>
SharedRef<T> make_shared_ref(Args&&... args) {
    SharedRef<T> ref;
    ref.box_ = new shared_ref_detail::Box<std::remove_const_t<T>>(std::forward<Args>(args)...);
    return ref;
}

}  // namespace vantorel
