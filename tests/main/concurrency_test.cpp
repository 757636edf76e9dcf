// Edits run at once by separate processes of the program: each one that
// reports success is kept, none is lost or given another's number.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

// How one process ended. The status is -1 until run_at_once() fills it in from waitpid().
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// Each command started as a process of its own, all before any is waited for.
std::vector<Finished> run_at_once(const std::vector<std::vector<std::string>>& commands, const fs::path& scratch) {
    // Position i ties everything together: commands[i], children[i], i.out and i.err belong to one
    // process. Results therefore come back in the order of the commands, whatever order the
    // processes end in.
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const fs::path out = scratch / fmt::format("{}.out", i);
        const fs::path err = scratch / fmt::format("{}.err", i);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            // execv() takes pointers to writable characters, so the program name and arguments are
            // copied into strings the child owns. argv points into those strings, so neither they
            // nor the vector holding them may change or go away before execv().
            std::string program = VANTOREL_PROGRAM;
            std::vector<std::string> copies = commands[i];
            std::vector<char*> argv{program.data()};
            for (std::string& arg : copies) argv.push_back(arg.data());
            // execv() finds the end of the arguments by this null pointer. If it fails, the child
            // leaves by _exit(127), so it doesn't run on into the parent's part of the loop or the
            // rest of the tests.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        children.push_back(child);
    }
    std::vector<Finished> finished;
    // Waiting in starting order costs nothing, as all are already running. Each process's files
    // are read after its own wait, when its output is complete.
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ::waitpid(children[i], &status, 0);
        // A process killed by a signal is given 128 plus the signal's number, as shells do:
        // SIGKILL, 9, becomes 137. A crash thus can't pass for status 0.
        finished.push_back({WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                            read_bytes(scratch / fmt::format("{}.out", i)),
                            read_bytes(scratch / fmt::format("{}.err", i))});
    }
    return finished;
}

class ParallelEdits : public ::testing::Test {
protected:
    void SetUp() override {
        // run_at_once() opens its output files here, and O_CREAT makes a file but not the folder
        // it goes in.
        fs::create_directories(scratch());
        ASSERT_EQ(run({"project", "new", m(), "--name", "Deal", "--our-party", "Acme"}).status, 0);
    }
    std::string m() const { return (dir_.path / "matter").string(); }
    // Beside the project's folder, not inside it, so captured output doesn't turn up among the
    // project's own files.
    fs::path scratch() const { return dir_.path / "runs"; }

    // Every run succeeded; the lines it printed.
    std::vector<std::string> all_succeeded(const std::vector<Finished>& runs) {
        std::vector<std::string> printed;
        for (const Finished& run : runs) {
            // EXPECT rather than ASSERT: a fatal assertion can't be used in a function that
            // returns a value, and this way each failing run is reported with its own error text.
            EXPECT_EQ(run.status, 0) << run.err;
            // An edit may wait past a second for the others, and say so.
            std::string told;
            // Just the waiting notice is let through; another line on stderr fails the test even
            // when the status is 0.
            for (const std::string& line : lines_of(run.err))
                if (!line.starts_with("waiting for another process to let go of ")) told += line + "\n";
            EXPECT_EQ(told, "");
            printed.push_back(run.out);
        }
        return printed;
    }

    TempDir dir_;
};

constexpr int kRuns = 30;

TEST_F(ParallelEdits, ThirtyIssuesAddedAtOnceAreThirtyIssuesNumberedOneToThirty) {
    std::vector<std::vector<std::string>> commands;
    for (int i = 1; i <= kRuns; ++i)
        commands.push_back({"project", "add-issue", m(), "--topic", fmt::format("t{}", i)});
    const std::vector<std::string> printed = all_succeeded(run_at_once(commands, scratch()));

    std::set<std::string> told;
    // Keeps the first line with its newline. If there is no newline, npos + 1 wraps to 0 and the
    // text becomes empty, which matches nothing expected.
    for (const std::string& text : printed) told.insert(text.substr(0, text.find('\n') + 1));
    std::set<std::string> expected;
    for (int i = 1; i <= kRuns; ++i) expected.insert(fmt::format("Added issue #{}\n", i));
    // A number given out twice collapses in the set and leaves another one missing, so the
    // comparison fails.
    EXPECT_EQ(told, expected) << "each number given out once";

    const Json stored = Json::parse(read_bytes(dir_.path / "matter" / ".vantorel" / "issues.json"));
    // Numbers and topics are checked apart, since the process adding t5 needn't be the fifth to
    // get the lock.
    std::set<int> numbers;
    std::set<std::string> topics;
    for (const Json& issue : stored.at("issues")) {
        numbers.insert(issue.at("id").get<int>());
        topics.insert(issue.at("topic").get<std::string>());
    }
    EXPECT_EQ(stored.at("issues").size(), static_cast<std::size_t>(kRuns));
    // Thirty different whole numbers with lowest 1 and highest 30 can only be 1 to 30, with no
    // gap.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kRuns));
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), kRuns);
    for (int i = 1; i <= kRuns; ++i) EXPECT_TRUE(topics.count(fmt::format("t{}", i))) << i;
    // Nothing but the issues file is left in its folder.
    EXPECT_EQ(folder_names(dir_.path / "matter" / ".vantorel"), (std::vector<std::string>{"issues.json"}));
}

