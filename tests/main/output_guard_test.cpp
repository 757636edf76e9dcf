// Every command and MCP tool that writes refuses, before anything is read or
// written, an output that is a version of the project or one of the files
// it reads, however the path reaches it (a symbolic link, a hard link), and
// says so in one message.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "front_ends/mcp/tools.h"
#include "lease_matter.h"
#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

// Every file under the folder with its bytes (links as their targets' text).
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const std::string name = path.lexically_relative(root).string();
        if (fs::is_symlink(it->symlink_status()))
            files[name] = "link to " + fs::read_symlink(path).string();
        else if (it->is_regular_file())
            files[name] = read_bytes(path);
        else
            files[name] = "folder";
    }
    return files;
}

class OutputGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(make_lease_matter(matter(), dir_.path));
        fs::create_directories(links());
        // Links to the version no command here reads (v1) and to the draft they all read (v3).
        fs::create_symlink(version(1), links() / "soft v1.docx");
        fs::create_symlink(version(3), links() / "soft v3.docx");
        fs::create_hard_link(version(1), links() / "hard v1.docx");
        fs::create_hard_link(version(3), links() / "hard v3.docx");
    }

    fs::path matter() const { return dir_.path / "matter"; }
    fs::path links() const { return dir_.path / "links"; }
    fs::path version(int n) const { return matter() / "Lease" / fmt::format("Lease v{}.docx", n); }

    struct Target {
        std::string what;
        fs::path path;
    };

    // Every command and tool that writes, each given each target as its
    // output: refused with a message that says so (`refused`), nothing
    // printed, no file of the scratch folder changed. The plain commands
    // and tools read the two documents; the others the matter's project.
    void expect_writers_refuse(const std::vector<Target>& targets, const fs::path& original, const fs::path& revised,
                               const std::function<bool(const std::string&, const fs::path&)>& refused) {
        const std::string m = matter().string(), o = original.string(), r = revised.string();
        using Args = std::vector<std::string>;
        const std::vector<Args> commands{
            {"compare", o, r, "-o"},
            {"compare", o, r, "--pdf"},
            {"untracked", o, r, "-o"},
            {"untracked", o, r, "--pdf"},
            {"turn", o, r, "-o"},
            {"sanitize", r, "-o"},
            {"comments", "export", r, "-o"},
            {"comments", "export", r, "--markdown"},
            {"project", "compare", m, "Lease", "2", "3", "-o"},
            {"project", "compare", m, "Lease", "2", "3", "--pdf"},
            {"project", "report", m, "--pdf"},
            {"project", "check", m, "Lease", "-o"},
            {"project", "check", m, "Lease", "--pdf"},
            {"project", "key-changes", m, "Lease", "2", "3", "-o"},
            {"project", "issues", m, "--export"},
        };
        struct Tool {
            const char* name;
            Json arguments;
            const char* key;  // where the target goes
        };
        const Json pair{{"original", o}, {"revised", r}};
        const Json lease{{"project", m}, {"document", "Lease"}};
        Json versions = lease;
        versions["from"] = "2";
        versions["to"] = "3";
        const std::vector<Tool> tools{
            {"compare_documents", pair, "output"},
            {"compare_documents", pair, "pdf"},
            {"compare_versions", versions, "output"},
            {"compare_versions", versions, "pdf"},
            {"check_untracked_changes", lease, "output"},
            {"check_untracked_changes", lease, "pdf"},
            {"export_comments", Json{{"path", r}}, "output"},
            {"export_comments", Json{{"path", r}}, "markdown"},
            {"export_documents_report", Json{{"project", m}}, "pdf"},
            {"export_issues", Json{{"project", m}}, "output"},
            {"export_key_changes", versions, "output"},
            {"sanitize_document", Json{{"path", r}}, "output"},
        };

        const std::map<std::string, std::string> before = snapshot(dir_.path);
        for (const Target& target : targets) {
            for (const Args& command : commands) {
                Args args = command;
                args.push_back(target.path.string());
                const std::string shown = fmt::format("{} into {}", fmt::join(command, " "), target.what);
                const RunResult ran = run(args);
                EXPECT_EQ(ran.status, 1) << shown;
                EXPECT_TRUE(ran.err.starts_with("error: ") &&
                            refused(ran.err.substr(7, ran.err.size() - 8), target.path))
                    << shown << "\n"
                    << ran.err;
                EXPECT_EQ(ran.out, "") << shown;
                EXPECT_EQ(snapshot(dir_.path), before) << shown;
            }
            for (const Tool& tool : tools) {
                Json arguments = tool.arguments;
                arguments[tool.key] = target.path.string();
                const std::string shown = fmt::format("{} {} into {}", tool.name, tool.key, target.what);
                const ToolCallOutcome outcome = call_tool(Json{{"name", tool.name}, {"arguments", arguments}});
                ASSERT_TRUE(outcome.has_value()) << shown;
                EXPECT_EQ((*outcome)["isError"], true) << shown << " " << outcome->dump();
                const std::string message = (*outcome)["content"][0]["text"];
                EXPECT_TRUE(refused(message, target.path)) << shown << "\n" << message;
                EXPECT_EQ(snapshot(dir_.path), before) << shown;
            }
        }
    }

    TempDir dir_;
};

