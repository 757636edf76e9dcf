/*
 * Computes 64-bit FNV-1a in one call, formats it at fixed width, and recognises that form by
 * length and digits, refusing upper-case hex.
 */
#include "support/base/content_hash.h"

#include <fmt/format.h>

namespace vantorel {

std::uint64_t fnv1a_64(std::string_view bytes) {
    Fnv1a64 h;
    h.add(bytes);
    return h.hash;
}

std::string hash_hex(std::uint64_t hash) { return fmt::format("{:016x}", hash); }

bool is_hash_hex(std::string_view text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace vantorel
