/*
 * Checks how a launch either becomes the single running instance or hands its documents to the one
 * already there, over a Unix socket in a real folder. Most tests play both sides in one process:
 * become() claims the name and keeps the receiving end, later claims or hand-written bytes act as
 * the next launches, and the receiver shows what got through. The socket's place follows from
 * environment variables, so these must be set before anything is claimed. Where a second user is
 * needed, a forked child takes that part. The second fixture covers the choice of folder and the
 * length of the path.
 */
#include "ui/kit/ipc/instance.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <fmt/format.h>

#if defined(VANTOREL_SANITIZER_RUNTIME) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator interface; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Environment;
using testing::FolderTest;

// Short limits, so that the tests of what a stuck client costs run quickly.
InstanceLimits short_limits() {
    // Limits not named here, such as first_byte and request_bytes, keep their defaults. Tests
    // whose clients must hold a place for longer than 300 ms, or which send very large requests,
    // raise request_read or pass a plain InstanceLimits instead.
    InstanceLimits limits;
    limits.request_read = 300ms;
    limits.reply_wait = 5000ms;
    return limits;
}

class InstanceTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        run_ = root_ / "run";
        fs::create_directories(run_);
        // The runtime folder is used only when it is private to its owner. With looser permissions
        // the claim would go to the cache folder under HOME, and socket() would name a path where
        // nothing listens.
        fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
        // USERNAME ends up in the socket's file name: a counter of 7 gives "vantorel-ui.v1.t7".
        // HOME points into the test folder too, so that even the fallback cache folder stays
        // inside it.
        env_.set({{"XDG_RUNTIME_DIR", run_.string()},
                  {"USERNAME", "t" + std::to_string(counter())},
                  {"HOME", (root_ / "home").string()}});
    }

    // Claims with no documents, as a plain first launch. The listener works apart from the calling
    // thread, which is why a test can go on to claim again and wait for the reply itself. Should
    // the outcome be another one, the EXPECT only records it and std::get then throws, which ends
    // the test.
    BecameInstance become(const InstanceLimits& limits = short_limits()) {
        ClaimOutcome outcome = claim_single_instance({}, limits);
        EXPECT_TRUE(std::holds_alternative<BecameInstance>(outcome));
        return std::move(std::get<BecameInstance>(outcome));
    }

    // Worked out afresh from the environment at each call, so it follows USERNAME as it is now.
    // Inside the fixture this name hides the system call, which therefore has to be written
    // ::socket.
    fs::path socket() const { return run_ / instance_pipe_name(); }

    // Gives a connected client that has sent nothing. The caller owns the descriptor, and the
    // connection lasts as long as it is kept, so a test can occupy one of the listener's places
    // with it.
    UniqueFd connect_raw() const {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket().c_str());
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns one.
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    // Connects, sends the bytes, closes the writing side when asked, and gives
    // what comes back before the stream ends.
    std::string raw_exchange(const std::string& bytes, bool close_writing) {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket().c_str());
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_TRUE(send_all(fd.get(), bytes, std::chrono::steady_clock::now() + 5s));
        // A half-close: the listener sees the end of the stream, while the reply can still come
        // back on the same socket.
        if (close_writing) ::shutdown(fd.get(), SHUT_WR);
        std::string reply;
        // Smaller than a long reply on purpose or not, its size does not matter: the loop appends
        // piece by piece until the stream ends.
        char buffer[16];
        for (;;) {
            Result<std::size_t> got =
                receive_some(fd.get(), buffer, sizeof buffer, std::chrono::steady_clock::now() + 10s);
            // A failed read ends the loop just as the end of the stream does. An empty result
            // therefore means that no byte of a reply arrived, not that the listener closed in
            // good order.
            if (!got || *got == 0) break;
            reply.append(buffer, *got);
        }
        return reply;
    }

    fs::path run_;
    Environment env_;
};

TEST_F(InstanceTest, TheFirstBecomesTheInstanceAndTheNextHandsItsDocumentsOver) {
    BecameInstance instance = become();
    EXPECT_EQ(instance.socket_path, socket());
    // The word struct is needed, since stat is also the name of a function. lstat looks at the
    // entry itself, so a link to a socket would not pass as one.
    struct stat info {};
    ASSERT_EQ(::lstat(socket().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/a.docx", "/m/b.docx"})));
    // The claim above returned HandedOver only after the listener had answered, so the request is
    // already waiting and this does not hang. Paths arrive in the order in which they were given.
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/a.docx", "/m/b.docx"}));
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({})));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::activate());
    release_instance_socket(instance);
    // symlink_status does not follow links, so that even a dangling link left at the path would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket())));
}

