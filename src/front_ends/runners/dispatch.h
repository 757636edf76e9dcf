#pragma once
// The program's main: the command line parsed, the chosen subcommand handed
// to its runner, the runner's outcome turned into the exit status: 0 on
// success (and after help or the version), 1 when the runner failed, 2 when
// the command line could not be parsed.

#include <cstdint>
#include <string>
#include <vector>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "support/base/result.h"

namespace vantorel {

// `args` are the arguments after the program name. A failed runner's error
// is printed as "error: " and its chain; output that could not be written
// to `out` also ends the run with 1.
int run_vantorel(const std::vector<std::string>& args, Console& console);

// The runner of the parsed command: its status, or its error for the caller
// to print.
Result<std::uint32_t> run_command(Cli cli, Console& console);

}  // namespace vantorel