// Another process holding the issues file's lock past a second: the edit
// says it waits, and is made once the lock is let go of.
TEST_F(ParallelEdits, AnEditWaitsForALockAnotherProcessHoldsAndSaysSo) {
    const fs::path issues = dir_.path / "matter" / ".vantorel" / "issues.json";
    fs::create_directories(issues.parent_path());
    // The pipe tells the test that the lock is held. Without it, the edit could start first and
    // find nothing to wait for.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The lock is on a file beside issues.json, not on issues.json itself. It is let go of
        // when the holder exits and its descriptor closes.
        const int fd = ::open((issues.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        (void)!::write(ready[1], held ? "y" : "n", 1);
        // Held well past the second after which the edit says it waits:
        // on a loaded machine the edit's own start takes a good part of it.
        ::usleep(3'000'000);
        ::_exit(0);
    }
    // Blocks until the holder has tried for the lock; 'n' means it didn't get it.
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
    const Finished ran = run_at_once({{"project", "add-issue", m(), "--topic", "Rent"}}, scratch()).front();
    int status = -1;
    ::waitpid(holder, &status, 0);
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The whole of stderr is compared, so the notice must come exactly once and name the issues
    // file, not the .lock file.
    EXPECT_EQ(ran.err, "waiting for another process to let go of " + issues.string() + "\n");
    EXPECT_TRUE(ran.out.starts_with("Added issue #1\n")) << ran.out;
}

TEST_F(ParallelEdits, ThirtyDocumentsAndThirtyCommentsAddedAtOnceAreAllKept) {
    std::vector<std::vector<std::string>> documents;
    for (int i = 1; i <= kRuns; ++i) documents.push_back({"project", "add-document", m(), fmt::format("Doc {}", i)});
    all_succeeded(run_at_once(documents, scratch()));
    const Json listed = Json::parse(run({"project", "list", m(), "--json"}).out);
    std::set<std::string> names;
    for (const Json& document : listed.at("documents")) names.insert(document.at("name").get<std::string>());
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kRuns));
    for (int i = 1; i <= kRuns; ++i) EXPECT_TRUE(names.count(fmt::format("Doc {}", i))) << i;

    const fs::path staged = dir_.path / "Lease.docx";
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due monthly.")), staged));
    ASSERT_EQ(run({"project", "add-version", m(), "Doc 1", staged.string(), "--ours"}).status, 0);
    const std::string version = (dir_.path / "matter" / "Doc 1" / "Lease.docx").string();
    std::vector<std::vector<std::string>> comments;
    // All thirty quote the same word in the same file, so each edit competes with the others for
    // one document.
    for (int i = 1; i <= kRuns; ++i)
        comments.push_back({"comments", "add", version, "--quote", "Rent", fmt::format("note {}", i)});
    const std::vector<std::string> printed = all_succeeded(run_at_once(comments, scratch()));
    std::set<std::string> told(printed.begin(), printed.end());
    EXPECT_EQ(told.size(), static_cast<std::size_t>(kRuns)) << "each comment number given out once";

    const Json list = Json::parse(run({"comments", "list", version, "--json"}).out);
    std::set<std::string> texts;
    for (const Json& comment : list.at("comments")) texts.insert(comment.at("text").get<std::string>());
    // An edit that overwrote another's would leave fewer than thirty texts, though each run had
    // reported success.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kRuns)) << list.dump();
    for (int i = 1; i <= kRuns; ++i) EXPECT_TRUE(texts.count(fmt::format("note {}", i))) << i;
}

TEST_F(ParallelEdits, TurnsTakenAtOnceWriteWorkingCopiesOfTheirOwn) {
    ASSERT_EQ(run({"project", "add-document", m(), "Lease"}).status, 0);
    const char* bodies[] = {"Rent is due monthly. The term is one year.", "Rent is due weekly. The term is two years."};
    // Two versions from two sides: v1 is ours, v2 comes from Bloggs.
    for (int i = 0; i < 2; ++i) {
        const fs::path staged = dir_.path / fmt::format("Lease v{}.docx", i + 1);
        ASSERT_TRUE(save_package(test::docx(test::p(bodies[i])), staged));
        std::vector<std::string> add{"project", "add-version", m(), "Lease", staged.string()};
        if (i == 0)
            add.push_back("--ours");
        else
            add.insert(add.end(), {"--party", "Bloggs"});
        ASSERT_EQ(run(add).status, 0);
    }
    // Four identical commands, so nothing in the arguments helps the program keep their outputs
    // apart.
    std::vector<std::vector<std::string>> turns(4, {"project", "turn", m(), "Lease", "--decline-all", "--json"});
    const std::vector<std::string> printed = all_succeeded(run_at_once(turns, scratch()));
    std::set<int> versions;
    std::set<std::string> outputs;
    for (const std::string& text : printed) {
        const Json json = Json::parse(text);
        versions.insert(json.at("version").get<int>());
        outputs.insert(json.at("output").get<std::string>());
    }
    // Versions 1 and 2 were added above, so four turns take 3 to 6, in whatever order they finish.
    EXPECT_EQ(versions, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(outputs.size(), 4u);
    for (const std::string& output : outputs) EXPECT_TRUE(fs::is_regular_file(output)) << output;
}

}  // namespace
}  // namespace vantorel
