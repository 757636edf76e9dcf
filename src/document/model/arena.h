#pragma once
// The memory a document model is read into: its texts, its item and piece
// lists and the records its pieces share (run formats, wrapper lists,
// copied elements). Everything in it lives exactly as long as the arena and
// never moves, so the model points into it with plain pointers, spans and
// string views. Filled by one reading on one thread; read-only afterwards,
// so any number of threads may then read what it holds.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// Memory mapped for an arena in large pieces: `bytes` (a multiple of
// arena_huge_block) aligned to it and advised for huge pages, so that
// touching it costs one page fault per piece rather than one per 4 KB.
// Null when the system gives none.
std::byte* map_arena_block(std::size_t bytes);
void unmap_arena_block(std::byte* block, std::size_t bytes);
inline constexpr std::size_t arena_huge_block = std::size_t{2} << 20;

class ModelArena {
public:
    ModelArena() = default;
    ModelArena(const ModelArena&) = delete;
    ModelArena& operator=(const ModelArena&) = delete;
    ~ModelArena() {
        for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it) it->destroy(it->object);
        for (std::byte* block : mapped_) unmap_arena_block(block, arena_huge_block);
    }

    // A T built in the arena; destroyed with it when T needs destroying.
    template <class T, class... Args>
    T* make(Args&&... args) {
        void* at = allocate(sizeof(T), alignof(T));
        T* object = ::new (at) T(std::forward<Args>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            try {
                cleanups_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
            } catch (...) {
                object->~T();
                throw;
            }
        }
        return object;
    }

    // A copy of values that need no destroying.
    template <class T>
    requires(std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>) std::span<const T> copy(
        std::span<const T> values) {
        if (values.empty()) return {};
        void* at = allocate(values.size_bytes(), alignof(T));
        std::memcpy(at, values.data(), values.size_bytes());
        return {static_cast<const T*>(at), values.size()};
    }

    // A copy of the text; never null, also when empty.
    std::string_view text(std::string_view text) {
        char* at = static_cast<char*>(allocate(text.empty() ? 1 : text.size(), 1));
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        return {at, text.size()};
    }

    // The nodes, kept by the arena; empty without storage.
    std::span<const XmlNode> nodes(std::vector<XmlNode> nodes) {
        if (nodes.empty()) return {};
        return *make<std::vector<XmlNode>>(std::move(nodes));
    }

private:
    struct Cleanup {
        void* object;
        void (*destroy)(void*);
    };
    // Blocks of one size (larger requests get one of their own), not the
    // geometric growth of std::pmr::monotonic_buffer_resource: its blocks of
    // many megabytes are mapped afresh and faulted in by every comparison
    // (about 0.6× the time; bench/NOTES.md, "Arena blocks of one size").
    static constexpr std::size_t block_size = 64 * 1024;
    // Past this many heap blocks (a body, not a note or a header) the arena
    // takes mapped pieces of arena_huge_block, one page fault each (about 0.64×
    // the processor time on the four-times pair; bench/NOTES.md, "Mapped arena
    // pieces").
    static constexpr std::size_t heap_blocks = 16;

    // Room for `bytes` bytes aligned to `alignment` (a power of two, at most
    // that of std::max_align_t).
    void* allocate(std::size_t bytes, std::size_t alignment) {
        std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (!current_ || at + bytes > current_size_) {
            if (bytes > block_size / 4) return large_.emplace_back(new std::byte[bytes]).get();
            new_block();
            at = 0;
        }
        used_ = at + bytes;
        return current_ + at;
    }

    void new_block() {
        if (blocks_.size() >= heap_blocks) {
            mapped_.reserve(mapped_.size() + 1);
            if (std::byte* block = map_arena_block(arena_huge_block)) {
                mapped_.push_back(block);
                current_ = block;
                current_size_ = arena_huge_block;
                return;
            }
        }
        current_ = blocks_.emplace_back(new std::byte[block_size]).get();
        current_size_ = block_size;
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;  // from the heap
    std::vector<std::byte*> mapped_;                    // map_arena_block's, of arena_huge_block each
    std::vector<std::unique_ptr<std::byte[]>> large_;   // one request each
    std::byte* current_ = nullptr;                      // the block being filled
    std::size_t current_size_ = 0;
    std::size_t used_ = 0;  // bytes used of the current block
    std::vector<Cleanup> cleanups_;
};

}  // namespace vantorel
