/*
 * Takes the program from its arguments to its exit status. run_vantorel parses the arguments and
 * either prints the parser's text or hands the command to run_command, which picks the runner by
 * the command's type. Runners return their errors, and these are printed here, in one place.
 * Output is flushed last, since a failed write can still turn a success into status 1.
 */
#include "front_ends/runners/dispatch.h"

#include <type_traits>
#include <utility>

#include "front_ends/cli/parse.h"
#include "front_ends/runners/comments_runner.h"
#include "front_ends/runners/compare_runner.h"
#include "front_ends/runners/mcp_runner.h"
#include "front_ends/runners/project_runner.h"
#include "front_ends/runners/sanitize_runner.h"
#include "front_ends/runners/turn_runner.h"
#include "front_ends/runners/untracked_runner.h"

namespace vantorel {

Result<std::uint32_t> run_command(Cli cli, Console& console) {
    return std::visit(
        [&](auto&& command) -> Result<std::uint32_t> {
            using Command = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<Command, CompareArgs>) {
                const CompareOutput& output = command.compare_output;
                CompareDocumentsRequest request{.original = command.original, .revised = command.revised};
                VANTOREL_TRY(apply_compare_output(request, output));
                // With further versions to compare against, the list must hold all of them, the
                // original first: original a with b and c gives a, b, c. Without any the list
                // stays empty and the request is a plain comparison of two files.
                if (!output.against.empty()) {
                    request.earlier.push_back({command.original, std::nullopt});
                    for (const std::string& path : output.against) request.earlier.push_back({path, std::nullopt});
                }
                return run_compare(request, output, std::nullopt, console);
            } else if constexpr (std::is_same_v<Command, SanitizeArgs>) {
                return run_sanitize(std::move(command), console);
            } else if constexpr (std::is_same_v<Command, UntrackedArgs>) {
                return run_untracked(UntrackedCheckRequest{.sent = command.sent, .received = command.received},
                                     command.untracked_output, std::nullopt, console);
            } else if constexpr (std::is_same_v<Command, TurnArgs>) {
                return run_turn(std::move(command), console);
            } else if constexpr (std::is_same_v<Command, CommentsCommand>) {
                return run_comments(std::move(command), console);
            } else if constexpr (std::is_same_v<Command, ProjectCommand>) {
                return run_project_command(std::move(command), console);
            } else {
                // The last branch would otherwise take any type: a command added without its own
                // branch fails to compile here instead of starting the server.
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
        // Text asked for, such as help, is a result and goes to standard output; the message of a
        // failed parse goes to the error stream, where it cannot mix with piped results.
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
    if (Status finished = finish_output(console); !finished) {
        print_error(console, finished.error());
        // A status already set by the parser or the runner is kept, so a failed parse still ends
        // with 2 when the flush fails too.
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace vantorel
