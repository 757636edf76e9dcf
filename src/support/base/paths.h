#pragma once
// When two paths name the same thing. There are two questions, each with
// one answer here: whether writing to one would replace the file the other
// names (same_file, asked of outputs and inputs), and whether two paths are
// written alike (same_path_text, asked where nothing is looked up on disk,
// such as the window's checks of its slots and a tool's two spellings of
// one output). Also the names shown for a path's file, which the reports,
// the projects and the check for untracked changes all give alike.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// Whether the two paths name the same file: when both exist, the same file
// by identity (device and inode, links followed, so a symbolic or a hard
// link to a file is that file); otherwise the same place once each is made
// absolute and the part of it that exists resolved, the rest compared
// component by component ("." and trailing separators not counted; ".."
// after a folder that does not exist is not folded, since nothing says
// where it leads).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether the two paths are written alike: "/" and "\" both separate
// components; repeated separators, a trailing separator and "." components
// (except a leading one) do not count; a drive letter matches in either
// case; every other character, letter case included, must be equal.
// Nothing is looked up on disk.
bool same_path_text(std::string_view a, std::string_view b);

inline bool same_path_text(const std::filesystem::path& a, const std::filesystem::path& b) {
    return same_path_text(std::string_view(a.native()), std::string_view(b.native()));
}

// The last component of a path as text (invalid bytes as U+FFFD); the whole
// path when it ends in ".." or is a root.
std::string path_file_name_text(const std::filesystem::path& path);

// The name before its last "."; the whole name when that "." is its first character.
std::string file_stem(std::string_view name);

// The extension of the path's last component, lower-cased (ASCII); empty
// when it has none (a name whose only dot is its first character, "..").
// The exports tell their formats by it.
std::string export_extension(const std::filesystem::path& path);

}  // namespace vantorel
