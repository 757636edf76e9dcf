#pragma once
// The folders where the application keeps its own data. (The atomic writer
// of kept files, write_file_atomically, is base/file.h's.)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/project/project.h"
#include "support/base/file.h"
#include "support/base/result.h"

namespace vantorel {

struct DataDirs {
    std::filesystem::path primary;              // where the data is kept now
    std::vector<std::filesystem::path> legacy;  // older folders an item may still sit in

    bool operator==(const DataDirs&) const = default;
};

// From APPDATA and LOCALAPPDATA when LOCALAPPDATA is set; otherwise, off
// Windows, $XDG_DATA_HOME/Vantorel or ~/.local/share/Vantorel (on Windows
// nothing). Nothing is created or tested.
std::optional<DataDirs> app_data_dirs();

// VANTOREL_REVIEWS_DIR as it stands when set, else the data folder's "reviews".
std::optional<std::filesystem::path> default_reviews_dir();

// ".vantorel/reviews" beside the project file.
std::filesystem::path reviews_dir(const Project& project);

}  // namespace vantorel