TEST_F(InstanceTest, EveryRequestReadGetsTheReplyWhateverItHolds) {
    BecameInstance instance = become();
    // The reply says only that the request was read. HELLO is no known command and is answered all
    // the same, but puts nothing in the channel.
    EXPECT_EQ(raw_exchange("HELLO\nEND\n", false), "\n");
    // A request whose END ends with a carriage return is read to the end of the stream.
    EXPECT_EQ(raw_exchange("ADD\r\n/m/a.docx\r\nEND\r\n", true), "\n");
    // A request cut off after one path still hands that path over.
    EXPECT_EQ(raw_exchange("ADD\n/m/cut.docx\n", true), "\n");
    // The byte 0xFF cannot occur in UTF-8, which spoils the whole request and not just its one
    // path. Of the four exchanges only the second and third leave something to receive, hence the
    // empty channel at the end.
    EXPECT_EQ(raw_exchange("ADD\n/m/\xff\nEND\n", false), "\n");
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/a.docx"}));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/cut.docx"}));
    EXPECT_EQ(instance.receiver.try_receive(), std::nullopt);
}

TEST_F(InstanceTest, IdleClientsHoldUpNoHandOverAndAreDroppedAfterTheFirstByteWait) {
    // The listener's own limits, as a running window has them.
    BecameInstance instance = become(InstanceLimits{});
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(connect_raw());
        // Two clients stay silent and the third stops in the middle of a path, so both ways of
        // stalling are covered: no first byte at all, and a request begun but not finished.
        if (i == 2) {
            ASSERT_TRUE(send_all(idle.back().get(), "ADD\n/m/slow", std::chrono::steady_clock::now() + 1s));
        }
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/next.docx"})));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/next.docx"}));
    // The bound shows that the hand-over did not wait its turn behind the three open connections.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // The silent ones are let go after the short wait for a first byte, the
    // one that began its request when the whole request's time runs out;
    // neither got a reply.
    for (UniqueFd& client : idle) {
        char byte = 0;
        // A result of 0 is an orderly close by the listener; a reply would give 1. The loop blocks
        // on each client until it is let go, so by its end the unfinished "/m/slow" has been given
        // up as well, and the channel must be empty.
        EXPECT_EQ(::recv(client.get(), &byte, 1, 0), 0);
    }
    EXPECT_EQ(instance.receiver.try_receive(), std::nullopt);
}

TEST_F(InstanceTest, ClientsBeyondTheNumberServedAtOnceAreRefusedAtOnce) {
    InstanceLimits limits = short_limits();
    // Two places, both taken by the raw clients below. The waits are raised to 5 s so that neither
    // client is dropped for its silence before the third launch has tried.
    limits.connections = 2;
    limits.first_byte = 5000ms;
    limits.request_read = 5000ms;
    BecameInstance instance = become(limits);
    UniqueFd first = connect_raw(), second = connect_raw();
    ::testing::internal::CaptureStderr();
    const ClaimOutcome refused = claim_single_instance({"/m/third.docx"}, limits);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<ClaimFailed>(refused));
    EXPECT_NE(said.find("error: "), std::string::npos) << said;
    // Assigning an empty UniqueFd closes the old descriptor, which is how the two clients leave.
    first = UniqueFd();
    second = UniqueFd();
    // Once they are gone the next launch is served.
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::testing::internal::CaptureStderr();
        // The listener notices the closed connections in its own time, so the first tries may
        // still be refused. Fifty tries with pauses of 20 ms give it at least a second, and stderr
        // is captured on each round to keep the expected refusals out of the test's output.
        const ClaimOutcome next = claim_single_instance({"/m/fourth.docx"}, limits);
        (void)::testing::internal::GetCapturedStderr();
        if (std::holds_alternative<HandedOver>(next)) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/fourth.docx"}));
}

TEST_F(InstanceTest, ARequestPastItsSizeLimitIsDroppedWithoutAReply) {
    InstanceLimits limits = short_limits();
    limits.request_bytes = 64;
    BecameInstance instance = become(limits);
    // This request is 4 + 101 + 4 = 109 bytes long, past the limit of 64. The next one takes 22
    // and is served, so an oversized request costs only its own connection.
    EXPECT_EQ(raw_exchange("ADD\n" + std::string(100, 'x') + "\nEND\n", false), "");
    EXPECT_EQ(raw_exchange("ADD\n/m/small.docx\nEND\n", false), "\n");
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/small.docx"}));
}

