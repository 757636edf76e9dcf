// The `mcp` input loop: lines in, one flushed answer a line out, blank lines
// skipped, and the protocol stream kept clear of stray output.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front_ends/runners/mcp_runner.h"
#include "run_helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;

struct Served {
    Status status;
    std::string out;
};

// Runs the loop in this process over in-memory streams, so a test sees both the returned status
// and the exact bytes written.
Served serve(const std::string& input) {
    std::FILE* in = ::fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    // fmemopen may reject a zero-length buffer, so empty input reads from /dev/null, which is at
    // its end at once.
    if (input.empty()) in = ::fopen("/dev/null", "r");
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    Served served{serve_mcp_stdio(in, out), {}};
    std::fclose(in);
    // open_memstream settles `data` and `size` only on a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, hence the free.
    std::fclose(out);
    served.out.assign(data, size);
    std::free(data);
    return served;
}

// Answers are compared byte for byte, so key order and the lack of spaces matter here.
const std::string kPong1 = R"({"jsonrpc":"2.0","id":1,"result":{}})";
const std::string kPong2 = R"({"jsonrpc":"2.0","id":2,"result":{}})";

TEST(McpLoop, AnswersEachLineAndSkipsBlankOnes) {
    // Input and the whole output expected. The fourth case mixes CRLF, a blank line and a last
    // line with no newline: both pings are still answered. A notification and an empty array
    // produce no answer at all.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\n \t\n\n", ""},
        {"{\"id\":1,\"method\":\"ping\"}\n", kPong1 + "\n"},
        {"{\"id\":1,\"method\":\"ping\"}\r\n  \r\n{\"id\":2,\"method\":\"ping\"}", kPong1 + "\n" + kPong2 + "\n"},
        {"   {\"id\":1,\"method\":\"ping\"}   \n", kPong1 + "\n"},
        // Unicode white space counts as blank.
        {"\u00a0\u3000\n{\"id\":2,\"method\":\"ping\"}\n", kPong2 + "\n"},
        {"{\"method\":\"notifications/initialized\"}\n{\"id\":2,\"method\":\"ping\"}\n", kPong2 + "\n"},
        {"[]\n{\"id\":1,\"method\":\"ping\"}\n", kPong1 + "\n"},
    };
    for (const auto& [input, expected] : cases) {
        const Served served = serve(input);
        EXPECT_TRUE(served.status) << input;
        EXPECT_EQ(served.out, expected) << input;
    }
}

