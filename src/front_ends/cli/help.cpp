/*
 * Builds usage lines and help pages as strings, reading only the definition. Both public functions
 * take the path from the root down and describe its last command; the names before it serve only
 * to spell out the usage line. help_text embeds usage_line, and both draw on the same small form
 * helpers, so an argument is spelled alike in the two. The path must hold at least one command,
 * since its back is read unchecked.
 */
#include "front_ends/cli/help.h"

#include <algorithm>

namespace vantorel {
namespace {

constexpr const char* kHelpIndent = "          ";

bool in_required_group(const CommandSpec& command, const std::string& id) {
    return std::any_of(command.groups.begin(), command.groups.end(), [&](const GroupSpec& group) {
        return group.required && std::find(group.members.begin(), group.members.end(), id) != group.members.end();
    });
}

std::string option_form(const ArgSpec& arg) {
    std::string out = "--" + arg.long_name;
    if (arg.kind != ArgKind::Flag) out += " <" + arg.value_name + ">";
    return out;
}

std::string positional_form(const ArgSpec& arg) {
    std::string out = arg.required ? "<" + arg.value_name + ">" : "[" + arg.value_name + "]";
    if (arg.repeatable) out += "...";
    return out;
}

// Without a short letter, four spaces stand in for the width of "-o, ", so long names line up.
std::string option_heading(const ArgSpec& arg) {
    if (arg.short_name) return std::string("-") + arg.short_name + ", " + option_form(arg);
    return "    " + option_form(arg);
}

// An empty default is written as "" to stay visible: help "Mode" with an empty default gives `Mode
// [default: ""]`.
std::string help_with_default(const ArgSpec& arg) {
    std::string out = arg.help;
    if (arg.default_value) {
        if (!out.empty()) out += ' ';
        out += "[default: " + (arg.default_value->empty() ? std::string("\"\"") : *arg.default_value) + "]";
    }
    return out;
}

void entry(std::string& out, const std::string& heading, const std::string& text) {
    out += "  " + heading + "\n";
    if (!text.empty()) out += kHelpIndent + text + "\n";
}

}  // namespace

std::string usage_line(const CommandPath& path) {
    std::string out;
    for (const CommandSpec* command : path) {
        if (!out.empty()) out += ' ';
        out += command->name;
    }
    const CommandSpec& command = *path.back();
    // A command with subcommands ends here, so its own arguments never reach the usage line.
    if (!command.subcommands.empty()) return out + " <COMMAND>";
    // Options that are required or sit in a required group are spelled out below, so they alone do
    // not bring up [OPTIONS].
    const bool optional_options = std::any_of(command.args.begin(), command.args.end(), [&](const ArgSpec& arg) {
        return !arg.positional && !arg.required && !in_required_group(command, arg.id);
    });
    if (optional_options) out += " [OPTIONS]";
    for (const ArgSpec& arg : command.args)
        if (!arg.positional && arg.required) out += " " + option_form(arg);
    for (const GroupSpec& group : command.groups) {
        if (!group.required) continue;
        std::string members;
        for (const std::string& id : group.members) {
            if (!members.empty()) members += '|';
            // Each member id must name an option of this same command, because the lookup result
            // is dereferenced unchecked. Members a and b taking values A and B give "<--a <A>|--b
            // <B>>".
            members += option_form(*find_arg(command, id));
        }
        out += " <" + members + ">";
    }
    for (const ArgSpec& arg : command.args)
        if (arg.positional) out += " " + positional_form(arg);
    return out;
}

std::string help_text(const CommandPath& path, HelpLength length) {
    const CommandSpec& command = *path.back();
    std::string out = length == HelpLength::Long && !command.long_about.empty() ? command.long_about : command.about;
    out += "\n\nUsage: " + usage_line(path) + "\n";
    if (!command.subcommands.empty()) {
        out += "\nCommands:\n";
        for (const CommandSpec& sub : command.subcommands) entry(out, sub.name, sub.about);
        // No CommandSpec exists for this entry; the parser's scan recognises the word itself.
        entry(out, "help", "Print this message or the help of the given subcommand(s)");
    }
    const auto positional = [](const ArgSpec& arg) { return arg.positional; };
    if (std::any_of(command.args.begin(), command.args.end(), positional)) {
        out += "\nArguments:\n";
        for (const ArgSpec& arg : command.args)
            if (arg.positional) entry(out, positional_form(arg), help_with_default(arg));
    }
    out += "\nOptions:\n";
    for (const ArgSpec& arg : command.args)
        if (!arg.positional) entry(out, option_heading(arg), help_with_default(arg));
    entry(out, "-h, --help", "Print help");
    if (command.version) entry(out, "-V, --version", "Print version");
    return out;
}

}  // namespace vantorel
