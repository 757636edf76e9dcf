/*
 * Stands in for the parts of Windows that the integration talks to, so its tests need no registry,
 * shell or package service. A test fills the public fields with the answers it wants, calls the
 * integration, and reads back what was recorded: notices, package calls and ended processes. The
 * last struct ties the fakes to one integration. Most answers are fixed by the fields; a
 * successful package removal is the one call that changes what a later call finds.
 */
#pragma once
// Windows as the integration sees it, in memory: the running program's
// path, full-path names, the association notices, which files exist, the
// installed packages and the processes with their modules.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/kit/install/explorer_menu.h"
#include "ui/kit/install/menu_package.h"
#include "ui/kit/install/registry.h"

namespace vantorel::testing {

class FakeShell final : public WindowsShell {
public:
    // An empty path makes the lookup fail with access denied, so a test can reach that branch by
    // clearing one field.
    OsResult<std::string> program_path() override {
        if (program.empty()) return std::unexpected(OsError{kErrorAccessDenied});
        return program;
    }
    // A path without an entry in the map is returned as it came, so a test lists just the names
    // that expand to something else.
    std::optional<std::string> full_path_name(std::string_view path) override {
        const auto found = full_paths.find(std::string(path));
        if (found != full_paths.end()) return found->second;
        return std::string(path);
    }
    void association_changed() override { ++notices; }
    bool is_file(std::string_view path) override { return files.contains(std::string(path)); }

    std::string program = R"(C:\Program Files\Vantorel\vantorel-ui.exe)";
    std::map<std::string, std::string> full_paths;
    std::set<std::string> files;
    int notices = 0;
};

class FakeDeployment final : public PackageDeployment {
public:
    struct Package {
        std::string name;
        std::string full_name;
    };

    // The call is logged before the failure is looked at, so a refused listing appears in the log
    // too.
    OsResult<std::vector<PackageEntry>> find_packages() override {
        calls.push_back("find");
        if (list_failure) return std::unexpected(OsError{*list_failure});
        std::vector<PackageEntry> out;
        for (const Package& package : installed) out.push_back({std::nullopt, package.name, package.full_name});
        return out;
    }
    // The package leaves the list only when the result reports success: an extended code of zero
    // or more and no wait error. After a failed removal the next search still finds it.
    OsResult<DeploymentWait> remove_package(std::string_view full_name) override {
        calls.push_back("remove " + std::string(full_name));
        if (remove_result.extended_code >= 0 && !remove_result.wait_error)
            std::erase_if(installed, [&](const Package& package) { return package.full_name == full_name; });
        return remove_result;
    }
    // Logs the call and gives the prepared result. The package is not added to the installed list,
    // so a test that needs it found later has to put it there.
    OsResult<DeploymentWait> add_package(std::string_view package_uri, std::string_view external_location) override {
        calls.push_back("add " + std::string(package_uri) + " at " + std::string(external_location));
        return add_result;
    }

    std::vector<Package> installed;
    std::optional<std::uint32_t> list_failure;
    DeploymentWait add_result;
    DeploymentWait remove_result;
    std::vector<std::string> calls;
};

class FakeProcesses final : public ProcessSnapshots {
public:
    struct Process {
        std::uint32_t pid;
        std::string exe;
        std::optional<std::vector<std::string>> modules;  // none: no snapshot
    };

    std::optional<std::vector<ProcessEntry>> processes() override {
        if (!snapshot) return std::nullopt;
        std::vector<ProcessEntry> out;
        for (const Process& process : running) out.push_back({process.pid, process.exe});
        return out;
    }
    // An unknown process id gives the same answer as a process whose modules cannot be read.
    std::optional<std::vector<std::string>> modules(std::uint32_t pid) override {
        for (const Process& process : running)
            if (process.pid == pid) return process.modules;
        return std::nullopt;
    }
    // Records the request and reports success, but the process stays in the running list.
    bool terminate(std::uint32_t pid, std::uint32_t exit_code) override {
        ended.push_back({pid, exit_code});
        return true;
    }

    bool snapshot = true;
    std::vector<Process> running;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ended;
};

// A Windows with nothing registered and no package files beside the program.
struct FakeWindows {
    InMemoryHive hive;
    FakeShell shell;
    FakeDeployment packages;
    FakeProcesses processes;
    // Declared last because members are initialised in order and this one is built from the four
    // above.
    WindowsIntegration integration{hive, shell, packages, processes};
};

}  // namespace vantorel::testing
