// Inputs kept within bounds and edits that check what they store: a file
// too large for a package, an over-long protocol line, a version that is no
// document, a date that is none, statuses that would strand issues, a
// project that fails to be made, the server's help and ids.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "front_ends/mcp/tools.h"
#include "front_ends/mcp_catalogue/catalogue.h"
#include "front_ends/runners/mcp_runner.h"
#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

std::string served(const std::string& input) {
    std::FILE* in = ::fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    EXPECT_TRUE(serve_mcp_stdio(in, out));
    std::fclose(in);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

TEST(Bounds, AFileLargerThanADocumentMayBeIsRefusedFromItsSize) {
    TempDir dir;
    // Sparse: sizes that take no room, from sixteen gigabytes down to a
    // byte past the limit.
    for (const std::uint64_t size : {std::uint64_t{16} << 30, kDocumentFileLimit + 1}) {
        const fs::path big = dir.path / "big.docx";
        std::FILE* file = std::fopen(big.c_str(), "w");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(file), static_cast<off_t>(size)), 0);
        std::fclose(file);
        const RunResult ran = run({"compare", big.string(), kRevised.string(), "-o", (dir.path / "out.docx").string()});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, fmt::format("error: cannot read {}: the file is {} bytes, larger than a document may be "
                                       "({} bytes, 4 GiB)\n",
                                       big.string(), size, kDocumentFileLimit));
        EXPECT_FALSE(fs::exists(dir.path / "out.docx"));
    }
}

TEST(Bounds, AnOverLongLineGetsAnErrorAndAnEchoedNameIsCut) {
    const std::string pong = R"({"jsonrpc":"2.0","id":1,"result":{}})";
    const std::string huge = "{\"id\":7,\"method\":\"" + std::string((std::size_t{16} << 20) + 10, 'x') + "\"}\n";
    EXPECT_EQ(
        served(huge + "{\"id\":1,\"method\":\"ping\"}\n"),
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: a line may hold at most )" +
            std::to_string(std::size_t{16} << 20) + " bytes\"}}\n" + pong + "\n");

    const std::string name(5000, 'm');
    const std::string answer = served("{\"id\":1,\"method\":\"" + name + "\"}\n");
    const Json error = Json::parse(answer)["error"];
    EXPECT_EQ(error["message"], "Method not found: " + std::string(100, 'm') + "\u2026");
}

TEST(Bounds, IdsComeBackAsTheRequestWroteThem) {
    EXPECT_EQ(served("{\"id\":1e2,\"method\":\"ping\"}\n"), "{\"jsonrpc\":\"2.0\",\"id\":1e2,\"result\":{}}\n");
    EXPECT_EQ(served("[{\"id\":2.50,\"method\":\"ping\"},{\"id\":\"a\",\"method\":\"ping\"}]\n"),
              "[{\"jsonrpc\":\"2.0\",\"id\":2.50,\"result\":{}},{\"jsonrpc\":\"2.0\",\"id\":\"a\",\"result\":{}}]\n");
    EXPECT_EQ(served("{\"id\":-0.0,\"method\":\"nope\"}\n"),
              "{\"jsonrpc\":\"2.0\",\"id\":-0.0,\"error\":{\"code\":-32601,\"message\":\"Method not found: nope\"}}\n");
}

TEST(Bounds, TheServersHelpNamesEveryTool) {
    const RunResult help = run({"mcp", "--help"});
    ASSERT_EQ(help.status, 0);
    const Json tools = tool_list();
    EXPECT_EQ(tools.size(), 22u);
    for (const Json& tool : tools) {
        const std::string name = tool["name"];
        EXPECT_NE(help.out.find("`" + name + "`"), std::string::npos) << name;
    }
}

class CheckedEdits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run({"project", "new", m(), "--our-party", "Acme"}).status, 0);
        ASSERT_EQ(run({"project", "add-document", m(), "Lease"}).status, 0);
    }
    std::string m() const { return (dir_.path / "matter").string(); }
    TempDir dir_;
};

