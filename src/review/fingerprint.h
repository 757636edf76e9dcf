#pragma once
// Content hashes and change fingerprints. A fingerprint identifies a change
// by its story and the content and marks of its block, so that review
// entries and issue links find their change again when the numbering moves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/model.h"
#include "view/changes.h"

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

// The fingerprint of a paragraph change of story `story`; `part` is the
// change's position among the separately listed changes of that paragraph
// (from 0), none when the paragraph is one change.
std::string change_fingerprint(std::size_t story, const PreviewParagraph& paragraph, std::optional<std::size_t> part);
// The fingerprint of a changed table row of story `story`.
std::string change_fingerprint(std::size_t story, const PreviewRow& row);
std::string change_fingerprint(const BlockChange& change);

// The fingerprints of a document's changes, in change order.
std::vector<std::string> change_fingerprints(const PreviewDocument& preview);

}  // namespace vantorel
