/*
 * Checks the help that the command line shows, by running argument lists through the parser and
 * looking at the exit status and text that come back. The expected text has three sources: golden
 * files for a few whole pages, the command definition for descriptions and names, and a second
 * spelling of the same request, where the two results must be equal. Help that was asked for exits
 * with 0, while help shown because a subcommand is lacking exits with 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "front_ends/cli/definition.h"
#include "front_ends/cli/parse.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

using Args = std::vector<std::string>;

// Arguments that parse into a record are a test failure here. ADD_FAILURE does not leave the
// function, so a default CliExit is returned and the caller goes on to its own comparison.
CliExit exit_of(const Args& args) {
    CliParse parsed = parse_command_line(args);
    if (!std::holds_alternative<CliExit>(parsed)) {
        ADD_FAILURE() << "parsed into a record";
        return {};
    }
    return std::get<CliExit>(std::move(parsed));
}

// VANTOREL_FIXTURES has to be defined by the build as the folder of the golden files. A file that
// cannot be read is reported by name, and the test goes on with empty text.
std::string fixture(const char* name) {
    Result<std::string> text = read_file(std::filesystem::path(VANTOREL_FIXTURES) / name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

// The golden files are written from the definition's texts by hand.
TEST(Help, LongHelpShowsEveryTextInOrder) {
    const struct {
        Args args;
        const char* golden;
    } cases[] = {
        {{"--help"}, "root_help.txt"},
        {{"compare", "--help"}, "compare_help.txt"},
        {{"project", "issues", "--help"}, "project_issues_help.txt"},
        {{"comments", "add", "--help"}, "comments_add_help.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        // The whole page is compared, so a changed blank or line break in the help needs the
        // golden file changed as well.
        EXPECT_EQ(exit_of(c.args), (CliExit{0, fixture(c.golden)}));
    }
}

// -h shows the short description, --help the long one; the long one opens
// with the short one as a sentence, then goes on.
TEST(Help, ShortAndLongDescriptionsOfTheSevenSubcommands) {
    const struct {
        const char* name;
        const char* only_in_long;
    } cases[] = {
        {"compare", "Two PowerPoint presentations (PPTX) are compared slide by slide."},
        {"sanitize", "image metadata (EXIF, GPS). Reports what it removed"},
        {"untracked", "since Word keeps no trace of a rejection. Word documents only."},
        {"turn", "With --list, the changes are listed with their numbers and nothing is written."},
        {"project", "A project is a file, `<name>.vantorel`, in the matter's folder;"},
        {"comments", "(in the project's `.vantorel/reviews` when the document is a version of a project"},
        {"mcp", "as a stdio server with the command `vantorel mcp`."},
    };
    const CommandSpec root = cli_command();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read from the definition, so rewording a short description needs no change here, whereas
        // the pieces in only_in_long are copies that must follow the long text.
        const std::string about = find_subcommand(root, c.name)->about;
        const CliExit brief = exit_of({c.name, "-h"});
        const CliExit full = exit_of({c.name, "--help"});
        EXPECT_EQ(brief.status, 0);
        EXPECT_EQ(full.status, 0);
        // rfind with position 0 can match at the very start only, which makes this a test for a
        // prefix.
        EXPECT_EQ(brief.text.rfind(about + "\n\nUsage: vantorel " + c.name, 0), 0u) << brief.text;
        EXPECT_EQ(full.text.rfind(about + ".\n\n", 0), 0u) << full.text;
        EXPECT_NE(full.text.find(c.only_in_long), std::string::npos) << full.text;
        EXPECT_EQ(brief.text.find(c.only_in_long), std::string::npos) << brief.text;
    }
    EXPECT_EQ(exit_of({"-h"}), exit_of({"--help"}));  // the root has no long description
}

// The subcommands of `project` and `comments` have no long description.
TEST(Help, SubcommandsWithoutLongDescriptionShowTheSameTextBothWays) {
    const CommandSpec root = cli_command();
    for (const char* parent : {"project", "comments"}) {
        // Goes through the definition itself, so a new subcommand is covered without being listed.
        // One that gets a long description breaks the equality below.
        for (const CommandSpec& sub : find_subcommand(root, parent)->subcommands) {
            SCOPED_TRACE(sub.name);
            const CliExit brief = exit_of({parent, sub.name, "-h"});
            EXPECT_EQ(brief.status, 0);
            EXPECT_EQ(brief.text.rfind(sub.about + "\n\nUsage: vantorel " + parent + " " + sub.name, 0), 0u);
            EXPECT_EQ(brief, exit_of({parent, sub.name, "--help"}));
        }
    }
}

TEST(Help, ListsSubcommandsInTheOrderOfTheDefinition) {
    const struct {
        const char* parent;
        std::vector<std::string> names;
    } cases[] = {
        {"project",
         {"new", "set", "add-document", "add-version", "list", "compare", "report", "check", "turn", "issues",
          "add-issue", "update-issue", "check-issues", "remove-issue", "issue-statuses", "key-changes", "help"}},
        {"comments", {"list", "add", "reply", "resolve", "remove", "export", "carry", "help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        const std::string text = exit_of({c.parent, "--help"}).text;
        // The search starts at this heading so that a name in the description or usage line above
        // cannot count as a listed command.
        const std::size_t commands = text.find("\nCommands:\n");
        ASSERT_NE(commands, std::string::npos);
        std::size_t at = commands;
        for (const std::string& name : c.names) {
            // The line break after the name keeps "check" from matching the line of
            // "check-issues".
            const std::size_t next = text.find("\n  " + name + "\n", at);
            ASSERT_NE(next, std::string::npos) << name;
            // The next search starts behind this match, so a name listed too early is not found.
            // The step of one leaves this line's closing break in place, which the next name needs
            // as its opening one.
            at = next + 1;
        }
    }
}

// A command that needs a subcommand and is given nothing shows its help, as
// a usage error.
TEST(Help, NothingAfterACommandThatNeedsASubcommandShowsItsHelpWithStatusTwo) {
    for (const Args& command : {Args{}, Args{"project"}, Args{"comments"}}) {
        SCOPED_TRACE(command.empty() ? "vantorel" : command.front());
        // The same command with -h gives the expected text: the short help, but under status 2
        // instead of 0.
        Args asked = command;
        asked.push_back("-h");
        EXPECT_EQ(exit_of(command), (CliExit{2, exit_of(asked).text}));
    }
}

TEST(Help, HelpSubcommandShowsTheLongHelpOfTheCommandItNames) {
    EXPECT_EQ(exit_of({"help"}), exit_of({"--help"}));
    EXPECT_EQ(exit_of({"help", "compare"}), exit_of({"compare", "--help"}));
    EXPECT_EQ(exit_of({"help", "project"}), exit_of({"project", "--help"}));
    EXPECT_EQ(exit_of({"help", "project", "add-version"}), exit_of({"project", "add-version", "--help"}));
    // `help` also works inside a command, where the names after it are looked up among that
    // command's own subcommands.
    EXPECT_EQ(exit_of({"project", "help", "add-version"}), exit_of({"project", "add-version", "--help"}));
    EXPECT_EQ(exit_of({"comments", "help", "carry"}), exit_of({"comments", "carry", "--help"}));
    EXPECT_EQ(exit_of({"project", "help"}), exit_of({"project", "--help"}));
}

// Help ends parsing where it stands: what follows is not read, and what is
// missing is not asked for.
TEST(Help, HelpFlagEndsParsingWhereItStands) {
    EXPECT_EQ(exit_of({"compare", "-h", "--bogus"}), exit_of({"compare", "-h"}));
    // The second document is missing, yet the help appears and no error about it.
    EXPECT_EQ(exit_of({"compare", "a.docx", "--help"}), exit_of({"compare", "--help"}));
    // Arguments are read from left to right, so the unknown flag is met before -h and ends parsing
    // as a usage error.
    EXPECT_EQ(exit_of({"compare", "--bogus", "-h"}).status, 2);
    // After "--" it is a value like any other.
    const CliParse parsed = parse_command_line({"comments", "add", "d.docx", "--quote", "q", "--", "-h"});
    // Stops the test if parsing ended in an exit, since std::get below would throw on the wrong
    // alternative.
    ASSERT_TRUE(std::holds_alternative<Cli>(parsed));
    const auto& add = std::get<CommentsCommand::Add>(std::get<CommentsCommand>(std::get<Cli>(parsed).command).command);
    EXPECT_EQ(add.text, "-h");
}

}  // namespace
}  // namespace vantorel
