#pragma once
// The definition of the `vantorel` command line as plain data: every command
// with its descriptions, arguments, groups and subcommands, in the order help
// shows them. Parsing, help and the conversion into records all read it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

inline constexpr const char* kVantorelVersion = "0.21.0";

// What an argument's value must be. The parser refuses an empty path, a text
// that is not valid UTF-8 and a number that is not decimal 0 to 4294967295.
enum class ArgKind { Path, Text, Number, Flag };

struct ArgSpec {
    // Also the name of the record field that receives the value.
    std::string id{};
    bool positional = false;
    // Options only: the long name without "--", and at most one short letter.
    std::string long_name{};
    char short_name = 0;
    std::string value_name{};
    ArgKind kind = ArgKind::Text;
    bool required = false;
    // An option: each occurrence adds one value. A positional: takes every
    // further positional value.
    bool repeatable = false;
    std::optional<std::string> default_value{};
    // Ids of arguments this one needs, and of those it cannot be given with.
    // A default does not count as given.
    std::vector<std::string> needs{};
    std::vector<std::string> conflicts{};
    // Required unless the argument of this id is given.
    std::optional<std::string> required_unless{};
    std::string help{};  // empty: none
};

// A group is required when at least one member must be given, and multiple
// when more than one may be.
struct GroupSpec {
    std::string id{};
    std::vector<std::string> members{};
    bool required = false;
    bool multiple = true;
};

struct CommandSpec {
    std::string name{};
    std::string about{};       // shown by -h and in the parent's list of subcommands
    std::string long_about{};  // shown by --help; empty: the short one
    std::optional<std::string> version{};
    // A subcommand must follow; nothing at all after the command shows its help
    // and still counts as a usage error.
    bool subcommand_required = false;
    std::vector<ArgSpec> args{};
    std::vector<GroupSpec> groups{};
    std::vector<CommandSpec> subcommands{};
};

// The whole definition: the root and every subcommand below it.
CommandSpec cli_command();

// The argument of that id, or null.
const ArgSpec* find_arg(const CommandSpec& command, std::string_view id);

// The subcommand of that name (exact, case-sensitive), or null.
const CommandSpec* find_subcommand(const CommandSpec& command, std::string_view name);

}  // namespace vantorel
