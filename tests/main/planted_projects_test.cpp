// Another user who may write a folder above the reviewer's document (a 1777
// folder, as /tmp is) plants a project file there that claims the
// document, a ".vantorel" link into a folder of their own, a rewritten
// comment file in it and a project file of 4 GB. The comment commands, the
// comparison and the MCP tools go on as if none of it were there: the
// comments stay with the reviewer and nothing planted is read. Run both
// ways: as root with the user nobody planting, and as nobody with root
// planting.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "front_ends/mcp/tools.h"
#include "run_helpers.h"
#include "support/base/result.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

struct PlantedRun {
    int status = -1;
    std::string out;
    std::string err;
    long peak_kib = 0;  // the most memory the program held
};

// The program put in the folder, where any user may run it: the build's
// own may lie in a folder only its owner may reach (a checkout under a
// folder of mode 700). A hard link costs nothing; a copy serves another
// file system. None, with why, when neither can be made.
Result<fs::path> program_for_everyone(const fs::path& folder) {
    const fs::path bin = folder / "bin", program = bin / fs::path(VANTOREL_PROGRAM).filename();
    std::error_code error;
    fs::create_directory(bin, error);
    if (!error) fs::permissions(bin, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, error);
    if (error) return fail(error.message());
    fs::create_hard_link(VANTOREL_PROGRAM, program, error);
    if (error || (fs::status(program).permissions() & fs::perms::others_exec) == fs::perms::none) {
        fs::remove(program, error);
        fs::copy_file(VANTOREL_PROGRAM, program, error);
        if (error) return fail(error.message());
        fs::permissions(program,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        error);
        if (error) return fail(error.message());
    }
    return program;
}

// The program as a process of the account, with the input on its standard
// input and the given environment beside PATH.
PlantedRun run_program_as(const fs::path& program_path, const Account& account, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment, const fs::path& scratch,
                          const std::string& input = "") {
    const fs::path in_path = scratch / "planted.in", out_path = scratch / "planted.out",
                   err_path = scratch / "planted.err";
    write_bytes(in_path, input);
    const int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (account.uid != ::geteuid() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0))
            ::_exit(126);
        std::vector<std::string> env{"PATH=/usr/bin:/bin"};
        for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = program_path.string();
        std::vector<std::string> copies = args;
        std::vector<char*> argv{program.data()};
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    PlantedRun ran;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = read_bytes(out_path);
    ran.err = read_bytes(err_path);
    ran.peak_kib = usage.ru_maxrss;
    return ran;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> files_below(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files[it->path().lexically_relative(root).string()] = read_bytes(it->path());
    return files;
}

// A project file naming the reviewer's two documents as versions.
std::string project_claiming(const std::string& name) {
    return fmt::format(R"({{"format": "vantorel-project", "version": 1, "name": "{}", "documents": [
  {{"name": "Offer", "folder": "victim", "versions": [{{"file": "doc.docx", "label": "a"}},
                                                     {{"file": "doc2.docx", "label": "b"}}]}}]}})",
                       name);
}

const char* const kSecret = "Client will accept up to EUR 20,000";
const char* const kForged = "Accept whatever they ask";

