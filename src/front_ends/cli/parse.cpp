#include "front_ends/cli/parse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "front_ends/cli/convert.h"
#include "front_ends/cli/help.h"
#include "support/base/decimal.h"
#include "support/base/utf8.h"

// Parsing runs in two passes. Our own scan reads the words: it tells options,
// values and positionals apart (CLI11 would take "-x" or "--json" as the
// value of an option, "-2" as a positional, and a value after a flag as the
// flag's), answers -h, --help, -V and the help subcommand, and refuses what
// the grammar has no place for. It hands CLI11 the chosen commands with every
// option spelled "--long VALUE" and the positionals after "--", a form CLI11
// reads one way only, and CLI11 checks the rules: required arguments and
// groups, needs and conflicts, repeats, and the kinds of values. The values
// themselves come from the scan, as typed.

namespace vantorel {
namespace {

struct Occurrence {
    std::size_t arg = 0;  // index into the command's arguments
    std::string value;    // empty for a flag
};

struct Level {
    const CommandSpec* command = nullptr;
    std::vector<Occurrence> options{};
    std::vector<std::string> positionals{};
};

CommandPath path_of(const std::vector<Level>& levels) {
    CommandPath path;
    for (const Level& level : levels) path.push_back(level.command);
    return path;
}

// A word of the command line as a message shows it.
std::string shown(std::string_view word) { return lossy_utf8(word); }

CliExit usage_error(const CommandPath& path, std::string_view message) {
    return {2,
            fmt::format("error: {}\n\nUsage: {}\n\nFor more information, try '--help'.\n", message, usage_line(path))};
}

// Decimal only: "010" is ten and "0x10" no number, whatever CLI11 would make
// of them.
std::optional<std::uint32_t> parse_whole_number(std::string_view text) { return parse_decimal<std::uint32_t>(text); }

bool starts_option(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

std::size_t positional_count(const CommandSpec& command) {
    std::size_t count = 0;
    for (const ArgSpec& arg : command.args) count += arg.positional;
    return count;
}

bool takes_every_further_positional(const CommandSpec& command) {
    for (auto it = command.args.rbegin(); it != command.args.rend(); ++it)
        if (it->positional) return it->repeatable;
    return false;
}

std::optional<std::size_t> find_option(const CommandSpec& command, std::string_view long_name, char short_name) {
    for (std::size_t i = 0; i < command.args.size(); ++i) {
        const ArgSpec& arg = command.args[i];
        if (arg.positional) continue;
        if (short_name ? arg.short_name == short_name : arg.long_name == long_name) return i;
    }
    return std::nullopt;
}

std::string unexpected_argument(const CommandSpec& command, std::string_view word) {
    std::string message = fmt::format("unexpected argument '{}' found", shown(word));
    if (starts_option(word) && positional_count(command) > 0)
        message += fmt::format("; to give '{}' as a value, write it after '--'", shown(word));
    return message;
}

struct Scan {
    std::vector<Level> levels;
    // Index of the first word after the last chosen command.
    std::size_t after_command = 0;
};

// `help` followed by subcommand names: the long help of the command they name.
CliExit help_subcommand(CommandPath path, const std::vector<std::string>& args, std::size_t from) {
    for (std::size_t i = from; i < args.size(); ++i) {
        const CommandSpec* sub = find_subcommand(*path.back(), args[i]);
        if (!sub) return usage_error(path, fmt::format("unrecognized subcommand '{}'", shown(args[i])));
        path.push_back(sub);
    }
    return {0, help_text(path, HelpLength::Long)};
}

std::variant<Scan, CliExit> scan(const CommandSpec& root, const std::vector<std::string>& args) {
    Scan scan;
    scan.levels.push_back({&root});
    bool only_positionals = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        Level& level = scan.levels.back();
        const CommandSpec& command = *level.command;
        if (!only_positionals && word == "--") {
            only_positionals = true;
            continue;
        }
        if (!only_positionals && starts_option(word)) {
            std::optional<std::size_t> index;
            std::optional<std::string> attached;
            if (word[1] == '-') {
                const std::size_t equals = word.find('=');
                const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
                if (equals != std::string::npos) attached = word.substr(equals + 1);
                const bool help = name == "help", version = name == "version" && command.version;
                if ((help || version) && attached)
                    return usage_error(path_of(scan.levels),
                                       fmt::format("unexpected value '{}' for '--{}' found; no more were expected",
                                                   shown(*attached), name));
                if (help) return CliExit{0, help_text(path_of(scan.levels), HelpLength::Long)};
                if (version) return CliExit{0, fmt::format("{} {}\n", command.name, *command.version)};
                index = find_option(command, name, 0);
            } else {
                const char letter = word[1];
                const std::string rest = word.substr(2);
                if (letter == 'h' && rest.empty())
                    return CliExit{0, help_text(path_of(scan.levels), HelpLength::Short)};
                if (letter == 'V' && rest.empty() && command.version)
                    return CliExit{0, fmt::format("{} {}\n", command.name, *command.version)};
                index = find_option(command, {}, letter);
                // "-oFILE" and "-o=FILE" both give FILE.
                if (index && !rest.empty()) attached = rest.front() == '=' ? rest.substr(1) : rest;
            }
            if (!index) return usage_error(path_of(scan.levels), unexpected_argument(command, word));
            const ArgSpec& arg = command.args[*index];
            std::string value;
            if (arg.kind == ArgKind::Flag) {
                if (attached)
                    return usage_error(path_of(scan.levels),
                                       fmt::format("unexpected value '{}' for '--{}' found; no more were expected",
                                                   shown(*attached), arg.long_name));
            } else if (attached) {
                value = std::move(*attached);
            } else if (i + 1 < args.size() && !starts_option(args[i + 1])) {
                value = args[++i];
            } else {
                std::string message = fmt::format("a value is required for '--{} <{}>' but none was supplied",
                                                  arg.long_name, arg.value_name);
                if (i + 1 < args.size())
                    message += fmt::format("; to give a value that starts with '-', write '--{}={}'", arg.long_name,
                                           shown(args[i + 1]));
                return usage_error(path_of(scan.levels), message);
            }
            level.options.push_back({*index, std::move(value)});
            continue;
        }
        if (!command.subcommands.empty()) {
            if (only_positionals) return usage_error(path_of(scan.levels), unexpected_argument(command, word));
            if (word == "help") return help_subcommand(path_of(scan.levels), args, i + 1);
            const CommandSpec* sub = find_subcommand(command, word);
            if (!sub)
                return usage_error(path_of(scan.levels), fmt::format("unrecognized subcommand '{}'", shown(word)));
            scan.levels.push_back({sub});
            scan.after_command = i + 1;
            continue;
        }
        if (level.positionals.size() >= positional_count(command) && !takes_every_further_positional(command))
            return usage_error(path_of(scan.levels), unexpected_argument(command, word));
        level.positionals.push_back(word);
    }
    return scan;
}

// CLI11's checks on the value kinds; the messages follow the argument's name.
CLI::Validator kind_check(ArgKind kind) {
    switch (kind) {
    case ArgKind::Path:
        return CLI::Validator([](std::string& value) { return value.empty() ? "a path cannot be empty" : ""; }, "", "");
    case ArgKind::Text:
        return CLI::Validator(
            [](std::string& value) { return is_valid_utf8(value) ? "" : "the value is not valid UTF-8"; }, "", "");
    case ArgKind::Number:
        return CLI::Validator(
            [](std::string& value) {
                return parse_whole_number(value)
                           ? std::string()
                           : fmt::format("'{}' is not a whole number from 0 to 4294967295", shown(value));
            },
            "", "");
    case ArgKind::Flag: break;
    }
    return CLI::Validator();
}

// One command of the chosen path, with its arguments, groups and rules.
void define(CLI::App& app, const CommandSpec& command) {
    if (command.subcommand_required) app.require_subcommand(1);
    // Required groups become option groups asking for at least one member, and
    // so does an argument required unless another is given.
    std::unordered_map<std::string, CLI::App*> home;
    for (const GroupSpec& group : command.groups) {
        if (!group.required) continue;  // the other groups restrict nothing
        CLI::Option_group* options = app.add_option_group(group.id);
        options->require_option(1, group.multiple ? 0 : 1);
        for (const std::string& id : group.members) home[id] = options;
    }
    for (const ArgSpec& arg : command.args) {
        if (!arg.required_unless) continue;
        CLI::Option_group* options = app.add_option_group(arg.id + "_or_" + *arg.required_unless);
        options->require_option(1, 0);
        home[arg.id] = options;
        home[*arg.required_unless] = options;
    }
    std::vector<CLI::Option*> defined;
    for (const ArgSpec& arg : command.args) {
        const auto found = home.find(arg.id);
        CLI::App& owner = found == home.end() ? app : *found->second;
        std::string name = arg.value_name;
        if (!arg.positional) {
            name = "--" + arg.long_name;
            if (arg.short_name) name = std::string("-") + arg.short_name + "," + name;
        }
        CLI::Option* option = arg.kind == ArgKind::Flag ? owner.add_flag(name) : owner.add_option(name);
        if (arg.kind == ArgKind::Flag) {
            option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
        } else {
            option->check(kind_check(arg.kind));
            if (arg.positional && arg.repeatable)
                option->expected(1, CLI::detail::expected_max_vector_size)->allow_extra_args(true);
            option->multi_option_policy(arg.repeatable ? CLI::MultiOptionPolicy::TakeAll
                                                       : CLI::MultiOptionPolicy::Throw);
        }
        if (arg.required) option->required();
        defined.push_back(option);
    }
    const auto option_of = [&](const std::string& id) {
        for (std::size_t i = 0; i < command.args.size(); ++i)
            if (command.args[i].id == id) return defined[i];
        return static_cast<CLI::Option*>(nullptr);
    };
    for (std::size_t i = 0; i < command.args.size(); ++i) {
        for (const std::string& id : command.args[i].needs) defined[i]->needs(option_of(id));
        for (const std::string& id : command.args[i].conflicts) defined[i]->excludes(option_of(id));
    }
}

// The chosen commands as CLI11 reads them one way only.
std::vector<std::string> plain_form(const Scan& scan) {
    std::vector<std::string> words;
    for (std::size_t k = 1; k < scan.levels.size(); ++k) words.push_back(scan.levels[k].command->name);
    const Level& leaf = scan.levels.back();
    for (const Occurrence& occurrence : leaf.options) {
        const ArgSpec& arg = leaf.command->args[occurrence.arg];
        words.push_back("--" + arg.long_name);
        if (arg.kind != ArgKind::Flag) words.push_back(occurrence.value);
    }
    if (!leaf.positionals.empty()) {
        words.push_back("--");
        words.insert(words.end(), leaf.positionals.begin(), leaf.positionals.end());
    }
    return words;
}

// An option or flag of one value given twice, named as the user gave it:
// CLI11's "--output: At Most 1 required but received 2" reads as a count
// of something required.
std::optional<std::string> repeated_option(const Scan& scan) {
    const Level& leaf = scan.levels.back();
    for (std::size_t i = 0; i < leaf.options.size(); ++i) {
        const ArgSpec& arg = leaf.command->args[leaf.options[i].arg];
        if (arg.repeatable) continue;
        for (std::size_t j = 0; j < i; ++j)
            if (leaf.options[j].arg == leaf.options[i].arg) return fmt::format("--{} was given twice", arg.long_name);
    }
    return std::nullopt;
}

// CLI11's refusal, if any. Commands with subcommands have no arguments of
// their own, so every argument the scan found belongs to the last command.
std::optional<std::string> check_rules(const Scan& scan) {
    try {
        CLI::App root(scan.levels.front().command->about, scan.levels.front().command->name);
        root.set_help_flag();  // the scan answers -h and --help
        CLI::App* app = &root;
        define(*app, *scan.levels.front().command);
        for (std::size_t k = 1; k < scan.levels.size(); ++k) {
            app = app->add_subcommand(scan.levels[k].command->name);
            define(*app, *scan.levels[k].command);
        }
        std::vector<std::string> words = plain_form(scan);
        std::reverse(words.begin(), words.end());  // CLI11 takes them last first
        root.parse(std::move(words));
    } catch (const CLI::ParseError& error) {
        return error.what();
    } catch (const CLI::Error& error) {
        // The definition itself is wrong: no command line can mend that.
        std::fprintf(stderr, "the command-line definition cannot be built: %s\n", error.what());
        std::abort();
    }
    return std::nullopt;
}

MatchValue typed_value(const ArgSpec& arg, std::string raw) {
    switch (arg.kind) {
    case ArgKind::Path: return std::filesystem::path(std::move(raw));
    case ArgKind::Text: return raw;
    case ArgKind::Number:
        if (const std::optional<std::uint32_t> number = parse_whole_number(raw)) return *number;
        definition_mismatch(arg.id, "text", "whole number");
    case ArgKind::Flag: break;
    }
    return true;
}

// The values of one command's arguments, as typed, with the defaults of those
// not given and false for every flag not given.
ArgMatches level_matches(const Level& level) {
    const CommandSpec& command = *level.command;
    ArgMatches matches;
    std::size_t next_positional = 0;
    for (std::size_t i = 0; i < command.args.size(); ++i) {
        const ArgSpec& arg = command.args[i];
        std::vector<std::string> given;
        if (arg.positional) {
            while (next_positional < level.positionals.size()) {
                given.push_back(level.positionals[next_positional++]);
                if (!arg.repeatable) break;
            }
        } else {
            for (const Occurrence& occurrence : level.options)
                if (occurrence.arg == i) given.push_back(occurrence.value);
        }
        std::vector<MatchValue> values;
        for (std::string& raw : given) values.push_back(typed_value(arg, std::move(raw)));
        if (given.empty() && arg.kind == ArgKind::Flag) values.push_back(false);
        if (given.empty() && arg.default_value) values.push_back(typed_value(arg, *arg.default_value));
        if (!values.empty()) matches.values.emplace_back(arg.id, std::move(values));
    }
    return matches;
}

}  // namespace

std::variant<ArgMatches, CliExit> match_command_line(const CommandSpec& root, const std::vector<std::string>& args) {
    std::variant<Scan, CliExit> scanned = scan(root, args);
    if (CliExit* exit = std::get_if<CliExit>(&scanned)) return std::move(*exit);
    const Scan& found = std::get<Scan>(scanned);
    const CommandPath path = path_of(found.levels);
    // A command that needs a subcommand, given nothing at all, shows its help
    // in place of a message; it is still a usage error.
    if (!path.back()->subcommands.empty() && found.after_command == args.size())
        return CliExit{2, help_text(path, HelpLength::Short)};
    if (std::optional<std::string> refused = repeated_option(found)) return usage_error(path, *refused);
    if (std::optional<std::string> refused = check_rules(found)) return usage_error(path, *refused);
    ArgMatches matches = level_matches(found.levels.back());
    for (std::size_t k = found.levels.size() - 1; k > 0; --k) {
        ArgMatches parent = level_matches(found.levels[k - 1]);
        parent.subcommand =
            std::make_unique<SubcommandMatches>(SubcommandMatches{found.levels[k].command->name, std::move(matches)});
        matches = std::move(parent);
    }
    return matches;
}

CliParse parse_command_line(const std::vector<std::string>& args) {
    // Built once: building the definition was nearly all of a parse
    // (bench/NOTES.md, "The command line's definition built once").
    static const CommandSpec root = cli_command();
    std::variant<ArgMatches, CliExit> matched = match_command_line(root, args);
    if (CliExit* exit = std::get_if<CliExit>(&matched)) return std::move(*exit);
    UsageResult<Cli> cli = cli_from_matches(std::move(std::get<ArgMatches>(matched)));
    if (!cli) return usage_error({&root}, cli.error().message);
    return std::move(*cli);
}

}  // namespace vantorel
