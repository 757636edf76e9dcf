// The desktop program run as processes: its command line with every launch
// action and exit status, and the single-instance hand-over between
// processes.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <thread>

#include "main_fixture.h"
#include "process.h"
#include "ui/kit/ipc/local_socket.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::DesktopTest;
using testing::Process;
using testing::ProcessResult;
using testing::run_process;

// The build passes in both paths as macros. The rows below expect the fake program to print a line
// for each integration, installer and UI call, so its standard output shows which calls were made
// and in what order.
const std::string kUi = VANTOREL_UI_BINARY;
const std::string kFake = FAKE_DESKTOP_BINARY;

// The messages are held without their line end. Each row adds "\n" itself, because the streams are
// compared byte for byte.
const std::string kAdded = "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files.";
const std::string kClassic =
    "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files (under \"Show more options\" on "
    "Windows 11).";
// The Linux desktop's: an "Open with" choice, no default.
const std::string kOpenWith =
    "Added \"Compare with Vantorel\" to the \"Open with\" menu of .docx and .pptx files (the programs that open them "
    "by default stay as they are).";
// Ends in ": " because the reason follows it: with "failed:no package" in the variable, the row
// expects this text, then "no package" and a line end, after "warning: ".
const std::string kFailed =
    "Added \"Compare with Vantorel\" under \"Show more options\" of .docx and .pptx files, but not to the top of the "
    "Windows 11 menu: ";

