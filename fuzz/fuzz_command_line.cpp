// Arbitrary bytes as the arguments after the program name, split at NUL
// bytes (no real argument holds one). The parser must answer with a record
// or with a text and status 0 (help, version) or 2 (usage), and give the
// same answer twice.
//
// The command definition is built once: building it took most of each
// execution (11 to 16 executions a second on a busy machine, against about
// a thousand with it kept). The steps after it are parse_command_line's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "front_ends/cli/convert.h"
#include "front_ends/cli/definition.h"
#include "front_ends/cli/parse.h"
#include "fuzz_support.h"

namespace {

using vantorel::fuzz::check;

// Whether the arguments read as a command (and which), or end the program.
struct Outcome {
    std::variant<vantorel::Cli, vantorel::CliExit, std::string> answer;  // the string: a usage error's message
    bool operator==(const Outcome&) const = default;
};

Outcome parse(const vantorel::CommandSpec& root, const std::vector<std::string>& args) {
    auto matched = vantorel::match_command_line(root, args);
    if (auto* exit = std::get_if<vantorel::CliExit>(&matched)) {
        check(exit->status == 0 || exit->status == 2);
        check(!exit->text.empty());
        return {std::move(*exit)};
    }
    auto cli = vantorel::cli_from_matches(std::move(std::get<vantorel::ArgMatches>(matched)));
    if (!cli) {
        check(!cli.error().message.empty());
        return {cli.error().message};
    }
    return {std::move(*cli)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vantorel::CommandSpec root = vantorel::cli_command();
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const Outcome first = parse(root, args);
    check(parse(root, args) == first);
    return 0;
}
