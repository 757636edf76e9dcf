/*
 * Registers and removes the sparse menu package and ends the surrogate processes that keep the
 * shell extension loaded. File paths start from the program's folder, which windows_parent cuts
 * out by text alone, without asking the file system. Registration checks that both files are
 * there, removes the older-named package through remove_packaged_menu, then adds the new one. A
 * deployment step can fail in two ways: the call itself returns an OsError, or its wait ends in a
 * result that deployment_failure turns into an error.
 */
#include "ui/kit/install/menu_package.h"

#include <fmt/format.h>

#include "support/base/text_rules.h"

namespace vantorel {
namespace {

constexpr std::uint32_t kCertUntrustedRoot = 0x800B0109;
constexpr std::uint32_t kCertChaining = 0x800B010A;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Without a NUL, find gives npos and substr keeps the whole text.
std::string_view up_to_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::optional<std::string> windows_parent(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && is_separator(path[end - 1])) --end;
    std::size_t at = end;
    while (at > 0 && !is_separator(path[at - 1])) --at;
    // "C:\" is trimmed to "C:", which holds no separator, so at reaches 0 and there is no parent.
    if (at == 0 || at == end) return std::nullopt;
    std::size_t folder_end = at - 1;
    // The separator of a root stays: "C:\x" has the folder "C:\".
    while (folder_end > 0 && is_separator(path[folder_end - 1])) --folder_end;
    if (folder_end == 0) return std::string(path.substr(0, 1));
    // For "C:\x", at is 3 and folder_end is 2; taking three characters keeps the separator, since
    // "C:" alone would mean the drive's current folder.
    if (folder_end == 2 && path[1] == ':') return std::string(path.substr(0, 3));
    return std::string(path.substr(0, folder_end));
}

std::optional<Error> deployment_failure(const DeploymentWait& wait) {
    std::uint32_t code = 0;
    std::string message;
    if (wait.wait_error) {
        code = *wait.wait_error;
        message = system_message(code);
    } else {
        // The code is signed: 0x800B0109 arrives as -2146762487, counts as a failure, and is cast
        // back to unsigned for the comparison and the hex text below.
        if (wait.extended_code >= 0) return std::nullopt;
        code = static_cast<std::uint32_t>(wait.extended_code);
        message = wait.error_text.value_or("");
    }
    if (code == kCertUntrustedRoot || code == kCertChaining)
        return Error(
            "the package's certificate is not trusted on this computer; import Vantorel.cer from the release into the "
            "local machine's \"Trusted People\" store (see the README), then register again");
    return Error(fmt::format("{} (0x{:08X})", message, code));
}

Result<bool> register_packaged_menu(PackageDeployment& deployment, WindowsFiles& files, std::string_view program_path) {
    const std::optional<std::string> folder = windows_parent(program_path);
    if (!folder) return fail("the executable has no folder");
    const auto beside = [&](std::string_view name) {
        return folder->ends_with('\\') ? *folder + std::string(name) : *folder + "\\" + std::string(name);
    };
    const std::string package = beside(kMenuPackageFile);
    // Checked before anything is removed, so a copy without these files leaves an older package in
    // place.
    if (!files.is_file(package) || !files.is_file(beside(kShellExtensionFile))) return false;
    const std::string_view older[] = {kOlderMenuPackageName};
    if (Status removed = remove_packaged_menu(deployment, older); !removed) return std::unexpected(removed.error());
    OsResult<DeploymentWait> added = deployment.add_package(package, *folder);
    if (!added) return fail(os_error(added.error()));
    if (std::optional<Error> failure = deployment_failure(*added))
        return fail(std::move(*failure).context("registering the Windows 11 menu entry"));
    return true;
}

Status remove_packaged_menu(PackageDeployment& deployment, std::span<const std::string_view> names) {
    OsResult<std::vector<PackageEntry>> packages = deployment.find_packages();
    if (!packages) return fail(os_error(packages.error()));
    for (const PackageEntry& package : *packages) {
        // An unreadable id stops the whole removal, even if the package is unrelated; packages
        // removed earlier stay removed.
        if (package.id_error) return fail(os_error(*package.id_error));
        for (std::string_view name : names) {
            if (!package.name || *package.name != name) continue;
            // Looked at only after the name matched, so an unreadable full name on another package
            // does not stop the removal.
            if (!package.full_name) return fail(os_error(package.full_name.error()));
            OsResult<DeploymentWait> removed = deployment.remove_package(*package.full_name);
            if (!removed) return fail(os_error(removed.error()));
            if (std::optional<Error> failure = deployment_failure(*removed))
                return fail(std::move(*failure).context("removing the Windows 11 menu entry"));
            // The package is gone, so a name repeated in the list must not remove it again.
            break;
        }
    }
    return {};
}

void stop_shell_extension_hosts(ProcessSnapshots& snapshots, std::string_view program_path) {
    const std::optional<std::string> folder = windows_parent(program_path);
    if (!folder) return;
    const std::string target =
        unicode_lower(folder->ends_with('\\') ? *folder + std::string(kShellExtensionFile)
                                              : *folder + "\\" + std::string(kShellExtensionFile));
    const std::optional<std::vector<ProcessEntry>> processes = snapshots.processes();
    if (!processes) return;
    std::vector<std::uint32_t> hosts;
    for (const ProcessEntry& process : *processes)
        if (equal_ignoring_ascii_case(up_to_nul(process.exe_file), "dllhost.exe")) hosts.push_back(process.pid);
    for (const std::uint32_t pid : hosts) {
        const std::optional<std::vector<std::string>> modules = snapshots.modules(pid);
        // A surrogate whose modules cannot be listed is left running, and the others are still
        // checked.
        if (!modules) continue;
        bool holds = false;
        for (const std::string& module : *modules) {
            // The whole path is compared, so a surrogate holding another folder's copy of the
            // extension keeps running.
            if (unicode_lower(up_to_nul(module)) == target) {
                holds = true;
                break;
            }
        }
        if (holds) (void)snapshots.terminate(pid, 1);
    }
}

}  // namespace vantorel
