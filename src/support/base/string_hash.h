#pragma once
// Hashing for maps keyed by std::string that are looked up with string views.

#include <cstddef>
#include <functional>
#include <string_view>

namespace vantorel {

struct TransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace vantorel
