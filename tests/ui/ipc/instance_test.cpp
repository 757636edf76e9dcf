#include "ipc/instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Environment;
using testing::FolderTest;

// Short limits, so that the tests of what a stuck client costs run quickly.
InstanceLimits short_limits() {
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
        fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
        env_.set({{"XDG_RUNTIME_DIR", run_.string()},
                  {"USERNAME", "t" + std::to_string(counter())},
                  {"HOME", (root_ / "home").string()}});
    }

    BecameInstance become(const InstanceLimits& limits = short_limits()) {
        ClaimOutcome outcome = claim_single_instance({}, limits);
        EXPECT_TRUE(std::holds_alternative<BecameInstance>(outcome));
        return std::move(std::get<BecameInstance>(outcome));
    }

    fs::path socket() const { return run_ / instance_pipe_name(); }

    // Connects, sends the bytes, closes the writing side when asked, and gives
    // what comes back before the stream ends.
    std::string raw_exchange(const std::string& bytes, bool close_writing) {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket().c_str());
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_TRUE(send_all(fd.get(), bytes, std::chrono::steady_clock::now() + 5s));
        if (close_writing) ::shutdown(fd.get(), SHUT_WR);
        std::string reply;
        char buffer[16];
        for (;;) {
            Result<std::size_t> got =
                receive_some(fd.get(), buffer, sizeof buffer, std::chrono::steady_clock::now() + 10s);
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
    struct stat info {};
    ASSERT_EQ(::lstat(socket().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/a.docx", "/m/b.docx"})));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/a.docx", "/m/b.docx"}));
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({})));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::activate());
    release_instance_socket(instance);
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket())));
}

TEST_F(InstanceTest, EveryRequestReadGetsTheReplyWhateverItHolds) {
    BecameInstance instance = become();
    EXPECT_EQ(raw_exchange("HELLO\nEND\n", false), "\n");
    // A request whose END ends with a carriage return is read to the end of the stream.
    EXPECT_EQ(raw_exchange("ADD\r\n/m/a.docx\r\nEND\r\n", true), "\n");
    // A request cut off after one path still hands that path over.
    EXPECT_EQ(raw_exchange("ADD\n/m/cut.docx\n", true), "\n");
    EXPECT_EQ(raw_exchange("ADD\n/m/\xff\nEND\n", false), "\n");
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/a.docx"}));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/cut.docx"}));
    EXPECT_EQ(instance.receiver.try_receive(), std::nullopt);
}

TEST_F(InstanceTest, AClientThatNeverWritesHoldsTheListenerOnlyUntilItsTimeRunsOut) {
    BecameInstance instance = become();
    UniqueFd silent(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket().c_str());
    ASSERT_EQ(::connect(silent.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_single_instance({"/m/next.docx"}, short_limits())));
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/next.docx"}));
    // The silent client was dropped without a reply.
    char byte = 0;
    EXPECT_EQ(::recv(silent.get(), &byte, 1, 0), 0);
}

TEST_F(InstanceTest, AnInstanceThatNeverAnswersHoldsALaunchOnlyUntilItsTimeRunsOut) {
    // A listener that takes the connection and then hangs.
    auto hung = listen_local(socket());
    ASSERT_TRUE(hung);
    InstanceLimits limits = short_limits();
    limits.reply_wait = 300ms;
    std::optional<ClaimOutcome> outcome;
    std::thread launch([&] { outcome = claim_single_instance({"/m/a.docx"}, limits); });
    UniqueFd taken(::accept(hung->get(), nullptr, nullptr));
    launch.join();
    ASSERT_TRUE(outcome);
    // The request was written whole; the launch ends as handed over.
    EXPECT_TRUE(std::holds_alternative<HandedOver>(*outcome));
    char buffer[64] = {};
    EXPECT_EQ(::recv(taken.get(), buffer, sizeof buffer - 1, MSG_DONTWAIT), 18);
    EXPECT_STREQ(buffer, "ADD\n/m/a.docx\nEND\n");
}

TEST_F(InstanceTest, ARequestPastItsSizeLimitIsDroppedWithoutAReply) {
    InstanceLimits limits = short_limits();
    limits.request_bytes = 64;
    BecameInstance instance = become(limits);
    EXPECT_EQ(raw_exchange("ADD\n" + std::string(100, 'x') + "\nEND\n", false), "");
    EXPECT_EQ(raw_exchange("ADD\n/m/small.docx\nEND\n", false), "\n");
    EXPECT_EQ(instance.receiver.receive_blocking(), InstanceRequest::add({"/m/small.docx"}));
}

TEST_F(InstanceTest, WhenTheReceiverIsGoneTheListenerEndsAndTheNameIsFreeAgain) {
    {
        BecameInstance instance = become();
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
    fs::permissions(root_, fs::perms::all, fs::perm_options::add);
    fs::permissions(open_folder, fs::perms::all, fs::perm_options::replace);
    const fs::path path = open_folder / "s";
    auto listener = listen_local(path);
    ASSERT_TRUE(listener);
    ::chmod(path.c_str(), 0777);
    auto [sender, receiver] = make_request_channel();
    std::thread([l = std::move(*listener), s = std::move(sender)]() mutable {
        serve_instance_requests(std::move(l), std::move(s), short_limits());
    }).detach();

    const pid_t child = ::fork();
    if (child == 0) {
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
    EXPECT_EQ(receiver.receive_blocking(), InstanceRequest::add({"/m/mine.docx"}));
}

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
    fs::permissions(run, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
    EXPECT_EQ(instance_socket_folder(), fallback);
    EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::mask, fs::perms::owner_all);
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
    auto refused = instance_socket_folder();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(),
              "cannot use " + fallback.string() + " for the instance socket: not a folder");
}

TEST_F(SocketFolderTest, ASocketPathTooLongForTheSystemIsAnErrorThatEndsTheClaim) {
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
