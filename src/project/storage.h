#pragma once
// The atomic writer of every file the program keeps, and the folders where
// the application keeps its own data.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "project/project.h"

namespace vantorel {

// Writes the bytes as the whole file: missing parent folders are created
// ("cannot create {folder}"), the bytes go to the target's name with ".tmp"
// appended, reach the disk and are renamed over the target ("cannot write
// {target}" on failure, the temporary file removed). A reader, and a crash,
// see the old content or the new, never a mix. Takes the buffer over.
Status write_file_atomically(const std::filesystem::path& path, std::string bytes);

// The same for bytes the caller keeps.
Status write_bytes_atomically(const std::filesystem::path& path, std::string_view bytes);

struct DataDirs {
    std::filesystem::path primary;               // where the data is kept now
    std::vector<std::filesystem::path> legacy;  // older folders an item may still sit in

    bool operator==(const DataDirs&) const = default;
};

// From APPDATA and LOCALAPPDATA when either is set (nothing unless
// LOCALAPPDATA is); otherwise, off Windows, $XDG_DATA_HOME/Vantorel or
// ~/.local/share/Vantorel. Nothing is created or tested.
std::optional<DataDirs> app_data_dirs();

// VANTOREL_REVIEWS_DIR as it stands when set, else the data folder's "reviews".
std::optional<std::filesystem::path> default_reviews_dir();

// ".vantorel/reviews" beside the project file.
std::filesystem::path reviews_dir(const Project& project);

}  // namespace vantorel