TEST_F(InstanceTest, WhenTheReceiverIsGoneTheListenerEndsAndTheNameIsFreeAgain) {
    {
        BecameInstance instance = become();
        // Release comes before the end of the scope, while the instance still holds its socket
        // path; the receiver goes away with the instance at the closing brace.
        release_instance_socket(instance);
    }
    // The socket file was removed: the next launch becomes the instance.
    BecameInstance next = become();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/x.docx"})));
    EXPECT_EQ(next.receiver.receive_blocking(), InstanceRequest::add({"/m/x.docx"}));
}

TEST_F(InstanceTest, ASocketLeftByAnInstanceThatEndedIsReplaced) {
    {
        UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket().c_str());
        // Bound but not listening, and closed at the end of the scope. Closing a Unix socket
        // leaves its file behind, so the path exists while a connection to it is refused, just as
        // after a process that ended without cleaning up.
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(fs::exists(fs::symlink_status(socket())));
    BecameInstance instance = become();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/x.docx"})));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/x.docx"}));
}

TEST_F(InstanceTest, APeerOfAnotherUserIsNotServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    // The listener on its own, in a folder every user may enter.
    const fs::path open_folder = root_ / "open";
    fs::create_directories(open_folder);
    // Another user needs search permission on each folder along the path, and write permission on
    // the socket file itself, to connect at all. Without these the child would fail at connect and
    // say nothing about how its request is treated.
    fs::permissions(root_, fs::perms::all, fs::perm_options::add);
    fs::permissions(open_folder, fs::perms::all, fs::perm_options::replace);
    const fs::path path = open_folder / "s";
    auto listener = listen_local(path);
    ASSERT_TRUE(listener);
    ::chmod(path.c_str(), 0777);
    auto [sender, receiver] = make_request_channel();
    // The lambda is mutable because it moves its captures on into the call. Detached, the thread
    // owns the listener and the sender from here on, and the test keeps only the receiver.
    std::thread([l = std::move(*listener), s = std::move(sender)]() mutable {
        serve_instance_requests(std::move(l), std::move(s), short_limits());
    }).detach();

    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user id has been given up, the process may no longer
        // change its group. Each exit code names the step that failed, 2 for the change of user, 3
        // for the connection and 4 for a reply that should not have come. _exit skips the exit
        // handlers and stream buffers copied from the parent.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        auto connection = connect_local(path, 2000ms);
        if (!connection) ::_exit(3);
        (void)send_all(connection->get(), "ADD\n/m/intruder.docx\nEND\n", std::chrono::steady_clock::now() + 2s);
        char byte = 0;
        const ssize_t got = ::recv(connection->get(), &byte, 1, 0);
        ::_exit(got <= 0 ? 0 : 4);  // closed (or reset) without a reply
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto same_user = connect_local(path, 2000ms);
    ASSERT_TRUE(same_user);
    ASSERT_TRUE(send_all(same_user->get(), "ADD\n/m/mine.docx\nEND\n", std::chrono::steady_clock::now() + 2s));
    // The first request to come out is the one from the same user, which also shows that the
    // child's path was not queued ahead of it.
    EXPECT_EQ(receiver.receive_blocking(), InstanceRequest::add({"/m/mine.docx"}));
}

// The bytes the process holds on its heap now: the sanitizer's own count
// where one runs (freed blocks in its quarantine are not counted), else the
// C library's.
std::size_t heap_bytes() {
#if defined(VANTOREL_SANITIZER_RUNTIME) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return ::mallinfo2().uordblks;
#endif
}

// The request number is part of each path and the result depends on the arguments alone. A test
// can thus build the same list again later and tell which of many requests came through.
std::vector<fs::path> many_paths(int request, std::size_t count) {
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < count; ++i)
        paths.push_back(fmt::format("/matters/request-{}/a-document-with-a-long-name-{}.docx", request, i));
    return paths;
}