// The reviewer, and the other user who plants.
class PlantedProjects : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: to plant as another user, or to run as one";
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        const Account root{0, 0, "root"};
        const Account other{nobody->pw_uid, nobody->pw_gid, "nobody"};
        reviewer_ = GetParam() ? other : root;
        planter_ = GetParam() ? root : other;

        fs::permissions(dir_.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        Result<fs::path> program = program_for_everyone(dir_.path);
        if (!program)
            GTEST_SKIP() << "cannot put the program where the user nobody may run it: " << program.error().to_string();
        program_ = std::move(*program);
        fs::create_directories(shared() / "victim");
        fs::permissions(shared(), fs::perms::all | fs::perms::sticky_bit);
        fs::copy_file(kOriginal, document());
        fs::copy_file(kRevised, shared() / "victim" / "doc2.docx");
        // The reviewer's own project file, out in the shared folder.
        write_bytes(shared() / "mine.vantorel", project_claiming("Mine"));
        // The reviewer's own file past the size a project can have.
        write_bytes(shared() / "victim" / "huge own.vantorel", "{");
        fs::resize_file(shared() / "victim" / "huge own.vantorel", std::uintmax_t{4} << 30);
        fs::create_directories(home() / "reviews");
        fs::create_directories(home() / "out");
        for (const fs::path& made : {shared() / "victim", shared() / "mine.vantorel", home()}) own_all(made, reviewer_);

        // What the other user plants.
        write_bytes(shared() / "planted.vantorel", project_claiming("Planted"));
        write_bytes(shared() / "huge.vantorel", "{");
        fs::resize_file(shared() / "huge.vantorel", std::uintmax_t{4} << 30);
        fs::create_directories(loot() / "reviews");
        fs::permissions(loot(), fs::perms::all);
        fs::create_symlink("loot", shared() / ".vantorel");
        ASSERT_EQ(run({"comments", "add", document().string(), "--quote", "Eastmere EM4 2QT", "--comments-dir",
                       (loot() / "reviews").string(), kForged})
                      .status,
                  0);
        for (const fs::path& made : {shared() / "planted.vantorel", shared() / "huge.vantorel", loot()})
            own_all(made, planter_);
        ASSERT_EQ(::lchown((shared() / ".vantorel").c_str(), planter_.uid, planter_.gid), 0);
        loot_before_ = files_below(loot());
    }

    static void own_all(const fs::path& path, const Account& account) {
        ASSERT_EQ(::lchown(path.c_str(), account.uid, account.gid), 0) << path;
        if (!fs::is_directory(fs::symlink_status(path))) return;
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), account.uid, account.gid), 0) << entry.path();
        }
    }

    PlantedRun as_reviewer(const std::vector<std::string>& args, const std::string& input = "") {
        const std::map<std::string, std::string> environment{{"HOME", home().string()},
                                                             {"USER", reviewer_.name},
                                                             {"VANTOREL_REVIEWS_DIR", (home() / "reviews").string()}};
        return run_program_as(program_, reviewer_, args, environment, dir_.path, input);
    }

    fs::path shared() const { return dir_.path / "shared"; }
    fs::path loot() const { return shared() / "loot"; }
    fs::path home() const { return dir_.path / "home"; }
    fs::path document() const { return shared() / "victim" / "doc.docx"; }

    TempDir dir_;
    fs::path program_;
    Account reviewer_;
    Account planter_;
    std::map<std::string, std::string> loot_before_;
};

// Reading the file whole would take gigabytes; the program itself needs
// far less, with the sanitizers' shadow memory.
constexpr long kUnreadBound = 1L << 20;  // KiB: 1 GiB

