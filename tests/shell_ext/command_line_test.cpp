// The Windows command line of the desktop program, read back by the rules
// CommandLineToArgvW applies, so that every argument arrives as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

using namespace vantorel::shell;

std::u16string u16(std::string_view text) { return std::u16string(text.begin(), text.end()); }
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// CommandLineToArgvW: the program up to its closing quote; then arguments
// split at blanks and tabs outside quotes, where 2n backslashes before a
// quote give n and the quote opens or closes, 2n+1 give n and a literal
// quote, backslashes before anything else stay, and "" inside quotes is a
// literal quote.
std::vector<std::u16string> command_line_to_argv(const std::u16string& line) {
    std::vector<std::u16string> args;
    std::size_t at = 0;
    if (line.starts_with(u'"')) {
        const std::size_t close = line.find(u'"', 1);
        args.push_back(line.substr(1, close - 1));
        at = close + 1;
    }
    while (true) {
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
        if (at >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != u' ' && line[at] != u'\t'))) {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == u'\\') ++backslashes, ++at;
            if (at < line.size() && line[at] == u'"') {
                arg.append(backslashes / 2, u'\\');
                if (backslashes % 2) {
                    arg += u'"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                    arg += u'"';
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                arg.append(backslashes, u'\\');
                if (at < line.size() && backslashes == 0) arg += line[at++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

TEST(CommandLine, EachArgumentIsWrittenSoThatWindowsReadsItBack) {
    struct Row {
        std::string argument;
        std::string written;
    };
    const Row rows[] = {
        {R"(--add=C:\Deals\Draft2.docx)", R"(--add=C:\Deals\Draft2.docx)"},
        {R"(--add=C:\Deals\Draft 1.docx)", R"("--add=C:\Deals\Draft 1.docx")"},
        {"--add=C:\\a\tb.docx", "\"--add=C:\\a\tb.docx\""},
        {R"(--add=D:\)", R"(--add=D:\)"},
        {R"(--add=D:\My Files\)", R"("--add=D:\My Files\\")"},
        {R"(--add=D:\My Files\\)", R"("--add=D:\My Files\\\\")"},
        {R"(--add=a"b)", R"(--add=a\"b)"},
        {R"(--add=a\"b c)", R"("--add=a\\\"b c")"},
        {R"(--add=\\server\share\x.docx)", R"(--add=\\server\share\x.docx)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        EXPECT_EQ(narrow(quote_argument(u16(row.argument))), row.written);
        const std::u16string line = command_line(u"C:\\Program Files\\App\\vantorel-ui.exe", {u16(row.argument)});
        const std::vector<std::u16string> read = command_line_to_argv(line);
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(narrow(read[0]), R"(C:\Program Files\App\vantorel-ui.exe)");
        EXPECT_EQ(narrow(read[1]), row.argument);
    }
}

TEST(CommandLine, ThePathsBecomeAddArgumentsInSelectionOrder) {
    const std::vector<std::u16string> args = add_arguments({u"C:\\Deals\\Draft 1.docx", u"C:\\Deals\\Draft2.docx"});
    EXPECT_EQ(narrow(command_line(u"C:\\Program Files\\App\\vantorel-ui.exe", args)),
              R"("C:\Program Files\App\vantorel-ui.exe" "--add=C:\Deals\Draft 1.docx" --add=C:\Deals\Draft2.docx)");
    EXPECT_EQ(command_line_to_argv(command_line(u"C:\\x.exe", args)),
              (std::vector<std::u16string>{u"C:\\x.exe", args[0], args[1]}));
}

}  // namespace