TEST_F(InstanceTest, RequestsPilingUpBeforeABusyWindowAreRefusedAndMemoryStaysBounded) {
    // The defaults are needed here, as short_limits() would allow just 300 ms for reading each of
    // these very large requests.
    BecameInstance instance = become(InstanceLimits{});
    const std::size_t before = heap_bytes();
    int handed = 0, refused = 0;
    std::string said;
    for (int request = 0; request < 50; ++request) {
        ::testing::internal::CaptureStderr();
        // Nothing is received inside the loop, so the requests pile up in the channel. The message
        // is overwritten on each round, and the one compared below belongs to the last launch.
        const ClaimOutcome outcome = claim_single_instance(many_paths(request, kMaxRequestPaths));
        said = ::testing::internal::GetCapturedStderr();
        (std::holds_alternative<HandedOver>(outcome) ? handed : refused) += 1;
    }
    // The window has taken nothing meanwhile: two full requests wait, the
    // other 48 were refused; what waits is a few megabytes, not 50 requests'.
    EXPECT_EQ(handed, 2);
    EXPECT_EQ(refused, 48);
    EXPECT_EQ(said,
              "error: the running window is busy and did not take the documents; try again when it has caught up\n");
    const std::size_t after = heap_bytes();
    // The sizes are unsigned, and a plain subtraction would wrap to a huge number if the heap had
    // shrunk. The bound is 32 MiB.
    EXPECT_LT(after > before ? after - before : 0, std::size_t{32} << 20);

    // The launch after them is told that the window is busy, and an Activate
    // merges into what waits.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(std::holds_alternative<ClaimFailed>(claim_single_instance({"/m/next.docx"})));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("busy"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({})));

    // Once the window has taken what waits, launches land again.
    EXPECT_EQ(instance.receiver.receive_blocking()->paths, many_paths(0, kMaxRequestPaths));
    // Requests 0 and 1 are the two that were kept, in order. The Activate reported as handed over
    // left no entry of its own, so the channel is empty after them.
    EXPECT_EQ(instance.receiver.receive_blocking()->paths, many_paths(1, kMaxRequestPaths));
    EXPECT_EQ(instance.receiver.try_receive(), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/next.docx"})));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/next.docx"}));
}

// Whatever number of paths a launch may hand over, of whatever length the
// system opens, the listener reads whole: 6,000 long paths come through in
// one request. What would not fit is refused by the launch with its reason,
// and a listener that ends a request early is said to have done so.
TEST_F(InstanceTest, TheLargestRequestALaunchSendsIsReadWhole) {
    BecameInstance instance = become(InstanceLimits{});
    std::vector<fs::path> long_paths;
    // Each path is 256 to 259 bytes long, depending on the digits of its number. With line feeds
    // and the two framing lines the request comes to 1,558,898 bytes.
    for (int i = 0; i < 6000; ++i) long_paths.push_back(fmt::format("/matters/{}/{}.docx", std::string(240, 'm'), i));
    ASSERT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance(long_paths)));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add(long_paths));

    // One slash, kMaxPathBytes - 7 letters and the five characters of ".docx" make kMaxPathBytes -
    // 1 bytes, the longest path accepted. With its line feed each path fills kMaxPathBytes
    // exactly, and kMaxRequestPaths of them plus "ADD\n" and "END\n" must come to
    // kMaxRequestBytes. Changing one of the three constants alone breaks this sum.
    const fs::path longest = "/" + std::string(kMaxPathBytes - 7, 'p') + ".docx";
    ASSERT_EQ(longest.native().size(), kMaxPathBytes - 1);
    const std::vector<fs::path> longest_paths(kMaxRequestPaths, longest);
    ASSERT_EQ(instance_request_text(longest_paths).size(), kMaxRequestBytes);
    ASSERT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance(longest_paths)));
    EXPECT_EQ(instance.receiver.receive_blocking()->paths.size(), kMaxRequestPaths);

    struct Case {
        std::vector<fs::path> documents;
        std::size_t client_bytes;
        std::string said;
    };
    // The first path has 1 + kMaxPathBytes + 5 bytes, which explains the + 6 in its message. The
    // second list is the one the listener took above; here it fails because the launch's own limit
    // is lowered to 1,048,576 bytes.
    const std::vector<Case> cases = {
        {{"/" + std::string(kMaxPathBytes, 'p') + ".docx"},
         kMaxRequestBytes,
         fmt::format("error: cannot hand a path of {} bytes over to the running window: a path holds fewer than {}\n",
                     kMaxPathBytes + 6, kMaxPathBytes)},
        {long_paths, 1 << 20,
         fmt::format("error: cannot hand 6000 documents over to the running window at once: their paths take {} "
                     "bytes, and it takes up to {}\n",
                     instance_request_text(long_paths).size(), 1 << 20)},
    };
    for (const Case& c : cases) {
        InstanceLimits limits;
        // Set on the launching side only; the listener keeps the limits it was started with.
        limits.request_bytes = c.client_bytes;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(std::holds_alternative<ClaimFailed>(claim_single_instance(c.documents, limits)));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    }
    EXPECT_EQ(instance.receiver.try_receive(), std::nullopt);
}