TEST_P(PlantedProjects, CommentsComparisonsAndToolsIgnoreWhatAnotherUserPlanted) {
    const std::string doc = document().string();
    const std::string revised = (shared() / "victim" / "doc2.docx").string();
    PlantedRun ran = as_reviewer({"comments", "add", doc, "--quote", "14 Tallow Street", kSecret});
    ASSERT_EQ(ran.status, 0) << ran.err;
    ran = as_reviewer({"comments", "list", doc, "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Json listed = Json::parse(ran.out);
    EXPECT_TRUE(fs::path(listed["comments_file"].get<std::string>()).parent_path() == home() / "reviews")
        << listed["comments_file"];
    EXPECT_NE(ran.out.find(kSecret), std::string::npos);
    EXPECT_EQ(ran.out.find(kForged), std::string::npos) << ran.out;
    ran = as_reviewer({"comments", "export", doc, "--markdown", (home() / "out" / "brief.md").string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string brief = read_bytes(home() / "out" / "brief.md");
    EXPECT_NE(brief.find(kSecret), std::string::npos);
    EXPECT_EQ(brief.find(kForged), std::string::npos) << brief;

    ran = as_reviewer({"compare", doc, revised, "-o", (home() / "out" / "red.docx").string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_LT(ran.peak_kib, kUnreadBound) << "a planted project file was read";

    const auto call = [](int id, const char* tool, Json arguments) {
        return Json{{"jsonrpc", "2.0"},
                    {"id", id},
                    {"method", "tools/call"},
                    {"params", {{"name", tool}, {"arguments", std::move(arguments)}}}}
                   .dump() +
               "\n";
    };
    const std::string markdown = (home() / "out" / "brief2.md").string();
    ran = as_reviewer(
        {"mcp"},
        call(1, "add_comment", {{"path", doc}, {"quote", "Unit 7, Harbour Park"}, {"text", "Ask"}}) +
            call(2, "list_comments", {{"path", doc}}) +
            call(3, "export_comments", {{"path", doc}, {"markdown", markdown}}) +
            call(4, "compare_documents",
                 {{"original", doc}, {"revised", revised}, {"output", (home() / "out" / "red2.docx").string()}}));
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> answers = lines_of(ran.out);
    ASSERT_EQ(answers.size(), 4u) << ran.out;
    for (const std::string& answer : answers) EXPECT_EQ(Json::parse(answer)["result"]["isError"], false) << answer;
    EXPECT_NE(answers[1].find(kSecret), std::string::npos) << answers[1];
    EXPECT_EQ(answers[1].find(kForged), std::string::npos) << answers[1];
    EXPECT_EQ(read_bytes(markdown).find(kForged), std::string::npos);
    EXPECT_LT(ran.peak_kib, kUnreadBound) << "a planted project file was read";

    // Nothing reached the other user's folder, and what they wrote stayed theirs.
    EXPECT_EQ(files_below(loot()), loot_before_);

    // With the planted link gone, the reviewer's own project in the shared
    // folder is believed: its sticky bit keeps the file the reviewer's.
    fs::remove(shared() / ".vantorel");
    ran = as_reviewer({"comments", "list", doc, "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(fs::path(Json::parse(ran.out)["comments_file"].get<std::string>()).parent_path(),
              shared() / ".vantorel" / "reviews");
}

// The reviewer's own project, named on the command line or in a tool call,
// is held to the rules a found one is: beside the planted ".vantorel" link,
// and then with a ".vantorel" of the reviewer's own holding an issues file
// the other user planted, it is not believed, in the words the lookup
// tells, and nothing of the other user's is read or written.
TEST_P(PlantedProjects, AProjectNamedBesideWhatAnotherUserPlantedIsNotBelieved) {
    const std::string mine = (shared() / "mine.vantorel").string();
    const auto call = [](int id, const char* tool, Json arguments) {
        return Json{{"jsonrpc", "2.0"},
                    {"id", id},
                    {"method", "tools/call"},
                    {"params", {{"name", tool}, {"arguments", std::move(arguments)}}}}
                   .dump() +
               "\n";
    };
    const auto expect_refused = [&](const std::string& why) {
        SCOPED_TRACE(why);
        const std::string refusal = "the project file " + mine + " is not believed: " + why;
        using Args = std::vector<std::string>;
        for (const Args& args : {Args{"project", "list", mine}, Args{"project", "issues", mine},
                                 Args{"project", "add-issue", mine, "--topic", "Rent"}}) {
            const PlantedRun ran = as_reviewer(args);
            EXPECT_EQ(ran.status, 1) << args[1];
            EXPECT_EQ(ran.err, "error: " + refusal + "\n") << args[1];
        }
        const PlantedRun ran = as_reviewer({"mcp"}, call(1, "list_project", {{"project", mine}}) +
                                                        call(2, "add_issue", {{"project", mine}, {"topic", "Rent"}}));
        ASSERT_EQ(ran.status, 0) << ran.err;
        for (const std::string& answer : lines_of(ran.out)) {
            const Json result = Json::parse(answer)["result"];
            EXPECT_EQ(result["isError"], true) << answer;
            EXPECT_EQ(result["content"][0]["text"], refusal) << answer;
        }
        EXPECT_EQ(files_below(loot()), loot_before_);
    };
    expect_refused("its app folder " + (shared() / ".vantorel").string() + " is a link of another user");

    // The reviewer's own app folder, with an issues file of the other user's in it.
    fs::remove(shared() / ".vantorel");
    fs::create_directories(shared() / ".vantorel");
    const fs::path issues = shared() / ".vantorel" / "issues.json";
    write_bytes(issues, R"({"version": 1, "issues": [{"id": 1, "topic": "Accept whatever they ask"}]})");
    own_all(shared() / ".vantorel", reviewer_);
    own_all(issues, planter_);
    const std::string planted_issues = read_bytes(issues);
    expect_refused(issues.string() + " in its app folder belongs to another user");
    EXPECT_EQ(read_bytes(issues), planted_issues);
    // A found project is passed over in the same words.
    const PlantedRun listed = as_reviewer({"comments", "list", document().string()});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.err.find("warning: ignored the project file " + mine + ": " + issues.string() +
                              " in its app folder belongs to another user"),
              std::string::npos)
        << listed.err;
}

// A project the reviewer may read but not write (root's, the reviewer
// nobody), with a new file in a document's folder: listing it says the new
// file could not be recorded, and lists what the project holds.
TEST_P(PlantedProjects, AProjectThatCannotBeWrittenIsStillListed) {
    if (reviewer_.uid == 0) GTEST_SKIP() << "root may write any project";
    const fs::path matter = dir_.path / "read only";
    ASSERT_EQ(run({"project", "new", matter.string(), "--name", "Deal"}).status, 0);
    ASSERT_EQ(run({"project", "add-document", matter.string(), "Offer"}).status, 0);
    ASSERT_EQ(run({"project", "add-version", matter.string(), "Offer", kOriginal}).status, 0);
    fs::copy_file(kRevised, matter / "Offer" / "new draft.docx");
    std::error_code ignored;
    fs::remove_all(matter / ".vantorel", ignored);
    for (const auto& entry : fs::recursive_directory_iterator(matter))
        fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(matter, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const std::string before = read_bytes(matter / "Deal.vantorel");

    PlantedRun ran = as_reviewer({"project", "list", matter.string(), "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(ran.err.starts_with("warning: could not record the new files of the project: ")) << ran.err;
    EXPECT_EQ(Json::parse(ran.out)["documents"][0]["versions"].size(), 1u) << ran.out;
    const Json call{{"jsonrpc", "2.0"},
                    {"id", 1},
                    {"method", "tools/call"},
                    {"params", {{"name", "list_project"}, {"arguments", {{"project", matter.string()}}}}}};
    ran = as_reviewer({"mcp"}, call.dump() + "\n");
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Json result = Json::parse(ran.out)["result"];
    EXPECT_EQ(result["isError"], false) << ran.out;
    EXPECT_NE(ran.out.find("could not record the new files of the project"), std::string::npos) << ran.out;
    EXPECT_EQ(read_bytes(matter / "Deal.vantorel"), before);
}

// The user's own matter, whose project file a lookup does not believe (its
// ".vantorel" a link out of the matter folder, a project file past the size
// a project can have, one of another user): the comment commands and tools
// keep the comments in the app's folder, and say which project file they
// passed over and why. The project commands, which name the project, refuse
// to follow the link.
class ProjectsNotBelieved : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* saved = std::getenv("VANTOREL_REVIEWS_DIR")) saved_reviews_ = saved;
        ::setenv("VANTOREL_REVIEWS_DIR", app_reviews().c_str(), 1);
        ASSERT_EQ(run({"project", "new", matter().string(), "--name", "Deal"}).status, 0);
        ASSERT_EQ(run({"project", "add-document", matter().string(), "Offer"}).status, 0);
        const fs::path staged = dir_.path / "doc.docx";
        fs::copy_file(kOriginal, staged);
        ASSERT_EQ(run({"project", "add-version", matter().string(), "Offer", staged.string()}).status, 0);
        ASSERT_TRUE(fs::is_regular_file(document()));
        fs::create_directories(outside());
    }
    void TearDown() override {
        if (saved_reviews_)
            ::setenv("VANTOREL_REVIEWS_DIR", saved_reviews_->c_str(), 1);
        else
            ::unsetenv("VANTOREL_REVIEWS_DIR");
    }

    fs::path matter() const { return dir_.path / "matter"; }
    fs::path project_file() const { return matter() / "Deal.vantorel"; }
    fs::path document() const { return matter() / "Offer" / "doc.docx"; }
    fs::path outside() const { return dir_.path / "outside"; }
    fs::path app_reviews() const { return dir_.path / "app reviews"; }

    std::string ignored(const std::string& why) const {
        return "warning: ignored the project file " + project_file().string() + ": " + why;
    }

    // comments add and list on the command line and over MCP: each tells the
    // warning, and the comment lands in the app's reviews folder.
    void expect_comments_kept_in_the_apps_folder(const std::string& warning) {
        SCOPED_TRACE(warning);
        const std::string doc = document().string();
        RunResult ran = run({"comments", "add", doc, "--quote", "14 Tallow Street", kSecret});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, warning + "\n");
        ran = run({"comments", "list", doc, "--json"});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, warning + "\n");
        EXPECT_EQ(fs::path(Json::parse(ran.out)["comments_file"].get<std::string>()).parent_path(), app_reviews());
        EXPECT_NE(ran.out.find(kSecret), std::string::npos);
        for (const char* tool : {"list_comments", "export_comments"}) {
            const ToolCallOutcome outcome = call_tool(Json{{"name", tool}, {"arguments", {{"path", doc}}}});
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ((*outcome)["isError"], false) << outcome->dump();
            const Json& content = (*outcome)["content"];
            ASSERT_EQ(content.size(), 2u) << tool << " " << outcome->dump();
            EXPECT_EQ(content[1]["text"], warning) << tool;
        }
        EXPECT_EQ(folder_names(outside()), std::vector<std::string>{});
        fs::remove_all(app_reviews());
    }

    TempDir dir_;
    std::optional<std::string> saved_reviews_;
};

TEST_F(ProjectsNotBelieved, AnAppFolderLinkedOutOfTheMatterIsToldAndNeverFollowed) {
    fs::create_directory_symlink(outside(), matter() / ".vantorel");
    const std::string out_of_matter = (matter() / ".vantorel").string() + " is a link to " +
                                      fs::canonical(outside()).string() + ", out of the matter folder " +
                                      fs::canonical(matter()).string() +
                                      "; the project's own files are kept only in its matter folder";
    expect_comments_kept_in_the_apps_folder(ignored(out_of_matter));

    const std::string project_before = read_bytes(project_file());
    using Args = std::vector<std::string>;
    for (const Args& args :
         {Args{"project", "add-issue", matter().string(), "--topic", "Rent"},
          Args{"project", "issues", matter().string()}, Args{"project", "list", matter().string()}}) {
        const RunResult ran = run(args);
        EXPECT_EQ(ran.status, 1) << args[1];
        EXPECT_EQ(ran.err, "error: " + out_of_matter + "\n") << args[1];
        EXPECT_EQ(ran.out, "");
    }
    const ToolCallOutcome outcome =
        call_tool(Json{{"name", "add_issue"}, {"arguments", {{"project", matter().string()}, {"topic", "Rent"}}}});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["isError"], true) << outcome->dump();
    EXPECT_EQ((*outcome)["content"][0]["text"], out_of_matter);
    EXPECT_EQ(folder_names(outside()), std::vector<std::string>{});
    EXPECT_EQ(read_bytes(project_file()), project_before);

    // Made a folder of the matter, the project is the comments' home again.
    fs::remove(matter() / ".vantorel");
    EXPECT_EQ(run({"project", "add-issue", matter().string(), "--topic", "Rent"}).status, 0);
    const RunResult listed = run({"comments", "list", document().string(), "--json"});
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(fs::path(Json::parse(listed.out)["comments_file"].get<std::string>()).parent_path(),
              matter() / ".vantorel" / "reviews");
}

TEST_F(ProjectsNotBelieved, AProjectFilePastTheLimitIsTold) {
    const std::string project = read_bytes(project_file());
    fs::resize_file(project_file(), std::uintmax_t{17} << 20);
    expect_comments_kept_in_the_apps_folder(ignored("larger than 16777216 bytes"));
    write_bytes(project_file(), project);
}

TEST_F(ProjectsNotBelieved, AProjectFileOfAnotherUserIsTold) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody to give the file away";
    ASSERT_EQ(::lchown(project_file().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    expect_comments_kept_in_the_apps_folder(ignored("it belongs to another user"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, PlantedProjects, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("AsNobodyRootPlanting") : std::string("AsRootNobodyPlanting");
});

}  // namespace
}  // namespace vantorel
