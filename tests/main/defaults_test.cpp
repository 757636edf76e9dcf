// The author, the suffixes and the default output paths have one
// definition (base/defaults.h): the command line shows it, the MCP tools
// apply it, and no other source file spells it out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/cli/definition.h"
#include "front_ends/mcp/tools.h"
#include "office/package/package.h"
#include "run_helpers.h"
#include "support/base/defaults.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

// Reads the declared defaults out of the command definition itself, without running a command.
TEST(Defaults, EveryChangeAuthorOptionShowsTheOneDefault) {
    const CommandSpec root = cli_command();
    const std::vector<std::vector<std::string>> commands = {
        {"compare"}, {"untracked"}, {"project", "compare"}, {"project", "report"}, {"project", "check"}};
    for (const std::vector<std::string>& names : commands) {
        // Each name steps one level down from the root, so {"project", "compare"} goes root,
        // project, compare. The assertion in the loop stops the test before a null command is
        // dereferenced by the next step.
        const CommandSpec* command = &root;
        for (const std::string& name : names) {
            command = find_subcommand(*command, name);
            ASSERT_NE(command, nullptr) << name;
        }
        const ArgSpec* author = find_arg(*command, "author");
        ASSERT_NE(author, nullptr) << names.back();
        EXPECT_EQ(author->default_value, std::string(kDefaultChangeAuthor)) << names.back();
    }
}

// No call below passes an output path or an author, so the tool has to fill in both. The inputs
// are copied into a temporary folder because the default outputs land beside the revised file,
// which would otherwise be among the fixtures.
TEST(Defaults, ToolsWriteBesideTheRevisedFileWithTheDefaultAuthor) {
    TempDir dir;
    const fs::path original = dir.path / "lease v1.docx", revised = dir.path / "lease v2.docx";
    fs::copy_file(kOriginal, original);
    fs::copy_file(kRevised, revised);
    const fs::path deck_a = dir.path / "deck a.pptx", deck_b = dir.path / "deck b.pptx";
    fs::copy_file(kFixtures / "groups-original.pptx", deck_a);
    fs::copy_file(kFixtures / "groups-revised.pptx", deck_b);
    // These two literal names pin the path helpers themselves: the extension is dropped, then the
    // suffix and the new extension are added. The cases below can then use the helpers for their
    // expected paths.
    EXPECT_EQ(default_redline_path(revised), dir.path / "lease v2-redline.docx");
    EXPECT_EQ(default_report_path(deck_b), dir.path / "deck b-comparison.pdf");

    struct Case {
        const char* label;
        fs::path original, revised;
        Json extra;
        const char* key;  // the output the result names
        fs::path expected;
    };
    // The first and last cases compare the same two files; only also_against differs, and it moves
    // the expected result from the redline under "output" to the report under "pdf".
    const Case cases[] = {
        {"word", original, revised, Json::object(), "output", default_redline_path(revised)},
        {"slides", deck_a, deck_b, Json::object(), "pdf", default_report_path(deck_b)},
        {"several", original, revised, Json{{"also_against", Json::array({original.string()})}}, "pdf",
         default_report_path(revised)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Json arguments{{"original", c.original.string()}, {"revised", c.revised.string()}};
        // Merges the case's own arguments over the common ones; an empty object leaves them as
        // they are.
        arguments.update(c.extra);
        const ToolCallOutcome called = call_tool(Json{{"name", "compare_documents"}, {"arguments", arguments}});
        ASSERT_TRUE(called.has_value());
        ASSERT_EQ((*called)["isError"], false) << called->dump();
        EXPECT_EQ((*called)["structuredContent"][c.key], c.expected.string());
        // The result could name a path that was never written, so the file itself is looked for
        // too.
        EXPECT_TRUE(fs::is_regular_file(c.expected));
    }
    // The redline's tracked changes carry the default author.
    auto redline = open_package(default_redline_path(revised));
    // This redline was written by the "word" case above, so that case has to stay in the table.
    ASSERT_TRUE(redline) << redline.error().to_string();
    const Part* main = find_part(*redline, "word/document.xml");
    ASSERT_NE(main, nullptr);
    const std::string author = "w:author=\"" + std::string(kDefaultChangeAuthor) + "\"";
    // One tracked change with this author is enough to pass; the search does not look at every
    // change.
    EXPECT_NE(main->data.find(author), std::string::npos);
}

// The words themselves occur only in their definition. "vantorel" is also
// the program's, the server's, the project files' and a folder's name: those
// files are named, each with what the word is there.
TEST(Defaults, TheWordsAreWrittenOnceInTheSources) {
    const fs::path root(VANTOREL_SOURCE_DIR);
    const std::set<std::string> other_vantorels = {
        "src/records/project/project.h",      // the project file's extension
        "src/front_ends/cli/definition.cpp",  // the program's name
        "src/front_ends/mcp/rpc.cpp",         // the server's name
        "ui/kit/ipc/local_socket.cpp",        // the socket's folder
        "ui/kit/style/theme_file.cpp",        // the built-in theme's author
        "src/support/base/defaults.h",        // the definition
    };
    // The closing quote limits this to the whole literal, so "vantorel.x" would not match. The
    // suffix pattern has none, so "-redline.docx" would be caught as well.
    const std::regex author_word("\"vantorel\"");
    const std::regex suffix_word("\"-(redline|comparison)");
    std::vector<std::string> suffixes, authors;
    for (const char* tree : {"src", "ui"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / tree)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            // Relative with forward slashes, the form in which the exempt files are listed above.
            const std::string name = entry.path().lexically_relative(root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                // No file is exempt here: the definitions are collected too and expected below.
                // Lines are matched as plain text, so a quoted suffix in a comment counts.
                if (std::regex_search(line, suffix_word)) suffixes.push_back(name + ": " + line);
                if (std::regex_search(line, author_word) && !other_vantorels.contains(name))
                    authors.push_back(name + ": " + line);
            }
        }
    }
    // Whole lines are compared, so rewording, indenting or reordering the two definitions means
    // updating this list.
    EXPECT_EQ(suffixes,
              (std::vector<std::string>{
                  "src/support/base/defaults.h: inline constexpr std::string_view kRedlineSuffix = \"-redline\";",
                  "src/support/base/defaults.h: inline constexpr std::string_view kReportSuffix = \"-comparison\";"}));
    EXPECT_EQ(authors, std::vector<std::string>{});
}

}  // namespace
}  // namespace vantorel