TEST(McpLoop, ALineThatIsNotUtf8EndsTheLoopAfterEarlierAnswers) {
    // The byte 0xff can't occur in UTF-8. The ping after it must stay unanswered, which shows that
    // the loop stopped there and did not skip the line.
    const Served served = serve("{\"id\":1,\"method\":\"ping\"}\n\"\xff\"\n{\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_FALSE(served.status);
    EXPECT_EQ(served.status.error().message(), "reading stdin");
    EXPECT_EQ(served.out, kPong1 + "\n");
}

TEST(McpLoop, TenThousandMalformedLinesLeaveTheServerAnswering) {
    // Some entries are broken JSON; others, such as `5` and `{"id":1}`, parse but are no valid
    // request. The last is a valid UTF-8 letter, so it fails as JSON and does not end the loop.
    const std::vector<std::string> bad = {"{",
                                          "5",
                                          "[1,",
                                          "\"x",
                                          "}",
                                          "{\"id\":",
                                          "[[[[",
                                          "nul",
                                          "{\"a\" 1}",
                                          "\"\\u12\"",
                                          "[1,]",
                                          "{\"id\":1}",
                                          "{\"id\":1,\"method\":3}",
                                          "true false",
                                          "\xc3\xa9"};
    std::string input;
    // With 15 entries, 10000 lines send each one at least 666 times.
    for (int i = 0; i < 10000; ++i) input += bad[static_cast<std::size_t>(i) % bad.size()] + "\n";
    input += "{\"id\":1,\"method\":\"ping\"}\n";
    const Served served = serve(input);
    ASSERT_TRUE(served.status);
    std::size_t lines = 0;
    for (char c : served.out) lines += c == '\n' ? 1 : 0;
    // One line for each malformed input plus one for the final ping: 10000 + 1.
    EXPECT_EQ(lines, 10001u);
    EXPECT_TRUE(served.out.ends_with("\n" + kPong1 + "\n"));
}

// Runs `vantorel mcp` with the given input, standard output to `out_fd`
// (a file when -1); gives the exit status, the output and the error text.
struct McpRun {
    // The exit code when `exited` is true, otherwise the number of the signal that ended the
    // process.
    int status = -1;
    bool exited = false;
    std::string out, err;
};

// Input and error text go through files in `dir`, so the parent can simply wait: no pipe can fill
// up and block the child.
McpRun run_mcp_program(const TempDir& dir, const std::string& input, int out_fd = -1) {
    write_bytes(dir.path / "in", input);
    const pid_t child = ::fork();
    if (child == 0) {
        // An ignored signal stays ignored across exec, so the default is restored: the program has
        // to cope with SIGPIPE itself, whatever the test runner inherited.
        std::signal(SIGPIPE, SIG_DFL);
        const int in = ::open((dir.path / "in").c_str(), O_RDONLY);
        const int err = ::open((dir.path / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = out_fd >= 0 ? out_fd : ::open((dir.path / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    McpRun run;
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    // With a caller's descriptor no "out" file is made, and `out` stays empty.
    if (out_fd < 0) run.out = read_bytes(dir.path / "out");
    run.err = read_bytes(dir.path / "err");
    return run;
}

TEST(McpProgram, EndsWithStatusZeroAtTheEndOfInput) {
    TempDir dir;
    const McpRun run = run_mcp_program(dir, "{\"id\":1,\"method\":\"ping\"}\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kPong1 + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(McpProgram, InputThatIsNotUtf8EndsWithAnError) {
    TempDir dir;
    const McpRun run = run_mcp_program(dir, "{\"id\":1,\"method\":\"ping\"}\n\xfe\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kPong1 + "\n");
    EXPECT_TRUE(run.err.starts_with("error: reading stdin: ")) << run.err;
}

TEST(McpProgram, AClosedOutputEndsWithStatusOne) {
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ::close(pipe_fds[0]);
    // The read end is already closed, so nobody holds the pipe open for reading and the program's
    // first write to it fails.
    const McpRun run = run_mcp_program(dir, "{\"id\":1,\"method\":\"ping\"}\n", pipe_fds[1]);
    ::close(pipe_fds[1]);
    // Death by SIGPIPE would leave this false; the program must exit by itself and report the
    // error.
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
}

// Reads until end of file, which comes only when every write end of the pipe is closed, the
// caller's own copy included.
std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

// Whatever is printed to standard output once the server runs goes to
// standard error; only the protocol reaches the client.
TEST(McpProgram, StrayOutputCannotReachTheProtocolStream) {
    int out_pipe[2], err_pipe[2];
    ASSERT_EQ(::pipe(out_pipe), 0);
    ASSERT_EQ(::pipe(err_pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        // Descriptors 1 and 2 now hold the pipes; the spare copies are closed so that they can't
        // keep the parent's reads waiting.
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        Console console{stdout, stderr};
        auto protocol = protect_protocol_stream(console);
        if (!protocol) ::_exit(2);
        std::printf("stray print\n");
        // Standard output to a pipe is buffered. Flushing here puts the print ahead of the raw
        // write below, and _exit would otherwise drop it.
        std::fflush(stdout);
        (void)!::write(1, "stray write\n", 12);
        std::fputs("{}\n", *protocol);
        // Closing flushes the answer, since _exit flushes no stdio buffers.
        std::fclose(*protocol);
        ::_exit(0);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // Emptying one pipe before the other works because the child writes only a few bytes to
    // standard error; more than a pipe holds would block it and hang the test.
    const std::string out = drain(out_pipe[0]);
    const std::string err = drain(err_pipe[0]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, "{}\n");
    EXPECT_EQ(err, "stray print\nstray write\n");
}

}  // namespace
}  // namespace vantorel
