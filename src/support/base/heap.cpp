#include "support/base/heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#endif

namespace vantorel {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

// Set once the program has asked for its heap to be set up; until then a
// thread leaves its heap as the allocator made it.
std::atomic<bool> heap_prepared{false};

}  // namespace

// About 0.76× the processor time of a comparison (bench/NOTES.md, "The process
// heap prepared").
void prepare_process_heap() {
    // One extension of the program break per step, rather than one per
    // 128 KB: fewer calls that take the address space's lock, which a
    // second reading thread's page faults otherwise wait for.
    constexpr int kGrowthStep = 64 << 20;
    if (::mallopt(M_TOP_PAD, kGrowthStep) != 1) return;
    // Blocks below the threshold for separate mappings, taken until the
    // break moves: the heap then has its first full step, advised below. A
    // few suffice (before this the heap holds little more than 128 KB).
    constexpr std::size_t kBlock = std::size_t{96} << 10;
    void* const before = ::sbrk(0);
    if (before == reinterpret_cast<void*>(-1)) return;
    std::array<void*, 8> held{};
    for (void*& block : held) {
        if (::sbrk(0) != before) break;
        block = std::malloc(kBlock);
        if (!block) break;
    }
    for (void* block : held) std::free(block);
    void* const after = ::sbrk(0);
    if (after == reinterpret_cast<void*>(-1)) return;
    // Only the part between the old and the new break, which the allocator
    // alone uses; only whole aligned pieces can be backed by huge pages.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after) & ~(kHugePage - 1);
    // Only advice: without huge pages the heap works as before.
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    heap_prepared.store(true, std::memory_order_release);
}

void prepare_thread_heap() {
    // A thread's own heap is one mapping of the allocator's heap size,
    // aligned to that size (64 MB where a long has 64 bits): the block just
    // taken tells which.
    if (sizeof(long) != 8 || !heap_prepared.load(std::memory_order_acquire)) return;
    constexpr std::uintptr_t kThreadHeap = std::uintptr_t{2} * 4 * 1024 * 1024 * sizeof(long);
    void* const probe = std::malloc(1);
    if (!probe) return;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    const void* const brk = ::sbrk(0);
    // Below the break it is the main heap, which is advised already.
    if (brk != reinterpret_cast<void*>(-1) && at < reinterpret_cast<std::uintptr_t>(brk)) {
        std::free(probe);
        return;
    }
    ::madvise(reinterpret_cast<void*>(at & ~(kThreadHeap - 1)), kThreadHeap, MADV_HUGEPAGE);
    std::free(probe);
}

#else

void prepare_process_heap() {}
void prepare_thread_heap() {}

#endif

}  // namespace vantorel
