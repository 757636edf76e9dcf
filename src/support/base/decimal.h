#pragma once
// Decimal numbers as documents and records write them: an optional sign and
// plain digits. Anything else (spaces, fractions, units, overflow) is no
// number, and the callers treat it as absent. Independent of the locale.

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace vantorel {

// An optional leading sign ("-" only for signed types) followed by decimal
// digits, the whole value within T's range; none otherwise.
template <typename T>
std::optional<T> parse_decimal(std::string_view text) {
    static_assert(std::is_integral_v<T>);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        if (negative && !std::is_signed_v<T>) return std::nullopt;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Read the magnitude wide, so that the most negative value fits.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (negative && magnitude != 0) {
        const auto limit =
            static_cast<std::uint64_t>(-(static_cast<std::int64_t>(std::numeric_limits<T>::min()) + 1)) + 1;
        if (magnitude > limit) return std::nullopt;
        return static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(magnitude);
}

// A signed 32-bit twips or similar value.
inline std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_decimal<std::int32_t>(text); }

}  // namespace vantorel