// Puts the program first and its arguments after it, the form in which run_process and Process
// take a whole command line.
std::vector<std::string> command(const std::string& binary, const std::vector<std::string>& args) {
    std::vector<std::string> out{binary};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

class CommandLineTable : public DesktopTest {};

// The rows run one after another in the same folder and with the same data folder, so their order
// counts: the real program's --unregister follows its --register and works on what that row left
// behind.
TEST_F(CommandLineTable, EveryLaunchActionAndUsageErrorWithItsExitStatus) {
    // One launch and all that can be seen of it. The env entries are laid over the fixture's by
    // name, so a row can replace a variable or, with nullopt, leave it without a value.
    struct Row {
        std::string binary;
        std::vector<std::string> args;
        std::map<std::string, std::optional<std::string>> env;
        int status;
        std::string out;  // exact; "*" + text: starts with the text
        // Follows the same "*" rule as out. An empty string in either field is an exact match too:
        // it demands that nothing was written to that stream.
        std::string err;
    };
    // The processes run in the test's folder, so a relative argument must come out below it:
    // "sub/../r.docx" is expected as cwd + "/r.docx".
    const std::string cwd = root_.string();
    // In the row with three documents the plain arguments come before those of --add, whatever
    // their order on the command line: a.docx, --add b.docx, c.docx gives a, c, b. The hook row
    // with "error:x" expects status 0 and no error text, unlike --register itself. In the last row
    // a folder name of 110 letters in HOME makes any socket path below it longer than the 108
    // bytes that a Unix socket address holds on Linux.
    const std::vector<Row> rows = {
        // Help and version: standard output, status 0.
        {kUi, {"--help"}, {}, 0, "*Desktop UI for vantorel: compare two DOCX files", ""},
        {kUi, {"-h"}, {}, 0, "*Desktop UI for vantorel compare, with file manager integration\n", ""},
        {kUi, {"--version"}, {}, 0, "vantorel-ui 0.21.0\n", ""},
        {kUi, {"-V"}, {}, 0, "vantorel-ui 0.21.0\n", ""},
        // Refused command lines: standard error, status 2.
        {kUi, {"--bogus"}, {}, 2, "", "*error: unexpected argument '--bogus' found"},
        {kUi, {"--add"}, {}, 2, "", "*error: a value is required for '--add <PATH>' but none was supplied"},
        {kUi, {"--add="}, {}, 2, "", "*error: "},
        {kUi, {"--register", "--unregister"}, {}, 2, "", "*error: "},
        {kUi, {"--review", "r.docx", "a.docx"}, {}, 2, "", "*error: "},
        {kUi, {"--review", "r.docx", "--add", "b.docx"}, {}, 2, "", "*error: "},
        {kUi, {"--compare=1"}, {}, 2, "", "*error: unexpected value '1' for '--compare' found"},
        // This build's integration: the XDG files in the test's data folder.
        {kUi, {"--register"}, {}, 0, kOpenWith + "\n", ""},
        {kUi, {"--unregister"}, {}, 0, "Removed the \"Open with\" entry and the project file type.\n", ""},
        // Registering, with each outcome of the integration.
        {kFake,
         {"--register"},
         {{"VANTOREL_FAKE_REGISTER", "added"}},
         0,
         "integration: register\n" + kAdded + "\n",
         ""},
        {kFake,
         {"--register", "--compare", "a.docx"},
         {{"VANTOREL_FAKE_REGISTER", "classic"}},
         0,
         "integration: register\n" + kClassic + "\n",
         ""},
        {kFake,
         {"--register"},
         {{"VANTOREL_FAKE_REGISTER", "failed:no package"}},
         0,
         "integration: register\n",
         "warning: " + kFailed + "no package\n"},
        {kFake,
         {"--register"},
         {{"VANTOREL_FAKE_REGISTER", "error:access denied"}},
         1,
         "integration: register\n",
         "error: cannot write the registry: access denied\n"},
        {kFake,
         {"--unregister", "a.docx"},
         {},
         0,
         "integration: unregister\nRemoved the Explorer menu entry and the project file type.\n",
         ""},
        {kFake,
         {"--unregister"},
         {{"VANTOREL_FAKE_UNREGISTER", "error:access denied"}},
         1,
         "integration: unregister\n",
         "error: cannot delete the registry key: access denied\n"},
        // Installer hooks run before the command line, which is never read.
        {kFake,
         {"--fake-installer-installed", "1.2.3", "--bogus"},
         {{"VANTOREL_FAKE_REGISTER", "error:x"}},
         0,
         "integration: register\n",
         ""},
        {kFake,
         {"--fake-installer-updated", "1.2.3"},
         {{"VANTOREL_FAKE_REGISTERED", "this"}},
         0,
         "integration: registered\nintegration: register\n",
         ""},
        {kFake,
         {"--fake-installer-updated", "1.2.3"},
         {{"VANTOREL_FAKE_REGISTERED", "other"}},
         0,
         "integration: registered\n",
         ""},
        {kFake, {"--fake-installer-before-update", "1.2.3"}, {}, 0, "integration: release\n", ""},
        {kFake,
         {"--fake-installer-before-uninstall", "1.2.3"},
         {{"VANTOREL_FAKE_REGISTERED", "this"}},
         0,
         "integration: release\nintegration: registered\nintegration: unregister\n",
         ""},
        {kFake,
         {"--fake-installer-before-uninstall", "1.2.3"},
         {{"VANTOREL_FAKE_REGISTERED", "none"}},
         0,
         "integration: release\nintegration: registered\n",
         ""},
        // Launching: this process becomes the instance and runs the UI.
        {kFake, {}, {}, 0, "ui: 0 documents\nready\n", ""},
        {kFake,
         {"a.docx", "--add", "b.docx", "c.docx", "--compare"},
         {},
         0,
         "ui: 3 documents\ndocument: " + cwd + "/a.docx\ndocument: " + cwd + "/c.docx\ndocument: " + cwd +
             "/b.docx\nready\n",
         ""},
        {kFake, {"--review", "sub/../r.docx"}, {}, 0, "ui: 0 documents\nreview: " + cwd + "/r.docx\nready\n", ""},
        // A waiting update is applied instead, with this launch's arguments.
        {kFake, {"a.docx"}, {{"VANTOREL_FAKE_PENDING", "2.0"}}, 0, "installer: restart to 2.0 a.docx\n", ""},
        {kFake,
         {"a.docx"},
         {{"VANTOREL_FAKE_PENDING", "2.0"}, {"VANTOREL_FAKE_RESTART", "error"}},
         0,
         "installer: restart to 2.0 a.docx\nui: 1 documents\ndocument: " + cwd + "/a.docx\nready\n",
         ""},
        // The single-instance socket cannot be set up: status 1.
        {kUi,
         {"a.docx"},
         {{"XDG_RUNTIME_DIR", std::nullopt}, {"HOME", cwd + "/" + std::string(110, 'h')}},
         1,
         "",
         "*error: could not set up single-instance socket: "},
    };
    // The checks are EXPECT, not ASSERT, so a row that fails does not hide the results of the rows
    // after it.
    for (const Row& row : rows) {
        // env() copies the fixture's variables anew for each row, so what one row sets is gone in
        // the next.
        const ProcessResult result = run_process(command(row.binary, row.args), env(row.env), root_);
        // The command line as a person would type it, added to each message: all rows share the
        // same checks, and a line number alone would not tell which one failed.
        std::string shown = row.binary == kUi ? "vantorel-ui" : "fake";
        for (const std::string& arg : row.args) shown += " " + arg;
        EXPECT_FALSE(result.timed_out) << shown;
        EXPECT_EQ(result.status, row.status) << shown << "\n" << result.err;
        // Drops the "*" and compares only the start: "*error: " asks for no more than the first
        // seven characters "error: ". Without the star the whole stream must be equal.
        const auto check = [&](const std::string& expected, const std::string& actual, const char* stream) {
            if (expected.starts_with('*'))
                EXPECT_TRUE(actual.starts_with(expected.substr(1))) << shown << " " << stream << ":\n" << actual;
            else
                EXPECT_EQ(actual, expected) << shown << " " << stream;
        };
        check(row.out, result.out, "stdout");
        check(row.err, result.err, "stderr");
    }
}

// The test and the launches meet on one socket because the run folder and the user name are in the
// environment given to each process. socket_path() builds the name separately, so these tests also
// fail if the program changes the name it uses.
class HandOver : public DesktopTest {
protected:
    // Plays the running instance on the socket for one launch: takes the
    // bytes the launch sends, answers with the reply byte, and gives the bytes.
    std::string bytes_handed_over(const std::vector<std::string>& args) {
        // Listening starts before the launch does. Otherwise the launch would find no instance,
        // become one itself and open its UI instead of sending a request.
        auto listener = listen_local(socket_path());
        EXPECT_TRUE(listener);
        Process launch(command(kUi, args), env(), root_);
        pollfd ready{listener->get(), POLLIN, 0};
        // The result is the number of descriptors that are ready, so 1 means that the launch has
        // connected; 0 would mean that 30 seconds went by without it.
        EXPECT_EQ(::poll(&ready, 1, 30000), 1);
        UniqueFd connection(::accept(listener->get(), nullptr, nullptr));
        std::string bytes;
        char buffer[4096];
        // One point in time for all the reads and the reply together, not a fresh 30 seconds for
        // each call.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // A stream keeps no message borders: "ACTIVATE\nEND\n" may arrive as "ACTIVATE\nEN" and
        // "D\n", so reading goes on until the closing line is there. An error or a closed
        // connection ends the loop early, and the caller's comparison then fails on the shorter
        // bytes.
        while (!bytes.ends_with("END\n")) {
            Result<std::size_t> got = receive_some(connection.get(), buffer, sizeof buffer, deadline);
            if (!got || *got == 0) break;
            bytes.append(buffer, *got);
        }
        // This single byte is what tells the launch that its request was taken. It must be sent
        // before the wait below, since the launch ends with status 0 only after an answer; the
        // busy case further down leaves it out and gets status 1.
        EXPECT_TRUE(send_all(connection.get(), "\n", deadline));
        const ProcessResult result = launch.wait();
        EXPECT_EQ(result.status, 0) << result.err;
        // A launch that handed over has nothing to say on either stream.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        return bytes;
    }
};

// Paths are made absolute by the launch, because the running instance may have been started in
// another folder. A space needs no quoting, as each path has a line to itself.
TEST_F(HandOver, ASecondLaunchSendsExactlyTheRequestBytes) {
    const std::string cwd = root_.string();
    EXPECT_EQ(bytes_handed_over({"a.docx", "sub/../b c.docx"}), "ADD\n" + cwd + "/a.docx\n" + cwd + "/b c.docx\nEND\n");
    EXPECT_EQ(bytes_handed_over({}), "ACTIVATE\nEND\n");
    // A review is reviewed on its own there too, not added to the slots.
    EXPECT_EQ(bytes_handed_over({"--review", "r.docx"}), "REVIEW\n" + cwd + "/r.docx\nEND\n");
    // An absolute path goes through unchanged, and --compare leaves no trace in the request.
    EXPECT_EQ(bytes_handed_over({"--add=/x/y.docx", "--compare"}), "ADD\n/x/y.docx\nEND\n");
}

TEST_F(HandOver, TheRunningInstanceReceivesTheDocumentsOfLaterLaunches) {
    // The count matches the three launches below. The fake ends by itself after that many
    // requests, which the wait for its result relies on.
    Process instance({kFake}, env({{"VANTOREL_FAKE_REQUESTS", "3"}}), root_);
    // Only after this line is the instance known to be listening; a launch started earlier could
    // become the instance itself.
    ASSERT_TRUE(instance.wait_for_output("ready\n", 30s)) << instance.output();
    // Each launch has ended before the next one starts, so the requests arrive in a fixed order
    // and the whole output can be compared at once.
    const ProcessResult second = run_process({kUi, "a.docx", "b.docx"}, env(), root_);
    EXPECT_EQ(second.status, 0) << second.err;
    const ProcessResult third = run_process({kUi}, env(), root_);
    EXPECT_EQ(third.status, 0) << third.err;
    const ProcessResult fourth = run_process({kUi, "--review", "r.docx"}, env(), root_);
    EXPECT_EQ(fourth.status, 0) << fourth.err;
    const ProcessResult result = instance.wait();
    EXPECT_EQ(result.status, 0);
    const std::string cwd = root_.string();
    // The number after ADD and REVIEW is that of the path lines that follow; ACTIVATE has neither.
    EXPECT_EQ(result.out, "ui: 0 documents\nready\nrequest: ADD 2\npath: " + cwd + "/a.docx\npath: " + cwd +
                              "/b.docx\nrequest: ACTIVATE\nrequest: REVIEW 1\npath: " + cwd + "/r.docx\n");
}

TEST_F(HandOver, AClientThatConnectsAndNeverWritesDoesNotBlockALaterLaunch) {
    Process instance({kFake}, env({{"VANTOREL_FAKE_REQUESTS", "1"}}), root_);
    ASSERT_TRUE(instance.wait_for_output("ready\n", 30s)) << instance.output();
    // Connects before the real launch, so the instance meets the silent client first. It stays
    // open to the end of the test, so the instance cannot get past it by seeing it close.
    auto silent = connect_local(socket_path(), 5000ms);
    ASSERT_TRUE(silent);
    // The limit of 60 seconds leaves the instance time to give up on the silent client, yet turns
    // a hang into a failed check.
    const ProcessResult third = run_process({kUi, "c.docx"}, env(), root_, 60s);
    EXPECT_FALSE(third.timed_out);
    EXPECT_EQ(third.status, 0) << third.err;
    const ProcessResult result = instance.wait();
    // The silent client does not count as a request: the one that the fake was told to take is the
    // ADD of c.docx.
    EXPECT_EQ(result.out, "ui: 0 documents\nready\nrequest: ADD 1\npath: " + root_.string() + "/c.docx\n");
    // The silent client was let go without a reply.
    char byte = 0;
    // recv gives 0 when the other end has closed and nothing is left to read; a reply byte would
    // give 1.
    EXPECT_EQ(::recv(silent->get(), &byte, 1, 0), 0);
}

TEST_F(HandOver, ALaunchThatCouldNotHandOverEndsWithStatus1AndSaysWhy) {
    {  // A link planted at the socket's path, to a listener elsewhere: never connected to.
        // The link leads to a live listener, so a launch that followed it would connect without
        // any error. Only a look at the path itself can tell the difference.
        fs::create_directories(root_ / "elsewhere");
        auto other = listen_local(root_ / "elsewhere" / "s");
        ASSERT_TRUE(other);
        fs::create_symlink(root_ / "elsewhere" / "s", socket_path());
        const ProcessResult launch = run_process({kUi, "a.docx"}, env(), root_);
        EXPECT_EQ(launch.status, 1);
        EXPECT_EQ(launch.err, "error: could not set up single-instance socket: cannot use " + socket_path().string() +
                                  " as the instance socket: it is a link\n");
        // A connection would make the listener readable. The launch has already ended, so asking
        // without waiting is enough, and 0 proves that none was made.
        pollfd waiting{other->get(), POLLIN, 0};
        EXPECT_EQ(::poll(&waiting, 1, 0), 0);
        // Frees the path for the listener of the next case, which uses the same one.
        fs::remove(socket_path());
    }
    {  // An instance that reads the request and refuses it: busy.
        auto listener = listen_local(socket_path());
        ASSERT_TRUE(listener);
        Process launch(command(kUi, {"a.docx"}), env(), root_);
        pollfd ready{listener->get(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 30000), 1);
        {
            // The inner block closes the connection before the launch is waited for. The launch
            // then sees the stream end without a reply byte; with the connection still open it
            // would be left waiting for an answer.
            UniqueFd connection(::accept(listener->get(), nullptr, nullptr));
            std::string bytes;
            char buffer[4096];
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            // Reads the request to its end first, so the launch fails for want of a reply and not
            // because its sending was cut short.
            while (!bytes.ends_with("END\n")) {
                Result<std::size_t> got = receive_some(connection.get(), buffer, sizeof buffer, deadline);
                if (!got || *got == 0) break;
                bytes.append(buffer, *got);
            }
        }
        const ProcessResult result = launch.wait();
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "error: the running window is busy and did not take the documents; try again when it has caught "
                  "up\n");
    }
}

