#pragma once
// The installer framework of a Linux installation. An installed copy lives
// in a folder that holds the install marker:
//   <root>/vantorel-install        the marker (its content is not read)
//   <root>/current -> versions/V   the version the launcher starts
//   <root>/versions/V/vantorel-ui  the program of version V, and its libraries
//   <root>/staged/                 an update downloaded and checked, waiting
// Any other copy has no update manager. The update manager reads the feed's
// release record over HTTPS, checks its signature with the build's release
// key, downloads the package (a ZIP of the version's folder) into staged/
// only once its size and SHA-256 match the record, and checks all of it
// again before it unpacks the package beside the running version, switches
// current over, and starts the new program in place of this process.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/base/result.h"
#include "ui/kit/install/https.h"
#include "ui/kit/install/installer.h"

namespace vantorel {

inline constexpr const char* kInstallMarker = "vantorel-install";
inline constexpr const char* kDesktopProgramName = "vantorel-ui";

struct UpdateSettings {
    std::string feed;         // the release feed's base address; trimmed
    std::string repository;   // "owner/name": its latest release when there is no feed
    std::string release_key;  // the release key's public half, 64 hex digits
    std::string running_version;
    std::filesystem::path program;  // the running program
    HttpsOptions https;
    // Starts the program in place of this process with these arguments;
    // gives back only a failure.
    std::function<Status(const std::filesystem::path&, const std::vector<std::string>&)> start;
};

// The settings this program was built with, for the running program.
UpdateSettings built_update_settings();

// The base address releases are read from; none without a feed and a
// repository.
std::optional<std::string> release_feed_address(const UpdateSettings& settings);

// The installation the program belongs to: the folder with the marker two
// levels above the program's folder, which is one of its versions; none for
// any other copy.
std::optional<std::filesystem::path> installation_root(const std::filesystem::path& program);

// The running program (/proc/self/exe).
Result<std::filesystem::path> running_program_path();

// Replaces this process with the program (execv).
Status exec_program(const std::filesystem::path& program, const std::vector<std::string>& args);

std::unique_ptr<InstallerFramework> linux_installer_framework(UpdateSettings settings);

}  // namespace vantorel
