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

struct Block {
    std::size_t count = 1;
    virtual ~Block() = default;
};

template <class T>
struct Box final : Block {
    template <class... Args>
    explicit Box(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

}  // namespace shared_ref_detail

template <class T>
class SharedRef {
public:
    SharedRef() noexcept = default;
    SharedRef(std::nullptr_t) noexcept {}
    SharedRef(const SharedRef& other) noexcept : block_(other.block_), value_(other.value_) { retain(); }
    SharedRef(SharedRef&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)), value_(std::exchange(other.value_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    SharedRef(const SharedRef<U>& other) noexcept : block_(other.block_), value_(other.value_) {
        retain();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    SharedRef(SharedRef<U>&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)), value_(std::exchange(other.value_, nullptr)) {}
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
        block_ = nullptr;
        value_ = nullptr;
    }
    void swap(SharedRef& other) noexcept {
        std::swap(block_, other.block_);
        std::swap(value_, other.value_);
    }

    T* get() const noexcept { return value_; }
    T& operator*() const noexcept { return *value_; }
    T* operator->() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != nullptr; }
    std::size_t use_count() const noexcept { return block_ ? block_->count : 0; }

    template <class U>
    bool operator==(const SharedRef<U>& other) const noexcept {
        return value_ == other.get();
    }
    bool operator==(std::nullptr_t) const noexcept { return value_ == nullptr; }

private:
    template <class U>
    friend class SharedRef;
    template <class U, class... Args>
    friend SharedRef<U> make_shared_ref(Args&&... args);

    void retain() noexcept {
        if (block_) ++block_->count;
    }
    void release() noexcept {
        if (block_ && --block_->count == 0) delete block_;
    }

    shared_ref_detail::Block* block_ = nullptr;
    T* value_ = nullptr;
};

// The value and its count in one allocation.
template <class T, class... Args>
SharedRef<T> make_shared_ref(Args&&... args) {
    using Value = std::remove_const_t<T>;
    auto* box = new shared_ref_detail::Box<Value>(std::forward<Args>(args)...);
    SharedRef<T> ref;
    ref.block_ = box;
    ref.value_ = &box->value;
    return ref;
}

}  // namespace vantorel