TEST_F(CheckedEdits, AVersionMustBeADocumentOfItsKindWithARealDate) {
    const fs::path text = dir_.path / "notes.docx";
    write_bytes(text, "just some text");
    const fs::path good = dir_.path / "Lease.docx";
    ASSERT_TRUE(save_package(test::docx(test::p("Rent.")), good));
    const fs::path misnamed = dir_.path / "Lease.pptx";
    fs::copy_file(good, misnamed);
    const std::string project_file = read_bytes(dir_.path / "matter" / "matter.vantorel");

    const RunResult not_zip = run({"project", "add-version", m(), "Lease", text.string()});
    EXPECT_EQ(not_zip.status, 1);
    EXPECT_TRUE(not_zip.err.starts_with("error: cannot open " + text.string() + ": not a zip archive")) << not_zip.err;
    const RunResult wrong_kind = run({"project", "add-version", m(), "Lease", misnamed.string()});
    EXPECT_EQ(wrong_kind.err,
              "error: cannot open " + misnamed.string() + ": a Word document named as a PowerPoint presentation\n");
    const RunResult yesterday = run({"project", "add-version", m(), "Lease", good.string(), "--date", "yesterday"});
    EXPECT_EQ(yesterday.status, 1);
    EXPECT_TRUE(yesterday.err.starts_with("error: date yesterday is not of the form YYYY-MM-DD")) << yesterday.err;
    const RunResult february = run({"project", "add-version", m(), "Lease", good.string(), "--date", "2026-02-30"});
    EXPECT_EQ(february.status, 1);
    EXPECT_EQ(read_bytes(dir_.path / "matter" / "matter.vantorel"), project_file);
    EXPECT_EQ(folder_names(dir_.path / "matter" / "Lease"), std::vector<std::string>{});

    // Over MCP the same checks hold.
    Json params{{"name", "add_project_version"},
                {"arguments", {{"project", m()}, {"document", "Lease"}, {"file", text.string()}}}};
    const ToolCallOutcome outcome = call_tool(params);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)["isError"], true);
    EXPECT_EQ(read_bytes(dir_.path / "matter" / "matter.vantorel"), project_file);

    EXPECT_EQ(run({"project", "add-version", m(), "Lease", good.string(), "--date", "2026-02-28"}).status, 0);
}

// A ZIP archive of the document's parts with a hole of nothing before its
// central directory, so that it reads as the document (its directory, its
// parts) and has the given size while taking no room on disk.
void write_sparse_document(const fs::path& path, const std::string& document, std::uint64_t size) {
    // The end record, with no comment, closes the archive; its bytes 16-19
    // are the offset of the central directory, whose size is bytes 12-15.
    ASSERT_GE(document.size(), 22u);
    std::string end = document.substr(document.size() - 22);
    ASSERT_EQ(end.substr(0, 4), std::string("PK\x05\x06"));
    const auto le32 = [](const std::string& bytes, std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    const std::uint32_t directory_size = le32(end, 12), directory_at = le32(end, 16);
    const std::string entries = document.substr(0, directory_at);
    const std::string directory = document.substr(directory_at, directory_size);
    const std::uint64_t moved_to = size - directory.size() - end.size();
    ASSERT_LT(moved_to, std::uint64_t{1} << 32);
    for (int i = 0; i < 4; ++i) end[16 + i] = static_cast<char>((moved_to >> (8 * i)) & 0xFF);
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(entries.data(), 1, entries.size(), file), entries.size());
    ASSERT_EQ(::fseeko(file, static_cast<off_t>(moved_to), SEEK_SET), 0);
    const std::string tail = directory + end;
    ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), file), tail.size());
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_EQ(fs::file_size(path), size);
}

