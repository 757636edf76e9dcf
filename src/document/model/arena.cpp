#include "document/model/arena.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vantorel {

#if defined(__linux__)

std::byte* map_arena_block(std::size_t bytes) {
    // Mapped with room to spare and trimmed to an aligned piece: only an
    // aligned piece can be backed by huge pages.
    const std::size_t room = bytes + arena_huge_block;
    void* mapped = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + arena_huge_block - 1) & ~(std::uintptr_t{arena_huge_block} - 1);
    if (aligned != start) ::munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + bytes;
    if (start + room != end) ::munmap(reinterpret_cast<void*>(end), start + room - end);
    // Only advice: without huge pages the block works as well, faulted in 4 KB at a time.
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<std::byte*>(aligned);
}

void unmap_arena_block(std::byte* block, std::size_t bytes) { ::munmap(block, bytes); }

#else

std::byte* map_arena_block(std::size_t) { return nullptr; }

void unmap_arena_block(std::byte*, std::size_t) {}

#endif

}  // namespace vantorel
