#pragma once
// Whether two paths name the same place by their text, the rule the
// settings and the window's checks share: "/" and "\" both separate
// components; repeated separators, a trailing separator and "." components
// (except a leading one) do not count; a drive letter matches in either case;
// every other character, letter case included, must be equal. Nothing is
// looked up on disk.

#include <filesystem>
#include <string_view>

namespace vantorel {

bool same_path_text(std::string_view a, std::string_view b);

inline bool same_path_text(const std::filesystem::path& a, const std::filesystem::path& b) {
    return same_path_text(std::string_view(a.native()), std::string_view(b.native()));
}

}  // namespace vantorel