// A document no command would read (past 4 GiB) becomes no version: it is
// refused by add-version over both front ends with the message every
// command gives it, and a scan passes it over, so the default comparisons
// still run.
TEST_F(CheckedEdits, AFileLargerThanADocumentMayBeBecomesNoVersion) {
    const fs::path v1 = dir_.path / "Lease v1.docx", v2 = dir_.path / "Lease v2.docx";
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due monthly.")), v1));
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due weekly.")), v2));
    ASSERT_EQ(run({"project", "add-version", m(), "Lease", v1.string(), "--ours"}).status, 0);
    ASSERT_EQ(run({"project", "add-version", m(), "Lease", v2.string(), "--party", "Bloggs"}).status, 0);
    const std::uint64_t size = kDocumentFileLimit + 1;
    const fs::path huge = dir_.path / "huge.docx";
    write_sparse_document(huge, read_bytes(v2), size);
    ASSERT_EQ(document_kind_of_file(huge), DocumentKind::Word) << "it reads as a document but for its size";
    const std::string refused =
        fmt::format("cannot read {}: the file is {} bytes, larger than a document may be ({} bytes, 4 GiB)",
                    huge.string(), size, kDocumentFileLimit);
    const fs::path project_file = dir_.path / "matter" / "matter.vantorel";
    const std::string before = read_bytes(project_file);

    const RunResult added = run({"project", "add-version", m(), "Lease", huge.string()});
    EXPECT_EQ(added.status, 1);
    EXPECT_EQ(added.err, "error: " + refused + "\n");
    const ToolCallOutcome outcome =
        call_tool(Json{{"name", "add_project_version"},
                       {"arguments", {{"project", m()}, {"document", "Lease"}, {"file", huge.string()}}}});
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)["isError"], true) << outcome->dump();
    EXPECT_EQ((*outcome)["content"][0]["text"], refused);
    EXPECT_EQ(read_bytes(project_file), before);
    EXPECT_EQ(folder_names(dir_.path / "matter" / "Lease"),
              (std::vector<std::string>{"Lease v1.docx", "Lease v2.docx"}));

    // Saved into the document's folder, it is passed over by the scans.
    fs::rename(huge, dir_.path / "matter" / "Lease" / "huge2.docx");
    const RunResult listed = run({"project", "list", m(), "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(Json::parse(listed.out)["documents"][0]["versions"].size(), 2u) << listed.out;
    const RunResult compared = run({"project", "compare", m(), "Lease", "--pdf", (dir_.path / "report.pdf").string()});
    EXPECT_EQ(compared.status, 0) << compared.err;
}

TEST_F(CheckedEdits, StatusesThatWouldStrandIssuesAreRefused) {
    ASSERT_EQ(run({"project", "add-issue", m(), "--topic", "Rent", "--status", "agreed"}).status, 0);
    ASSERT_EQ(run({"project", "add-issue", m(), "--topic", "Term", "--status", "agreed"}).status, 0);
    const std::string before = read_bytes(dir_.path / "matter" / ".vantorel" / "issues.json");
    const RunResult refused = run({"project", "issue-statuses", m(), "open", "settled", "--closed", "settled"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "error: issues #1, #2 have the status \"agreed\", which is not one of the statuses; name it too, or "
              "change their status first\n");
    EXPECT_EQ(read_bytes(dir_.path / "matter" / ".vantorel" / "issues.json"), before);
    EXPECT_EQ(run({"project", "issue-statuses", m(), "open", "agreed", "--closed", "agreed"}).status, 0);
}

// A creation refused, before anything is written or after the folders of
// the first documents were made, leaves nothing behind: not the matter
// folder, nor the folders above it it made, nor a document's folder.
TEST(CreateProject, AFailedCreationLeavesNothing) {
    TempDir dir;
    const fs::path matter = dir.path / "Clients" / "M";
    const std::string long_name(300, 'n');
    struct Case {
        Json arguments;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{{"documents", {"../../escape-doc", "A/B", ""}}}, "the document needs a name"},
        {{{"documents", {"Lease", long_name}}},
         "the document name is too long: its file system name would hold 300 bytes, and 255 is the most"},
        {{{"name", long_name}},
         "the project name is too long: its file system name would hold 309 bytes, and 255 is the most"},
    };
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["folder"] = matter.string();
        const ToolCallOutcome failed = call_tool(Json{{"name", "create_project"}, {"arguments", arguments}});
        ASSERT_TRUE(failed);
        EXPECT_EQ((*failed)["isError"], true) << c.said;
        EXPECT_EQ((*failed)["content"][0]["text"], c.said);
        EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{}) << c.said;
    }
    // A document's folder that cannot be made, a file standing in its place:
    // the folders made before it go, the file stays.
    fs::create_directories(matter);
    write_bytes(matter / "Annex", "notes");
    const Json both{{"folder", matter.string()}, {"documents", {"Lease", "Annex"}}};
    const ToolCallOutcome blocked = call_tool(Json{{"name", "create_project"}, {"arguments", both}});
    ASSERT_TRUE(blocked);
    EXPECT_EQ((*blocked)["isError"], true) << blocked->dump();
    EXPECT_EQ(folder_names(matter), std::vector<std::string>{"Annex"});
    fs::remove(matter / "Annex");

    const ToolCallOutcome retried = call_tool(Json{{"name", "create_project"}, {"arguments", both}});
    ASSERT_TRUE(retried);
    EXPECT_EQ((*retried)["isError"], false) << retried->dump();
}

// The words a replacement deletes and those it inserts stay apart in the
// list as printed and in its JSON alike, and a change is named by words of
// one side or the other, never by the two run together.
TEST(ShownChanges, ATurnListKeepsTheReplacedWordsApartInTextAndJson) {
    TempDir dir;
    const fs::path sent = dir.path / "sent.docx";
    const fs::path draft = dir.path / "draft.docx";
    ASSERT_TRUE(
        save_package(test::docx(test::p("Service level of 99.8 per cent.") + test::p("alpha beta gamma")), sent));
    ASSERT_TRUE(
        save_package(test::docx(test::p("Service level of 99.5 per cent.") + test::p("delta epsilon zeta")), draft));
    const RunResult text = run({"turn", sent.string(), draft.string(), "--list"});
    ASSERT_EQ(text.status, 0) << text.err;
    const RunResult json = run({"turn", sent.string(), draft.string(), "--list", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json rows = Json::parse(json.out)["changes"];
    ASSERT_EQ(rows.size(), 2u) << json.out;
    const std::vector<std::string> printed = lines_of(text.out);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string stored = rows[i]["text"];
        EXPECT_NE(stored.find(" / "), std::string::npos) << stored;
        ASSERT_LT(i, printed.size());
        EXPECT_TRUE(printed[i].ends_with(stored)) << printed[i] << " | " << stored;
    }
    EXPECT_EQ(rows[1]["text"], "delta epsilon zeta / alpha beta gamma");

    const fs::path out = dir.path / "working.docx";
    for (const char* across : {"zetaalpha", "zeta alpha"}) {
        const RunResult declined =
            run({"turn", sent.string(), draft.string(), "-o", out.string(), "--decline", across});
        EXPECT_EQ(declined.status, 1) << across;
        EXPECT_NE(declined.err.find("no change contains"), std::string::npos) << declined.err;
    }
    const RunResult one_side = run({"turn", sent.string(), draft.string(), "-o", out.string(), "--decline", "beta"});
    EXPECT_EQ(one_side.status, 0) << one_side.err;
}

}  // namespace
}  // namespace vantorel
