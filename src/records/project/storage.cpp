#include "records/project/storage.h"

#include <cstdlib>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

const char* environment(const char* name) { return std::getenv(name); }

}  // namespace

std::optional<DataDirs> app_data_dirs() {
    const char* local = environment("LOCALAPPDATA");
    const char* roaming = environment("APPDATA");
    if (local) {
        const fs::path local_path(local);
        if (roaming)
            return DataDirs{fs::path(roaming) / "Vantorel", {local_path / "Vantorel", local_path / "Brindlework"}};
        return DataDirs{local_path / "Vantorel", {local_path / "Brindlework"}};
    }
#ifdef _WIN32
    (void)roaming;
    return std::nullopt;
#else
    // Off Windows these variables are the exception: APPDATA alone gives no
    // data folder, so the XDG one serves as it does without either.
    // The XDG base directories: a relative $XDG_DATA_HOME is to be ignored.
    if (const char* data_home = environment("XDG_DATA_HOME"); data_home && fs::path(data_home).is_absolute())
        return DataDirs{fs::path(data_home) / "Vantorel", {}};
    if (const char* home = environment("HOME"); home && *home)
        return DataDirs{fs::path(home) / ".local" / "share" / "Vantorel", {}};
    return std::nullopt;
#endif
}

std::optional<fs::path> default_reviews_dir() {
    if (const char* folder = environment("VANTOREL_REVIEWS_DIR")) return fs::path(folder);
    if (auto dirs = app_data_dirs()) return dirs->primary / "reviews";
    return std::nullopt;
}

fs::path reviews_dir(const Project& project) { return project_folder(project) / app_folder_name / "reviews"; }

}  // namespace vantorel
