#pragma once
// Texts joined into one UTF-16 text, as ICU's iterators and the
// bidirectional algorithm read them, each unit knowing the character of
// which texts it is part.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The character a UTF-16 unit is part of: its text, its first byte there
// and its value.
struct Utf16Origin {
    std::size_t text = 0;
    std::size_t byte = 0;
    char32_t c = 0;
};

struct JoinedUtf16 {
    std::u16string units;
    std::vector<Utf16Origin> origins;  // one per unit
};

// The UTF-8 texts one after another in UTF-16.
JoinedUtf16 joined_utf16(std::span<const std::string_view> texts);

}  // namespace vantorel