TEST_F(OutputGuard, NoCommandOrToolWritesOverAVersionOrAnInput) {
    const std::vector<Target> targets{
        {"a version not read", version(1)},
        {"the draft read", version(3)},
        {"a link to a version", links() / "soft v1.docx"},
        {"a link to the draft", links() / "soft v3.docx"},
        {"a hard link to a version", links() / "hard v1.docx"},
        {"a hard link to the draft", links() / "hard v3.docx"},
    };
    expect_writers_refuse(targets, version(2), version(3), [&](const std::string& message, const fs::path& target) {
        const std::string shown = display_path(target);
        // What the writers that read the draft call writing over it.
        const std::vector<std::string> worded{
            fmt::format("the output {} would overwrite the input document; choose another output path", shown),
            fmt::format("the output {} would overwrite the revised document; choose another output path", shown),
            fmt::format("the PDF report {} would overwrite the revised document; choose another path", shown),
            fmt::format("{} would overwrite a version; choose another path", shown),
            fmt::format("the PDF report {} would overwrite a version of Lease; choose another path", shown),
            "the report would overwrite a version of Lease; choose another file",
            "the working copy would overwrite one of the two documents",
            "output is the document itself; choose another file",
        };
        if (fs::equivalent(target, version(3)) && std::find(worded.begin(), worded.end(), message) != worded.end())
            return true;
        // The server's documents report may replace a version it does not
        // compare: what refuses the one here is its other names.
        return (message.find(shown + " is the same file as ") != std::string::npos ||
                message.ends_with(shown + " has other hard links; choose another path")) &&
               message.ends_with("; choose another path");
    });
}

