#pragma once
// Content hashes: 64-bit FNV-1a of a file's bytes written as 16 lowercase
// hexadecimal digits. They name comment files and review files and identify
// project versions, so they must never change.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

// 64-bit FNV-1a, fed piece by piece.
struct Fnv1a64 {
    std::uint64_t hash = 14695981039346656037ull;

    void add_byte(std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    void add(std::string_view bytes) {
        for (char c : bytes) add_byte(static_cast<std::uint8_t>(c));
    }
};

std::uint64_t fnv1a_64(std::string_view bytes);

// 16 lowercase hexadecimal digits, zero-padded.
std::string hash_hex(std::uint64_t hash);

// The content hash that names comment and review files.
inline std::string content_hash(std::string_view bytes) { return hash_hex(fnv1a_64(bytes)); }

// Whether the text is a content hash as hash_hex writes it: 16 lowercase
// hexadecimal digits.
bool is_hash_hex(std::string_view text);

}  // namespace vantorel
