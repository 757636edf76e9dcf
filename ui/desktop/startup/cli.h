#pragma once
// The desktop program's command line: its definition, the parsed record and
// the launch action it turns into.

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "front_ends/cli/definition.h"
#include "front_ends/cli/parse.h"
#include "ui/kit/ipc/request.h"

namespace vantorel {

// The parsed command line. (`register_` because `register` is a keyword.)
struct DesktopCli {
    std::vector<std::filesystem::path> paths;
    std::vector<std::filesystem::path> add;
    std::optional<std::filesystem::path> review;
    bool register_ = false;
    bool unregister = false;
    bool compare = false;

    bool operator==(const DesktopCli&) const = default;
};

struct RegisterAction {
    bool operator==(const RegisterAction&) const = default;
};
struct UnregisterAction {
    bool operator==(const UnregisterAction&) const = default;
};
struct LaunchDocuments {
    std::vector<std::filesystem::path> documents;  // absolute: positional first, then "--add"
    std::optional<std::filesystem::path> review;
    bool compare = false;  // accepted and ignored

    bool operator==(const LaunchDocuments&) const = default;
};

using LaunchAction = std::variant<RegisterAction, UnregisterAction, LaunchDocuments>;

// "vantorel-ui" 0.21.0 with its six arguments, conflicts and group.
CommandSpec build_cli_command();

// The record, or the text to show and the status to end with (help and
// version 0 on standard output, a refused command line 2 on standard error).
// `args` are the arguments after the program's path.
std::variant<DesktopCli, CliExit> parse_cli(const std::vector<std::string>& args);

// Joined to the folder, "." and ".." resolved by the text alone. An empty
// path, and a path that carries the verbatim prefix, stay as they are.
std::filesystem::path make_absolute(const std::filesystem::path& path, const std::filesystem::path& folder);

// Register wins over everything, then Unregister; else Launch with the
// documents made absolute against `folder` (the current folder).
LaunchAction launch_action_from_cli(DesktopCli cli, const std::filesystem::path& folder);

// What a launch hands to a running instance: the review document, to be
// reviewed on its own there too; else the documents (none: the window only
// comes forward).
InstanceRequest request_to_hand_over(const LaunchDocuments& launch);

}  // namespace vantorel
