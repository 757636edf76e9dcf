/*
 * Keeps pieces in one slot inside the list or, beyond one, in a heap block. While heap_ is null
 * the slot is in use and capacity_ is 1; release, take and reserve must change both together.
 */
#include "model/model.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <new>
#include <utility>

namespace vantorel {

RunPieceList::RunPieceList(const RunPieceList& other) {
    // A heap list holding one piece is copied into the slot, without allocating.
    reserve(other.size_);
    for (const RunPiece& piece : other) emplace_back() = piece;
}

RunPieceList::RunPieceList(RunPieceList&& other) noexcept { take(other); }

void RunPieceList::take(RunPieceList& other) noexcept {
    if (other.heap_) {
        heap_ = std::exchange(other.heap_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 1);
    } else if (other.size_ == 1) {
        ::new (&first_) RunPiece(std::move(other.first_));
        size_ = 1;
        // The moved-from piece still needs destroying.
        other.clear();
    }
}

RunPieceList& RunPieceList::operator=(const RunPieceList& other) {
    if (this != &other) {
        // Copying first leaves this list intact if the copy throws.
        RunPieceList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

RunPieceList& RunPieceList::operator=(RunPieceList&& other) noexcept {
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

RunPieceList::~RunPieceList() { release(); }

void RunPieceList::release() {
    clear();
    if (heap_) std::allocator<RunPiece>().deallocate(heap_, capacity_);
    heap_ = nullptr;
    capacity_ = 1;
}

void RunPieceList::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    // Sizes are stored in 32 bits.
    if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("RunPieceList::reserve");
    RunPiece* moved = std::allocator<RunPiece>().allocate(capacity);
    RunPiece* old = data();
    // heap_ changes only after this loop, so the old storage can still be freed.
    for (std::size_t i = 0; i < size_; ++i) {
        ::new (moved + i) RunPiece(std::move(old[i]));
        old[i].~RunPiece();
    }
    if (heap_) std::allocator<RunPiece>().deallocate(heap_, capacity_);
    heap_ = moved;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

}  // namespace vantorel