// The files the app keeps for the matter, and a version of it, named by
// commands whose inputs lie elsewhere as well as by the project's own: no
// writer takes one, as named, through a link, a hard link or a linked folder.
TEST_F(OutputGuard, NoWriterTakesAFileTheAppKeepsOrAVersionOfTheOutputsProject) {
    const std::string m = matter().string();
    // Documents of no project: the plain commands read these.
    const fs::path loose = dir_.path / "loose";
    fs::create_directories(loose);
    const fs::path a = loose / "a.docx", b = loose / "b.docx";
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due monthly.")), a));
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due yearly.")), b));
    // The app's reviews folder, for comments on documents of no project.
    const fs::path app_reviews = dir_.path / "app reviews";
    const char* const saved_reviews = std::getenv("VANTOREL_REVIEWS_DIR");
    const std::optional<std::string> restore = saved_reviews ? std::optional<std::string>(saved_reviews) : std::nullopt;
    ::setenv("VANTOREL_REVIEWS_DIR", app_reviews.c_str(), 1);

    ASSERT_EQ(run({"project", "add-issue", m, "--topic", "Rent"}).status, 0);
    ASSERT_EQ(run({"comments", "add", version(3).string(), "--quote", "daily", "Too often"}).status, 0);
    ASSERT_EQ(run({"comments", "add", b.string(), "--quote", "yearly", "Fine"}).status, 0);
    const fs::path kept = matter() / ".vantorel";
    const fs::path reviews = kept / "reviews";
    const auto only_file = [](const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u) << folder;
        return files.empty() ? fs::path() : files.front();
    };
    const fs::path project_comments = only_file(reviews);
    const fs::path app_comments = only_file(app_reviews);
    const fs::path review = reviews / "0123456789abcdef-fedcba9876543210.json";
    write_bytes(review, R"({"version": 1, "original": "Lease v2.docx", "revised": "Lease v3.docx"})");

    struct Kept {
        const char* what;
        fs::path path;
        fs::path root;  // the folder a linked folder stands for
    };
    const std::vector<Kept> kept_files{
        {"a version of the output's project", version(1), matter()},
        {"the project file", matter() / "Lease matter.vantorel", matter()},
        {"the issues file", kept / "issues.json", matter()},
        {"a comment file of the project", project_comments, matter()},
        {"a review file of the project", review, matter()},
        {"a comment file of the app", app_comments, app_reviews},
    };
    std::vector<Target> targets;
    // Hard links inside the matter folder, and outside it and every other
    // project, where no lookup meets the project that keeps the file.
    const fs::path soft = dir_.path / "soft links", hard = matter() / "hard links",
                   far = dir_.path / "hard links elsewhere";
    fs::create_directories(soft);
    fs::create_directories(hard);
    fs::create_directories(far);
    for (std::size_t i = 0; i < kept_files.size(); ++i) {
        const Kept& file = kept_files[i];
        const fs::path link = soft / fmt::format("link {}.docx", i);
        const fs::path hard_link = hard / fmt::format("hard {}.docx", i);
        const fs::path far_link = far / fmt::format("hard {}.docx", i);
        const fs::path folder_link = soft / fmt::format("folder {}", i);
        fs::create_symlink(file.path, link);
        fs::create_hard_link(file.path, hard_link);
        fs::create_hard_link(file.path, far_link);
        fs::create_directory_symlink(file.root, folder_link);
        targets.push_back({file.what, file.path});
        targets.push_back({fmt::format("{} through a link", file.what), link});
        targets.push_back({fmt::format("{} through a hard link", file.what), hard_link});
        targets.push_back({fmt::format("{} through a hard link outside the matter", file.what), far_link});
        targets.push_back({fmt::format("{} through a linked folder", file.what),
                           folder_link / file.path.lexically_relative(file.root)});
    }

    expect_writers_refuse(targets, a, b, [](const std::string& message, const fs::path& target) {
        // The memo's tool takes no name of another kind, whatever it names.
        if (message == "write the key-changes memo to a .pdf or .docx file, not " + display_path(target)) return true;
        const std::string shown = display_path(target);
        return (message.find(shown + " is ") != std::string::npos ||
                message.ends_with(shown + " has other hard links; choose another path")) &&
               message.ends_with("; choose another path");
    });

    // A file of no project with another name is refused as well, by the
    // plain commands and tools that read documents of no project.
    const fs::path loose_out = loose / "out.docx";
    write_bytes(loose_out, "a file of the user's");
    fs::create_hard_link(loose_out, loose / "its other name.docx");
    const std::string refused =
        fmt::format("the redline output {} has other hard links; choose another path", display_path(loose_out));
    const RunResult ran = run({"compare", a.string(), b.string(), "-o", loose_out.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "error: " + refused + "\n");
    const ToolCallOutcome outcome = call_tool(
        Json{{"name", "compare_documents"},
             {"arguments", {{"original", a.string()}, {"revised", b.string()}, {"output", loose_out.string()}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["isError"], true) << outcome->dump();
    EXPECT_EQ((*outcome)["content"][0]["text"], refused);
    EXPECT_EQ(read_bytes(loose_out), "a file of the user's");
    if (restore)
        ::setenv("VANTOREL_REVIEWS_DIR", restore->c_str(), 1);
    else
        ::unsetenv("VANTOREL_REVIEWS_DIR");
}

TEST_F(OutputGuard, AnOutputBesideTheVersionsIsWritten) {
    // The guard refuses only what it must: a new file in the document's folder is fine.
    const fs::path redline = matter() / "Lease" / "redline.docx";
    const RunResult ran = run({"project", "compare", matter().string(), "Lease", "2", "3", "-o", redline.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(fs::is_regular_file(redline));
}

// A plain comparison whose outputs land beside a project's documents keeps
// them out of the project's versions as the project's own commands do: the
// names a scan would take up join the document's ignored files, and the
// next listing adopts none, on the command line and over MCP alike.
TEST_F(OutputGuard, APlainComparisonBesideTheDocumentsIsKeptOutOfTheVersions) {
    const fs::path project_file = matter() / "Lease matter.vantorel";
    const fs::path folder = matter() / "Lease";
    const std::string v2 = version(2).string();
    const std::string v3 = version(3).string();
    using Args = std::vector<std::string>;
    for (const Args& args :
         {Args{"compare", v2, v3, "-o", (folder / "beside.docx").string()},
          Args{"compare", v2, v3, "-o", (matter() / "above.docx").string(), "--pdf", (folder / "beside.pdf").string()},
          Args{"compare", v2, v3, "--pdf", (folder / "report.pdf").string(), "--against", version(1).string()}}) {
        const RunResult ran = run(args);
        EXPECT_EQ(ran.status, 0) << fmt::format("{}", fmt::join(args, " ")) << "\n" << ran.err;
    }
    const ToolCallOutcome outcome = call_tool(
        Json{{"name", "compare_documents"},
             {"arguments", {{"original", v2}, {"revised", v3}, {"output", (folder / "tool beside.docx").string()}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["isError"], false) << outcome->dump();
    for (const char* name : {"beside.docx", "beside.pdf", "report.pdf", "tool beside.docx"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    // Only the documents a scan would take up are kept out; the PDFs are none.
    const Json stored = Json::parse(read_bytes(project_file));
    EXPECT_EQ(stored["documents"][0]["ignored"], Json::array({"beside.docx", "tool beside.docx"}));
    const RunResult listed = run({"project", "list", matter().string(), "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "") << "nothing was picked up";
    EXPECT_EQ(Json::parse(listed.out)["documents"][0]["versions"].size(), 3u);
}

TEST_F(OutputGuard, OutputsWrittenIntoTheDocumentsFolderNeverBecomeVersions) {
    // Redlines named without the suffix, working copies, sanitized copies
    // and exports, each written beside the versions: no rescan adopts one. A
    // plain comparison writes no project file, so its outputs keep out of
    // the scans by their names.
    const std::string m = matter().string();
    const std::string v2 = version(2).string();
    const std::string v3 = version(3).string();
    const fs::path folder = matter() / "Lease";
    std::vector<std::string> names;
    const auto output = [&](const std::string& name) {
        names.push_back(name);
        return (folder / name).string();
    };
    using Args = std::vector<std::string>;
    const std::vector<Args> commands{
        {"compare", v2, v3, "-o", output("plain-redline.docx")},
        {"untracked", v2, v3, "-o", output("untracked.docx")},
        {"turn", v2, v3, "-o", output("turned.docx")},
        {"sanitize", v3, "-o", output("clean.docx")},
        {"comments", "export", v3, "-o", output("commented.docx")},
        {"project", "compare", m, "Lease", "2", "3", "-o", output("project redline.docx")},
        {"project", "check", m, "Lease", "-o", output("checked.docx")},
    };
    for (const Args& args : commands) {
        const RunResult ran = run(args);
        EXPECT_EQ(ran.status, 0) << fmt::format("{}", fmt::join(args, " ")) << "\n" << ran.err;
    }
    struct Tool {
        const char* name;
        Json arguments;
    };
    const std::vector<Tool> tools{
        {"compare_documents", {{"original", v2}, {"revised", v3}, {"output", output("tool-redline.docx")}}},
        {"compare_versions", {{"project", m}, {"document", "Lease"}, {"output", output("tool versions.docx")}}},
        {"check_untracked_changes", {{"project", m}, {"document", "Lease"}, {"output", output("tool check.docx")}}},
        {"export_comments", {{"path", v3}, {"output", output("tool comments.docx")}}},
        {"sanitize_document", {{"path", v3}, {"output", output("tool clean.docx")}}},
    };
    for (const Tool& tool : tools) {
        const ToolCallOutcome outcome = call_tool(Json{{"name", tool.name}, {"arguments", tool.arguments}});
        ASSERT_TRUE(outcome.has_value()) << tool.name;
        EXPECT_EQ((*outcome)["isError"], false) << tool.name << " " << outcome->dump();
    }
    for (const std::string& name : names) EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;

    const RunResult listed = run({"project", "list", m, "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "") << "nothing was picked up";
    EXPECT_EQ(Json::parse(listed.out)["documents"][0]["versions"].size(), 3u);
    const Json stored = Json::parse(read_bytes(matter() / "Lease matter.vantorel"));
    std::vector<std::string> ignored = stored["documents"][0]["ignored"];
    std::vector<std::string> expected;
    for (const std::string& name : names)
        if (!name.ends_with("-redline.docx")) expected.push_back(name);
    std::sort(ignored.begin(), ignored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ignored, expected);

    // A file saved there by hand is still taken up, and said so.
    fs::copy_file(version(2), folder / "Their reply.docx");
    const RunResult found = run({"project", "list", m, "--json"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.err, fmt::format("Found {} as Lease · v4 Their reply\n", (folder / "Their reply.docx").string()));
    EXPECT_EQ(Json::parse(found.out)["documents"][0]["versions"].size(), 4u);
    EXPECT_EQ(run({"project", "list", m}).err, "") << "told once";
    // An output written again under a name kept out is not recorded twice.
    const std::string before = read_bytes(matter() / "Lease matter.vantorel");
    EXPECT_EQ(
        run({"project", "compare", m, "Lease", "2", "3", "-o", (folder / "project redline.docx").string()}).status, 0);
    EXPECT_EQ(read_bytes(matter() / "Lease matter.vantorel"), before);
}

// A write that fails (here a file size limit, as a full disk fails it)
// records nothing: the name is not kept out of the scans, so a file saved
// there later is still taken up.
TEST_F(OutputGuard, AnOutputThatWasNotWrittenIsNotKeptOutOfTheScans) {
    const std::string m = matter().string();
    const std::string v2 = version(2).string();
    const fs::path folder = matter() / "Lease";
    const fs::path project_file = matter() / "Lease matter.vantorel";
    // A draft whose text does not pack small, so that what is written from
    // it passes the limit below.
    std::string text;
    std::uint32_t x = 1;
    for (int i = 0; i < 6000; ++i) text += fmt::format("w{:x} ", x = x * 1664525u + 1013904223u);
    const fs::path staged = dir_.path / "Lease v4.docx";
    ASSERT_TRUE(save_package(test::docx(test::p(text)), staged));
    ASSERT_GT(fs::file_size(staged), 16u << 10);
    ASSERT_EQ(run({"project", "add-version", m, "Lease", staged.string()}).status, 0);
    const std::string v4 = version(4).string();
    const auto ignored = [&] {
        return Json::parse(read_bytes(project_file))["documents"][0].value("ignored", Json::array());
    };
    const auto limited = [](const std::function<void()>& body) {
        // Past the limit a write fails with "File too large" instead of
        // ending the process; the project file stays below it.
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 16 << 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        body();
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        std::signal(SIGXFSZ, handler);
    };
    using Args = std::vector<std::string>;
    for (const Args& args : {Args{"compare", v2, v4, "-o", (folder / "red.docx").string()},
                             Args{"sanitize", v4, "-o", (folder / "red.docx").string()},
                             Args{"project", "compare", m, "Lease", "2", "4", "-o", (folder / "red.docx").string()}}) {
        RunResult ran;
        limited([&] { ran = run(args); });
        EXPECT_EQ(ran.status, 1) << args.front();
        EXPECT_NE(ran.err.find("File too large"), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(folder / "red.docx"));
        EXPECT_EQ(ignored(), Json::array()) << args.front();
    }
    limited([&] {
        const ToolCallOutcome outcome = call_tool(
            Json{{"name", "compare_documents"},
                 {"arguments", {{"original", v2}, {"revised", v4}, {"output", (folder / "red.docx").string()}}}});
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ((*outcome)["isError"], true) << outcome->dump();
    });
    EXPECT_EQ(ignored(), Json::array());

    fs::copy_file(version(2), folder / "red.docx");
    const RunResult found = run({"project", "list", m, "--json"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(Json::parse(found.out)["documents"][0]["versions"].size(), 5u);
}

// A writer killed outright after it kept an output's name out of the scans
// and before it wrote the file (here a process that ends without a word
// once the name is kept, as SIGKILL ends one) leaves the name kept and its
// claim behind: the next scan lets the name go, so that a file saved there
// later is taken up. One killed after writing the file keeps the name.
TEST_F(OutputGuard, ANameKeptByAWriterKilledBeforeItWroteIsLetGoByTheNextScan) {
    const std::string m = matter().string();
    const fs::path folder = matter() / "Lease";
    const fs::path project_file = matter() / "Lease matter.vantorel";
    const auto ignored = [&] {
        return Json::parse(read_bytes(project_file))["documents"][0].value("ignored", Json::array());
    };
    const auto hidden = [&] {
        std::vector<std::string> names;
        for (const std::string& name : folder_names(folder))
            if (name.starts_with(".")) names.push_back(name);
        return names;
    };
    // Keeps the output's name, writes the file when asked, and ends.
    const auto killed = [&](const fs::path& output, bool wrote) {
        const pid_t child = ::fork();
        if (child == 0) {
            Result<KeptOutputs> kept = guard_outputs(OperationFiles{{}, {{output, "the redline output"}}});
            if (kept && wrote) write_bytes(output, read_bytes(version(2)));
            ::_exit(kept ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    };

    killed(folder / "red.docx", false);
    EXPECT_EQ(ignored(), Json::array({"red.docx"}));
    ASSERT_EQ(hidden().size(), 1u) << "the claim of the killed writer";
    RunResult listed = run({"project", "list", m, "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(ignored(), Json::array());
    EXPECT_EQ(hidden(), std::vector<std::string>{});
    fs::copy_file(version(2), folder / "red.docx");
    listed = run({"project", "list", m, "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Json::parse(listed.out)["documents"][0]["versions"].size(), 4u) << "a file saved there is taken up";
    EXPECT_EQ(listed.err, fmt::format("Found {} as Lease · v4 red\n", (folder / "red.docx").string()));

    killed(folder / "written.docx", true);
    EXPECT_EQ(ignored(), Json::array({"written.docx"}));
    listed = run({"project", "list", m, "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(ignored(), Json::array({"written.docx"})) << "what was written stays out of the scans";
    EXPECT_EQ(Json::parse(listed.out)["documents"][0]["versions"].size(), 4u);

    // A name kept with no claim (a redline the user deleted) stays kept.
    fs::remove(folder / "written.docx");
    for (const std::string& name : hidden()) fs::remove(folder / name);
    listed = run({"project", "list", m, "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(ignored(), Json::array({"written.docx"}));

    // A writer that runs to its end leaves no claim.
    const RunResult compared =
        run({"project", "compare", m, "Lease", "1", "2", "-o", (folder / "plain.docx").string()});
    ASSERT_EQ(compared.status, 0) << compared.err;
    EXPECT_EQ(hidden(), std::vector<std::string>{});
    EXPECT_EQ(ignored(), Json::array({"written.docx", "plain.docx"}));
}

TEST_F(OutputGuard, PickUpsAndVersionsPassedOverAreToldOverMcp) {
    fs::copy_file(version(2), matter() / "Lease" / "Their reply.docx");
    const ToolCallOutcome outcome =
        call_tool(Json{{"name", "list_project"}, {"arguments", {{"project", matter().string()}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["isError"], false) << outcome->dump();
    const Json& content = (*outcome)["content"];
    ASSERT_EQ(content.size(), 2u) << outcome->dump();
    EXPECT_EQ(content[1]["text"],
              fmt::format("Found {} as Lease · v4 Their reply", (matter() / "Lease" / "Their reply.docx").string()));
    EXPECT_EQ((*outcome)["structuredContent"]["documents"][0]["versions"].size(), 4u);

    // Their draft gone, the comparison settles on our last two versions and says why.
    fs::remove(version(3));
    fs::remove(matter() / "Lease" / "Their reply.docx");
    const ToolCallOutcome compared = call_tool(
        Json{{"name", "compare_versions"},
             {"arguments",
              {{"project", matter().string()}, {"document", "Lease"}, {"pdf", (dir_.path / "r.pdf").string()}}}});
    ASSERT_TRUE(compared.has_value());
    EXPECT_EQ((*compared)["isError"], false) << compared->dump();
    const Json& told = (*compared)["content"];
    ASSERT_EQ(told.size(), 3u) << compared->dump();
    EXPECT_EQ(told[1]["text"],
              fmt::format("warning: Lease · v3 Lease v3 is missing ({}), so it was passed over", version(3).string()));
    EXPECT_EQ(told[2]["text"], fmt::format("warning: Lease · v4 Their reply is missing ({}), so it was passed over",
                                           (matter() / "Lease" / "Their reply.docx").string()));
    EXPECT_EQ((*compared)["structuredContent"]["original_version"], 1);
    EXPECT_EQ((*compared)["structuredContent"]["revised_version"], 2);
}

TEST_F(OutputGuard, APathHoldingANulIsRefused) {
    const std::string v3 = version(3).string();
    for (const Json& params :
         {Json{{"name", "read_document"}, {"arguments", {{"path", v3 + std::string("\0junk", 5)}}}},
          Json{{"name", "sanitize_document"},
               {"arguments",
                {{"path", v3}, {"output", (dir_.path / "ok.docx").string() + std::string("\0../x", 5)}}}}}) {
        const ToolCallOutcome outcome = call_tool(params);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ((*outcome)["isError"], true) << outcome->dump();
        EXPECT_EQ((*outcome)["content"][0]["text"], "a path may not hold a NUL character");
    }
    EXPECT_FALSE(fs::exists(dir_.path / "ok.docx"));
    EXPECT_FALSE(fs::exists(dir_.path / "x"));
}

// Every writer against every kind of thing its output path may name: a
// node that is no regular file (a FIFO, a device, a folder, a socket, and
// a link to one), a file with other hard links or a file of another kind
// is refused and left as it was with every other file; a file of the
// output's own kind is replaced, and a link to one is written through and
// stays a link.
TEST_F(OutputGuard, NoWriterReplacesANodeOrAFileOfAnotherKind) {
    const std::string m = matter().string(), o = version(2).string(), r = version(3).string();
    const fs::path nodes = dir_.path / "nodes";
    fs::create_directories(nodes);
    using Args = std::vector<std::string>;
    struct Command {
        Args args;
        const char* extension;
    };
    const std::vector<Command> commands{
        {{"compare", o, r, "-o"}, ".docx"},
        {{"compare", o, r, "--pdf"}, ".pdf"},
        {{"untracked", o, r, "-o"}, ".docx"},
        {{"untracked", o, r, "--pdf"}, ".pdf"},
        {{"turn", o, r, "-o"}, ".docx"},
        {{"sanitize", r, "-o"}, ".docx"},
        {{"comments", "export", r, "-o"}, ".docx"},
        {{"comments", "export", r, "--markdown"}, ".md"},
        {{"project", "compare", m, "Lease", "2", "3", "-o"}, ".docx"},
        {{"project", "compare", m, "Lease", "2", "3", "--pdf"}, ".pdf"},
        {{"project", "report", m, "--pdf"}, ".pdf"},
        {{"project", "check", m, "Lease", "-o"}, ".docx"},
        {{"project", "check", m, "Lease", "--pdf"}, ".pdf"},
        {{"project", "key-changes", m, "Lease", "2", "3", "-o"}, ".docx"},
        {{"project", "key-changes", m, "Lease", "2", "3", "-o"}, ".pdf"},
        {{"project", "issues", m, "--export"}, ".docx"},
    };
    struct Tool {
        const char* name;
        Json arguments;
        const char* key;
        const char* extension;
    };
    const Json pair{{"original", o},
                    {"revised", r},
                    {"output", (dir_.path / "tool.docx").string()},
                    {"pdf", (dir_.path / "tool.pdf").string()}};
    const Json lease{{"project", m}, {"document", "Lease"}};
    Json versions = lease;
    versions["from"] = "2";
    versions["to"] = "3";
    const std::vector<Tool> tools{
        {"compare_documents", pair, "output", ".docx"},
        {"compare_documents", pair, "pdf", ".pdf"},
        {"compare_versions", versions, "output", ".docx"},
        {"compare_versions", versions, "pdf", ".pdf"},
        {"check_untracked_changes", lease, "output", ".docx"},
        {"check_untracked_changes", lease, "pdf", ".pdf"},
        {"export_comments", Json{{"path", r}}, "output", ".docx"},
        {"export_comments", Json{{"path", r}}, "markdown", ".md"},
        {"export_documents_report", Json{{"project", m}}, "pdf", ".pdf"},
        {"export_issues", Json{{"project", m}}, "output", ".docx"},
        {"export_key_changes", versions, "output", ".docx"},
        {"export_key_changes", versions, "output", ".pdf"},
        {"sanitize_document", Json{{"path", r}}, "output", ".docx"},
    };
    // A comment, so that the comment exports have something to write.
    ASSERT_EQ(run({"comments", "add", r, "--quote", "daily", "Too often"}).status, 0);

    // The nodes, one set per extension. The device is the null device's
    // double, made here: no system file is ever named.
    const bool root = ::geteuid() == 0;
    const auto document_of = [&](const std::string& extension) -> std::string {
        if (extension == ".docx") return read_bytes(version(1));
        if (extension == ".pdf") return "%PDF-1.7\n% an earlier report\n";
        return "# An earlier brief\n";
    };
    enum class Outcome { Refused, Written };
    struct Target {
        std::string what;
        fs::path path;
        // The end of the refusal after the path (" is ..."), or the file a
        // refusal of the name tells.
        std::string refusal;
        Outcome outcome = Outcome::Refused;
        fs::path written{};  // what a written-through link names
    };
    const auto targets_for = [&](const std::string& extension) {
        const fs::path folder = nodes / extension.substr(1);
        fs::create_directories(folder);
        std::vector<Target> targets;
        const fs::path fifo = folder / ("fifo" + extension);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        targets.push_back({"a FIFO", fifo, " is not a regular file"});
        fs::create_directory(folder / ("folder" + extension));
        targets.push_back({"a folder", folder / ("folder" + extension), " is not a regular file"});
        const fs::path socket_path = folder / ("socket" + extension);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket_path.native().size() < sizeof address.sun_path) {
            std::copy(socket_path.native().begin(), socket_path.native().end(), address.sun_path);
            if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                targets.push_back({"a socket", socket_path, " is not a regular file"});
        }
        ::close(sock);
        if (root) {
            const fs::path device = folder / ("null" + extension);
            EXPECT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            targets.push_back({"a character device", device, " is not a regular file"});
            fs::create_symlink(device, folder / ("link to null" + extension));
            targets.push_back({"a link to a device", folder / ("link to null" + extension), " is not a regular file"});
        }
        fs::create_symlink(folder / "nothing here", folder / ("dangling" + extension));
        targets.push_back(
            {"a link to nothing", folder / ("dangling" + extension), " is a symbolic link to a missing file"});
        const fs::path notes = folder / ("notes" + extension);
        write_bytes(notes, "my own notes, not written by the app\n");
        if (extension != ".md") {
            // Any text may be a Markdown brief.
            const std::string kind = extension == ".docx" ? "Word document" : "PDF file";
            targets.push_back(
                {"a file of another kind", notes, fmt::format(" is not a {}; choose another path", kind)});
            fs::create_symlink(notes, folder / ("link to notes" + extension));
            targets.push_back({"a link to a file of another kind", folder / ("link to notes" + extension),
                               fmt::format(" is not a {}; choose another path", kind)});
        }
        const fs::path script = folder / "run.sh";
        write_bytes(script, "#!/bin/sh\necho hello\n");
        targets.push_back({"a script", script, display_path(script)});
        fs::create_symlink(script, folder / ("link to script" + extension));
        targets.push_back(
            {"a link named as the output to a script", folder / ("link to script" + extension), display_path(script)});
        const fs::path earlier = folder / ("earlier" + extension);
        write_bytes(earlier, document_of(extension));
        fs::create_hard_link(earlier, folder / ("hard link" + extension));
        targets.push_back(
            {"a hard link", folder / ("hard link" + extension), " has other hard links; choose another path"});
        const fs::path earlier_output = folder / ("earlier output" + extension);
        write_bytes(earlier_output, document_of(extension));
        targets.push_back({"a file of its kind", earlier_output, "", Outcome::Written, earlier_output});
        const fs::path own = folder / ("own" + extension);
        write_bytes(own, document_of(extension));
        fs::create_symlink(own, folder / ("link to own" + extension));
        targets.push_back(
            {"a link to a file of its kind", folder / ("link to own" + extension), "", Outcome::Written, own});
        return targets;
    };
    std::map<std::string, std::vector<Target>> targets;
    for (const char* extension : {".docx", ".pdf", ".md"}) targets[extension] = targets_for(extension);

    const auto check = [&](const Target& target, const std::string& extension, const std::string& shown, bool failed,
                           const std::string& message, const std::map<std::string, std::string>& before) {
        const std::string path = display_path(target.path);
        if (target.outcome == Outcome::Refused) {
            EXPECT_TRUE(failed) << shown;
            // A name of another kind is told by the file the write would land on.
            const std::string expected =
                target.refusal.starts_with(" ") ? path + target.refusal : fmt::format(" file, not {}", target.refusal);
            EXPECT_TRUE(message.ends_with(expected)) << shown << "\n" << message << "\nexpected the end: " << expected;
            EXPECT_EQ(snapshot(dir_.path), before) << shown;
            return;
        }
        EXPECT_FALSE(failed) << shown << "\n" << message;
        if (target.written != target.path) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target.path))) << shown;
            EXPECT_EQ(fs::read_symlink(target.path), target.written) << shown;
        }
        const std::string now = read_bytes(target.written);
        EXPECT_NE(now, document_of(extension)) << shown;
        if (extension == ".docx") {
            EXPECT_TRUE(now.starts_with("PK")) << shown;
        } else if (extension == ".pdf") {
            EXPECT_TRUE(now.starts_with("%PDF-")) << shown;
        }
        // Every node and every other file of the set is as it was.
        const fs::path folder = target.path.parent_path().lexically_relative(dir_.path);
        std::map<std::string, std::string> after = snapshot(dir_.path), was = before;
        std::erase_if(after, [&](const auto& entry) { return !entry.first.starts_with(folder.string()); });
        std::erase_if(was, [&](const auto& entry) { return !entry.first.starts_with(folder.string()); });
        const std::string own = target.written.lexically_relative(dir_.path).string();
        after.erase(own);
        was.erase(own);
        EXPECT_EQ(after, was) << shown;
        write_bytes(target.written, document_of(extension));
    };
    for (const Command& command : commands)
        for (const Target& target : targets[command.extension]) {
            Args args = command.args;
            args.push_back(target.path.string());
            const std::string shown = fmt::format("{} into {}", fmt::join(command.args, " "), target.what);
            const std::map<std::string, std::string> before = snapshot(dir_.path);
            const RunResult ran = run(args);
            const std::string message = ran.err.starts_with("error: ") ? ran.err.substr(7, ran.err.size() - 8) : "";
            check(target, command.extension, shown, ran.status != 0, ran.status != 0 ? message : ran.err, before);
        }
    for (const Tool& tool : tools)
        for (const Target& target : targets[tool.extension]) {
            Json arguments = tool.arguments;
            arguments[tool.key] = target.path.string();
            const std::string shown = fmt::format("{} {} into {}", tool.name, tool.key, target.what);
            const std::map<std::string, std::string> before = snapshot(dir_.path);
            const ToolCallOutcome outcome = call_tool(Json{{"name", tool.name}, {"arguments", arguments}});
            ASSERT_TRUE(outcome.has_value()) << shown;
            const std::string message = (*outcome)["content"][0].value("text", "");
            check(target, tool.extension, shown, (*outcome)["isError"] == true, message, before);
        }
}

}  // namespace
}  // namespace vantorel
