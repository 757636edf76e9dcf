#pragma once
// The command line in, the parsed record (or the text to show and the exit
// status) out. Pure: it reads no file, no environment and no terminal, and
// prints nothing; the program's main shows the text and ends with the status.

#include <string>
#include <variant>
#include <vector>

#include "front_ends/cli/definition.h"
#include "front_ends/cli/matches.h"
#include "front_ends/cli/records.h"

namespace vantorel {

// Help and version texts end with status 0 and belong on standard output; a
// usage error (and the help that a command with nothing after it shows) ends
// with status 2 and belongs on standard error.
struct CliExit {
    int status = 0;
    std::string text;

    bool operator==(const CliExit&) const = default;
};

using CliParse = std::variant<Cli, CliExit>;

// `args` are the arguments after the program name.
CliParse parse_command_line(const std::vector<std::string>& args);

// Matches the arguments against the definition: the matches of the root
// (with the chosen subcommands inside), or the text and status to end with.
std::variant<ArgMatches, CliExit> match_command_line(const CommandSpec& root, const std::vector<std::string>& args);

}  // namespace vantorel