TEST_F(HandOver, OfTwoLaunchesAtTheSameMomentOneBecomesTheInstance) {
    // Neither launch waits for the other's "ready". Which one wins is open, so both are told to
    // take one request: the winner ends after the loser's document, and the loser never uses the
    // setting.
    Process first({kFake, "one.docx"}, env({{"VANTOREL_FAKE_REQUESTS", "1"}}), root_);
    Process second({kFake, "two.docx"}, env({{"VANTOREL_FAKE_REQUESTS", "1"}}), root_);
    // Both are already running, so the order of the two waits does not matter, even when the first
    // is the winner and ends last.
    const ProcessResult a = first.wait();
    const ProcessResult b = second.wait();
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    // One ran the UI and received the other's document; the other printed nothing.
    const bool first_won = !a.out.empty();
    // If both had run the UI, the loser's output would not be empty; if neither had, the winner's
    // would be. Either way one of the two comparisons below fails.
    const std::string& winner = first_won ? a.out : b.out;
    const std::string& loser = first_won ? b.out : a.out;
    const std::string cwd = root_.string();
    // When the first wins, its own one.docx is listed before "ready" as a launch document, and
    // two.docx comes after it as a request.
    const std::string mine = first_won ? "one" : "two", theirs = first_won ? "two" : "one";
    EXPECT_EQ(loser, "");
    EXPECT_EQ(winner, "ui: 1 documents\ndocument: " + cwd + "/" + mine + ".docx\nready\nrequest: ADD 1\npath: " + cwd +
                          "/" + theirs + ".docx\n");
}

}  // namespace
}  // namespace vantorel