TEST_F(InstanceTest, AListenerThatEndsTheRequestEarlyIsSaidToHaveDoneSo) {
    // Only the listener gets the limit of 64 bytes. The launch below runs with the defaults, so
    // its own size check passes and the refusal shows up as a connection closed in the middle of
    // the hand-over.
    InstanceLimits small = short_limits();
    small.request_bytes = 64;
    BecameInstance instance = become(small);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(std::holds_alternative<ClaimFailed>(claim_single_instance(many_paths(0, kMaxRequestPaths))));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: the running window closed the connection before it took the documents\n");
    EXPECT_EQ(instance.receiver.try_receive(), std::nullopt);
}

TEST_F(InstanceTest, PathsTheLineFormatCannotCarryOrTheWindowCannotPlace) {
    BecameInstance instance = become();
    // On the wire: a path with a NUL and a relative path are refused, the rest taken.
    EXPECT_EQ(raw_exchange("ADD\nrel.docx\n" + std::string("/m/a\0b.docx\n", 12) + "/m/ok.docx\nEND\n", false), "\n");
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/ok.docx"}));
    // The launching side refuses what it cannot send as it is, and sends nothing.
    const struct {
        fs::path path;
        std::string said;
    } cases[] = {
        {"/m/two\nlines.docx",
         "error: cannot hand /m/two?lines.docx over to the running window: its name holds a "
         "line break\n"},
        {"/m/ends.docx\r",
         "error: cannot hand /m/ends.docx? over to the running window: its name holds a line "
         "break\n"},
        {"rel.docx", "error: cannot hand rel.docx over to the running window: not an absolute path\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        // A good path goes along with each bad one, to show that a launch is refused as a whole.
        // In the messages the line break is printed as "?", which keeps each error on one line.
        EXPECT_TRUE(std::holds_alternative<ClaimFailed>(claim_single_instance({"/m/fine.docx", c.path})));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    }
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({})));
    // Had "/m/fine.docx" been sent by one of the refused launches, it would come out here ahead of
    // the Activate.
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::activate());
}

// A listener served on a thread of its own at the path, as another instance would.
RequestReceiver serve_at(const fs::path& path) {
    auto listener = listen_local(path);
    EXPECT_TRUE(listener);
    // Built without claim_single_instance, so none of its checks on the folder or on an existing
    // socket apply here.
    auto [sender, receiver] = make_request_channel();
    std::thread([l = std::move(*listener), s = std::move(sender)]() mutable {
        serve_instance_requests(std::move(l), std::move(s), short_limits());
    }).detach();
    // std::move is required: a name from a structured binding is not moved implicitly on return,
    // as a local variable would be.
    return std::move(receiver);
}

TEST_F(InstanceTest, ALinkPlantedAtTheSocketPathIsRefused) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    RequestReceiver other = serve_at(elsewhere / "s");
    // The link leads to a listener that works and belongs to the same user, so the refusal can
    // only come from the link itself. The other receiver staying empty shows that no path was sent
    // through it.
    fs::create_symlink(elsewhere / "s", socket());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(std::holds_alternative<ClaimFailed>(claim_single_instance({"/m/secret.docx"})));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: could not set up single-instance socket: cannot use " +
                                                            socket().string() +
                                                            " as the instance socket: it is a link\n");
    EXPECT_EQ(other.try_receive(), std::nullopt);
}

