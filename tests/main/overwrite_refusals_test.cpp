// An output that would replace a document the command or tool reads, a
// version it compares, or its other output is refused in the words its
// users are told, by the program on the command line and as an MCP server,
// before anything is written; a report over an older version that the
// server's report does not compare is written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "lease_matter.h"
#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

// Every file under the folder with its bytes.
std::map<std::string, std::string> files_under(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[entry.path().lexically_relative(root).string()] =
            entry.is_regular_file() ? read_bytes(entry.path()) : std::string("folder");
    return files;
}

// `vantorel mcp` given one tools/call line: its one answer.
Json served_call(const fs::path& scratch, const std::string& tool, const Json& arguments) {
    const Json request{{"jsonrpc", "2.0"},
                       {"id", 1},
                       {"method", "tools/call"},
                       {"params", {{"name", tool}, {"arguments", arguments}}}};
    write_bytes(scratch / "mcp.in", request.dump() + "\n");
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        const int in = ::open((scratch / "mcp.in").c_str(), O_RDONLY);
        const int out = ::open((scratch / "mcp.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((scratch / "mcp.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        char program[] = VANTOREL_PROGRAM;
        char mcp[] = "mcp";
        char* argv[] = {program, mcp, nullptr};
        ::execv(program, argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_bytes(scratch / "mcp.err");
    const std::vector<std::string> answers = lines_of(read_bytes(scratch / "mcp.out"));
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Json() : Json::parse(answers.front());
}

// A matter whose one document, Lease, has versions 1 and 2 of ours and 3
// from the other side, which answers 2; and a scratch folder beside it for
// outputs that are not documents.
class OverwriteRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(make_lease_matter(matter(), files_.path));
        fs::create_directories(files_.path / "out");
    }

    fs::path matter() const { return files_.path / "matter"; }
    fs::path version(int n) const { return matter() / "Lease" / fmt::format("Lease v{}.docx", n); }
    fs::path out(const char* name) const { return files_.path / "out" / name; }

    TempDir files_;    // the matter and the outputs' folder, all watched
    TempDir streams_;  // the program's input and output streams
};

TEST_F(OverwriteRefusals, EachFrontEndRefusesInItsWords) {
    const std::string m = matter().string(), v1 = version(1).string(), v2 = version(2).string(),
                      v3 = version(3).string(), both = out("both.docx").string();
    // The same draft named another way, which the server shows made plain.
    const std::string v3_again = (matter() / "Lease" / "." / "Lease v3.docx").string();
    struct Row {
        std::vector<std::string> command;  // on the command line; empty: a tool call
        std::string tool;
        Json arguments;
        std::string refusal;
    };
    const auto command = [](std::vector<std::string> args, std::string refusal) {
        return Row{std::move(args), {}, {}, std::move(refusal)};
    };
    const auto tool = [](std::string name, Json arguments, std::string refusal) {
        return Row{{}, std::move(name), std::move(arguments), std::move(refusal)};
    };
    const std::string over_input = "the output {} would overwrite the input document; choose another output path";
    const std::string working_copy = "the working copy would overwrite one of the two documents";
    const std::string output_over = "the output {} would overwrite the {} document; choose another output path";
    const std::string report_over = "the PDF report {} would overwrite the {} document; choose another path";
    const std::string earlier_over = "the PDF report {} would overwrite the earlier version {}; choose another path";
    const std::string one_file = "the PDF report and the redline cannot be the same file";
    const std::string version_over = "{} would overwrite a version; choose another path";
    const std::string itself = "output is the document itself; choose another file";
    const std::vector<Row> rows{
        command({"sanitize", v3, "-o", v3}, fmt::format(fmt::runtime(over_input), v3)),
        command({"sanitize", v3, "-o", v3_again}, fmt::format(fmt::runtime(over_input), v3_again)),
        tool("sanitize_document", {{"path", v3}, {"output", v3_again}}, fmt::format(fmt::runtime(over_input), v3)),

        command({"turn", v2, v3, "-o", v2}, working_copy),
        command({"turn", v2, v3, "-o", v3_again}, working_copy),

        command({"compare", v2, v3, "-o", v2}, fmt::format(fmt::runtime(output_over), v2, "original")),
        command({"compare", v2, v3, "--pdf", v3}, fmt::format(fmt::runtime(report_over), v3, "revised")),
        command({"compare", v2, v3, "-o", both, "--pdf", both}, one_file),
        command({"compare", v2, v3, "--against", v1, "--pdf", v1}, fmt::format(fmt::runtime(earlier_over), v1, v1)),
        command({"project", "compare", m, "Lease", "2", "3", "-o", v3},
                fmt::format(fmt::runtime(output_over), v3, "revised")),
        tool("compare_documents", {{"original", v2}, {"revised", v3}, {"output", v2}},
             fmt::format(fmt::runtime(output_over), v2, "original")),
        tool("compare_documents", {{"original", v2}, {"revised", v3}, {"output", v3_again}},
             fmt::format(fmt::runtime(output_over), v3, "revised")),
        tool("compare_documents", {{"original", v2}, {"revised", v3}, {"pdf", v2}},
             fmt::format(fmt::runtime(report_over), v2, "original")),
        // The two outputs as one file are refused before either is held against the documents.
        tool("compare_documents", {{"original", v2}, {"revised", v3}, {"output", v3}, {"pdf", v3}}, one_file),
        tool("compare_documents", {{"original", v2}, {"revised", v3}, {"also_against", {v1}}, {"pdf", v1}},
             fmt::format(fmt::runtime(earlier_over), v1, v1)),
        tool("compare_versions", {{"project", m}, {"document", "Lease"}, {"from", "2"}, {"to", "3"}, {"pdf", v2}},
             fmt::format(fmt::runtime(report_over), v2, "original")),

        command({"untracked", v2, v3, "-o", v3}, fmt::format(fmt::runtime(version_over), v3)),
        command({"untracked", v2, v3, "-o", both, "--pdf", both}, one_file),
        command({"project", "check", m, "Lease", "--pdf", v2}, fmt::format(fmt::runtime(version_over), v2)),
        tool("check_untracked_changes", {{"project", m}, {"document", "Lease"}, {"output", v2}},
             fmt::format(fmt::runtime(version_over), v2)),
        tool("check_untracked_changes", {{"project", m}, {"document", "Lease"}, {"pdf", v3_again}},
             fmt::format(fmt::runtime(version_over), v3)),
        tool("check_untracked_changes", {{"project", m}, {"document", "Lease"}, {"output", both}, {"pdf", both}},
             one_file),

        command({"project", "report", m, "--pdf", v3},
                "the report would overwrite a version of Lease; choose another file"),
        tool("export_documents_report", {{"project", m}, {"pdf", v2}},
             fmt::format("the PDF report {} would overwrite a version of Lease; choose another path", v2)),

        command({"comments", "export", v3, "-o", v3_again}, itself),
        tool("export_comments", {{"path", v3}, {"output", v3}}, itself),
    };

    const std::map<std::string, std::string> before = files_under(files_.path);
    for (const Row& row : rows) {
        if (!row.command.empty()) {
            const std::string shown = fmt::format("{}", fmt::join(row.command, " "));
            const ProcessRun ran = run_program(row.command, streams_.path);
            EXPECT_TRUE(ran.exited) << shown;
            EXPECT_EQ(ran.status, 1) << shown;
            EXPECT_EQ(ran.err, "error: " + row.refusal + "\n") << shown;
            EXPECT_EQ(read_bytes(streams_.path / "program.out"), "") << shown;
            EXPECT_EQ(files_under(files_.path), before) << shown;
            continue;
        }
        const std::string shown = row.tool + " " + row.arguments.dump();
        const Json answer = served_call(streams_.path, row.tool, row.arguments);
        EXPECT_EQ(answer["result"]["isError"], true) << shown << "\n" << answer.dump();
        EXPECT_EQ(answer["result"]["content"], Json::array({{{"type", "text"}, {"text", row.refusal}}})) << shown;
        EXPECT_FALSE(answer["result"].contains("structuredContent")) << shown;
        EXPECT_EQ(files_under(files_.path), before) << shown;
    }
}

// A version the report does not compare is still a Word document: a
// report, written only to a .pdf name, never replaces one.
TEST_F(OverwriteRefusals, TheServersReportOverAVersionItDoesNotCompareIsRefused) {
    // Version 1 is in no pair of the report (3 answers 2).
    const std::string v1 = version(1).string();
    const std::map<std::string, std::string> expected = files_under(files_.path);
    const Json answer =
        served_call(streams_.path, "export_documents_report", {{"project", matter().string()}, {"pdf", v1}});
    EXPECT_EQ(answer["result"]["isError"], true) << answer.dump();
    EXPECT_EQ(answer["result"]["content"][0]["text"], "write the PDF report to a .pdf file, not " + v1);
    EXPECT_EQ(files_under(files_.path), expected);
}

}  // namespace
}  // namespace vantorel
