/*
 * Turns paths into the text of a Windows program start: add_arguments makes the arguments, and
 * command_line passes each through quote_argument behind the quoted program path.
 */
#include "command_line.h"

namespace vantorel::shell {

std::vector<std::u16string> add_arguments(const std::vector<std::u16string>& paths) {
    std::vector<std::u16string> args;
    args.reserve(paths.size());
    for (const std::u16string& path : paths) args.push_back(u"--add=" + path);
    return args;
}

std::u16string quote_argument(const std::u16string& argument) {
    const bool quoted = argument.find_first_of(u" \t") != std::u16string::npos;
    std::u16string out;
    if (quoted) out += u'"';
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    out.append(quoted ? backslashes * 2 : backslashes, u'\\');
    if (quoted) out += u'"';
    return out;
}

std::u16string command_line(const std::u16string& program, const std::vector<std::u16string>& args) {
    std::u16string line = u"\"" + program + u"\"";
    for (const std::u16string& arg : args) line += u" " + quote_argument(arg);
    return line;
}

}  // namespace vantorel::shell
