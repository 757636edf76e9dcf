#pragma once
// The Windows 11 menu package: the sparse package Vantorel.ExplorerMenu
// (Vantorel.msix beside the program, with the shell extension
// vantorel_shell.dll) registered for the current user with the program's
// folder as its external location, removed again, and the COM surrogate
// processes that hold this folder's shell extension ended. The package
// manager and the process snapshots are interfaces: the Windows runtime's on
// Windows, fakes in the tests.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"
#include "ui/kit/install/registry.h"

namespace vantorel {

inline constexpr std::string_view kMenuPackageName = "Vantorel.ExplorerMenu";
inline constexpr std::string_view kOlderMenuPackageName = "Brindlework.ExplorerMenu";
inline constexpr std::string_view kMenuPackageFile = "Vantorel.msix";
inline constexpr std::string_view kShellExtensionFile = "vantorel_shell.dll";

// The outcome of waiting for a package operation.
struct DeploymentWait {
    std::optional<std::uint32_t> wait_error;  // the wait itself failed with this code
    std::int32_t extended_code = 0;           // ExtendedErrorCode; not negative is success
    std::optional<std::string> error_text;    // ErrorText; none when it cannot be read
};

// One installed package as the package list gives it.
struct PackageEntry {
    std::optional<OsError> id_error;       // reading the package's id fails
    std::optional<std::string> name;       // none: the id's Name cannot be read
    OsResult<std::string> full_name = {};  // the id's FullName
};

class PackageDeployment {
public:
    virtual ~PackageDeployment() = default;
    // The current user's packages (FindPackagesByUserSecurityId with an
    // empty id), in the order listed.
    virtual OsResult<std::vector<PackageEntry>> find_packages() = 0;
    // RemovePackageAsync, waited for.
    virtual OsResult<DeploymentWait> remove_package(std::string_view full_name) = 0;
    // AddPackageByUriAsync with the package file's and the external
    // location's URIs (taken unchanged) and ForceUpdateFromAnyVersion,
    // waited for.
    virtual OsResult<DeploymentWait> add_package(std::string_view package_uri, std::string_view external_location) = 0;
};

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string exe_file;  // as the snapshot holds it: up to its first NUL counts
};

class ProcessSnapshots {
public:
    virtual ~ProcessSnapshots() = default;
    // None when no snapshot can be taken.
    virtual std::optional<std::vector<ProcessEntry>> processes() = 0;
    // The full paths of the process's modules; none when no snapshot can be taken.
    virtual std::optional<std::vector<std::string>> modules(std::uint32_t pid) = 0;
    // Opens the process for termination and ends it; false on any failure.
    virtual bool terminate(std::uint32_t pid, std::uint32_t exit_code) = 0;
};

// The file facts the package step asks of a Windows path.
class WindowsFiles {
public:
    virtual ~WindowsFiles() = default;
    // Exists and is a file (a folder of that name does not count).
    virtual bool is_file(std::string_view path) = 0;
};

// The folder part of a Windows path (before its last "\" or "/"); none for
// a path without one and for a root ("C:\", "\").
std::optional<std::string> windows_parent(std::string_view path);

// None when the operation succeeded; else its failure: the certificate
// advice for an untrusted signing certificate, otherwise "{message}
// (0x{code:08X})".
std::optional<Error> deployment_failure(const DeploymentWait& wait);

// True when registered, false when skipped because a file is missing.
Result<bool> register_packaged_menu(PackageDeployment& deployment, WindowsFiles& files, std::string_view program_path);

// Removes every installed package whose name equals one of the names exactly.
Status remove_packaged_menu(PackageDeployment& deployment, std::span<const std::string_view> names);

// Ends (exit code 1) each dllhost.exe that has this folder's
// vantorel_shell.dll loaded; reports nothing.
void stop_shell_extension_hosts(ProcessSnapshots& snapshots, std::string_view program_path);

}  // namespace vantorel
