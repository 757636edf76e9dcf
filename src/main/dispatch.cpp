/*
 * Turns the parsed command line into a call of the matching runner and the outcome into the
 * process's exit status. run_vantorel parses the arguments, hands a command to run_command and
 * prints an error that comes back from it. Whichever way the run went, the console output is
 * finished before the status is returned.
 */
#include "main/dispatch.h"

#include <type_traits>
#include <utility>

#include "cli/parse.h"
#include "main/comments_runner.h"
#include "main/compare_runner.h"
#include "main/mcp_runner.h"
#include "main/project_runner.h"
#include "main/sanitize_runner.h"
#include "main/turn_runner.h"
#include "main/untracked_runner.h"
#include "rounds/rounds.h"

namespace vantorel {

Result<std::uint32_t> run_command(Cli cli, Console& console) {
    return std::visit(
        [&](auto&& command) -> Result<std::uint32_t> {
            using Command = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<Command, CompareArgs>) {
                CompareOutput& output = command.compare_output;
                // Without --against this is a plain comparison of two files, with no extra fields
                // and no marking of untracked changes.
                if (output.against.empty())
                    return run_compare(command.original, command.revised, std::move(output), std::nullopt, false,
                                       console);
                // The original goes in front of the --against paths because the first comparison
                // is the one whose counts and changes fill the top level of the JSON.
                std::vector<EarlierVersion> earlier{{command.original, std::nullopt, false}};
                for (const std::string& path : output.against) earlier.push_back({path, std::nullopt, false});
                return run_compare_with_earlier(command.revised, earlier, std::move(output), std::nullopt, std::nullopt,
                                                std::nullopt, console);
            } else if constexpr (std::is_same_v<Command, SanitizeArgs>) {
                return run_sanitize(std::move(command), console);
            } else if constexpr (std::is_same_v<Command, UntrackedArgs>) {
                return run_untracked(command.sent, command.received, std::move(command.untracked_output), std::nullopt,
                                     console);
            } else if constexpr (std::is_same_v<Command, TurnArgs>) {
                return run_turn(std::move(command), console);
            } else if constexpr (std::is_same_v<Command, CommentsCommand>) {
                return run_comments(std::move(command), console);
            } else if constexpr (std::is_same_v<Command, ProjectCommand>) {
                return run_project_command(std::move(command), console);
            } else {
                // The last branch names its type, so a new command type stops the build here until
                // it has a branch of its own.
                static_assert(std::is_same_v<Command, Mcp>);
                return run_mcp(console);
            }
        },
        std::move(cli.command));
}

int run_vantorel(const std::vector<std::string>& args, Console& console) {
    CliParse parsed = parse_command_line(args);
    int status = 0;
    if (CliExit* exit = std::get_if<CliExit>(&parsed)) {
        // The parser can end the run itself; its text goes to the normal output for status 0 and
        // to the error output for any other.
        if (exit->status == 0) {
            write_out(console, exit->text);
        } else {
            write_err(console, exit->text);
        }
        status = exit->status;
    } else {
        Result<std::uint32_t> ran = run_command(std::move(std::get<Cli>(parsed)), console);
        if (ran) {
            status = static_cast<int>(*ran);
        } else {
            print_error(console, ran.error());
            status = 1;
        }
    }
    // Output that cannot be finished turns a success into status 1, while a status that already
    // reports a failure is kept.
    if (Status finished = finish_output(console); !finished) {
        print_error(console, finished.error());
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace vantorel