TEST_F(InstanceTest, ASocketOfAnotherUserInALooseCacheFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant the socket as the user nobody";
    // The fallback folder, made earlier with loose permissions.
    env_.set({{"XDG_RUNTIME_DIR", std::nullopt}});
    const fs::path cache = root_ / "home" / ".cache" / "vantorel";
    fs::create_directories(cache);
    fs::permissions(root_, fs::perms::all, fs::perm_options::add);
    for (const fs::path& folder : {root_ / "home", root_ / "home" / ".cache", cache})
        fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
    // XDG_RUNTIME_DIR is unset by now while HOME still holds the value from SetUp, so the claim
    // looks in this cache folder and expects the socket under this very name.
    const fs::path planted = cache / instance_pipe_name();
    // nobody binds a socket there and keeps serving it from a process of its own.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        auto listener = listen_local(planted);
        if (!listener) ::_exit(3);
        (void)::write(ready[1], "r", 1);
        UniqueFd taken(::accept(listener->get(), nullptr, nullptr));
        char buffer[256];
        ::_exit(::recv(taken.get(), buffer, sizeof buffer, 0) > 0 ? 4 : 0);
    }
    char byte = 0;
    // Waits for the child's byte, which is written only after the socket is bound and listening.
    // Without this the claim could run first and find the path free.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(std::holds_alternative<ClaimFailed>(claim_single_instance({"/m/secret.docx"})));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: could not set up single-instance socket: cannot use " +
                                                            planted.string() +
                                                            " as the instance socket: it belongs to another user\n");
    // The folder was made private again, and nobody's listener got nothing.
    EXPECT_EQ(fs::status(cache).permissions() & fs::perms::mask, fs::perms::owner_all);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by signal means that the child was still waiting. A client that sent bytes would have
    // made it exit with 4, and one that connected and left without sending, with 0.
    EXPECT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);
    ::close(ready[1]);
}

// Starts no instance and sets no variables in advance: each test chooses its own, and the folder
// itself is what is examined.
class SocketFolderTest : public FolderTest {
protected:
    Environment env_;
};

TEST_F(SocketFolderTest, TheRuntimeFolderWhenPrivateElseAPrivateCacheFolder) {
    const fs::path run = root_ / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    env_.set({{"XDG_RUNTIME_DIR", run.string()}, {"HOME", (root_ / "home").string()}});
    EXPECT_EQ(instance_socket_folder(), run);

    const fs::path fallback = root_ / "home" / ".cache" / "vantorel";
    // A link is not taken, even to a private folder of the user's.
    fs::create_directory_symlink(run, root_ / "run-link");
    env_.set({{"XDG_RUNTIME_DIR", (root_ / "run-link").string()}});
    EXPECT_EQ(instance_socket_folder(), fallback);
    env_.set({{"XDG_RUNTIME_DIR", run.string()}});
    // Mode 0711: others can neither list the folder nor write to it, yet the right to pass through
    // is enough to rule it out.
    fs::permissions(run, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
    EXPECT_EQ(instance_socket_folder(), fallback);
    EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::mask, fs::perms::owner_all);
    // An optional without a value removes the variable. A relative path is treated like a missing
    // one and leads to the fallback, not to an error.
    for (std::optional<std::string> unusable :
         {std::optional<std::string>("relative/run"), std::optional<std::string>(""), std::optional<std::string>()}) {
        env_.set({{"XDG_RUNTIME_DIR", unusable}});
        EXPECT_EQ(instance_socket_folder(), fallback);
    }

    // A cache folder others may enter is made private again.
    fs::permissions(fallback, fs::perms::all, fs::perm_options::replace);
    EXPECT_EQ(instance_socket_folder(), fallback);
    EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::mask, fs::perms::owner_all);

    // A link in its place is refused.
    fs::remove(fallback);
    fs::create_directories(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", fallback);
    // The link points to a real folder and is still "not a folder", so the check looks at the
    // entry itself. No further fallback exists, and the error is returned.
    auto refused = instance_socket_folder();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(),
              "cannot use " + fallback.string() + " for the instance socket: not a folder");
}

TEST_F(SocketFolderTest, ASocketPathTooLongForTheSystemIsAnErrorThatEndsTheClaim) {
    // A folder name of 120 characters is past the limit of 107 bytes on its own, whatever the
    // length of root_. The folder is private and therefore chosen, so the failure comes from the
    // path's length; the claim does not turn to the cache folder instead.
    const fs::path deep = root_ / std::string(120, 'd');
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all, fs::perm_options::replace);
    env_.set({{"XDG_RUNTIME_DIR", deep.string()}, {"USERNAME", "u"}});
    ::testing::internal::CaptureStderr();
    ClaimOutcome outcome = claim_single_instance({});
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<ClaimFailed>(outcome));
    EXPECT_TRUE(said.starts_with("error: could not set up single-instance socket: the socket path ")) << said;
    EXPECT_TRUE(said.ends_with(" is longer than 107 bytes\n")) << said;
}

}  // namespace
}  // namespace vantorel
