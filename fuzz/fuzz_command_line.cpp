// Arbitrary bytes as the arguments after the program name, split at NUL
// bytes (no real argument holds one). The parser must answer with a record
// or with a text and status 0 (help, version) or 2 (usage), and give the
// same answer twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/parse.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantorel::fuzz::check;
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const vantorel::CliParse parsed = vantorel::parse_command_line(args);
    if (const auto* exit = std::get_if<vantorel::CliExit>(&parsed)) {
        check(exit->status == 0 || exit->status == 2);
        check(!exit->text.empty());
    }
    check(vantorel::parse_command_line(args) == parsed);
    return 0;
}
