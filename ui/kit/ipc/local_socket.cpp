/*
 * Picks a folder only the user can enter, and connects and listens on Unix stream sockets there. A
 * listener is made in a fixed order: take the lock, probe the name by connecting, remove a dead
 * socket, bind, listen. Descriptors travel in UniqueFd, so an early return closes them. Reads and
 * writes take a fixed deadline and poll before each non-blocking call, so retries share one time
 * budget. Connect and listen failures carry a flag beside the error, from which the caller decides
 * whether to listen itself, try again or give up.
 */
#include "ui/kit/ipc/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "support/base/file.h"

namespace vantorel {

namespace fs = std::filesystem;

// Leaves the other at -1, so its destructor closes nothing. Without the self check, a self-move
// would close the descriptor and keep its number.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

Error os_error(int code) { return Error(fmt::format("{} (os error {})", std::system_category().message(code), code)); }

namespace {

constexpr mode_t kPrivate = 0700;

// Needs the result of lstat, not stat, so that a link fails the folder test. The mask 077 covers
// the group and other bits: 0700 passes, 0750 leaves 050 and fails.
bool private_folder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

Error folder_error(const fs::path& folder, Error cause) {
    return std::move(cause).context(fmt::format("cannot use {} for the instance socket", display_path(folder)));
}

Error socket_error(const fs::path& path, Error cause) {
    return std::move(cause).context(fmt::format("cannot use {} as the instance socket", display_path(path)));
}

// The terminating NUL must fit too, hence `>=`: with the 108 bytes Linux gives sun_path, the
// longest path is 107 bytes.
Result<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return fail(
            fmt::format("the socket path {} is longer than {} bytes", display_path(path), sizeof address.sun_path - 1));
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Clamped at 0 because poll takes a negative time-out as "wait for ever". A deadline already
// passed still gets one immediate check.
int remaining_ms(Deadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Waits until the descriptor is ready for `events` or the deadline passes.
Status wait_for(int fd, short events, Deadline deadline) {
    // The time left is worked out anew on each turn, so a signal that interrupts the poll does not
    // lengthen the wait.
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remaining_ms(deadline));
        // Also reached when poll reports only an error or a hang-up; the send or recv that follows
        // then tells which.
        if (ready > 0) return {};
        if (ready == 0) return fail(os_error(ETIMEDOUT));
        if (errno != EINTR) return fail(os_error(errno));
    }
}

Result<UniqueFd> new_socket() {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return fail(os_error(errno));
    return fd;
}

}  // namespace

Result<fs::path> instance_socket_folder() {
    // An unset or unfit runtime folder is no error: control falls through to the folder under the
    // home.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat info {};
        if (::lstat(runtime, &info) == 0 && private_folder(info)) return fs::path(runtime);
    }
    const std::string home = home_folder();
    if (home.empty()) return fail("no home folder for the instance socket");
    const fs::path cache = fs::path(home) / ".cache";
    const fs::path folder = cache / "vantorel";
    std::error_code ec;
    fs::create_directories(cache, ec);
    if (ec) return fail(folder_error(folder, Error(ec.message())));
    // Made apart from its parents so that it has its private mode from the start. EEXIST passes
    // because the checks below judge whatever is there.
    if (::mkdir(folder.c_str(), kPrivate) != 0 && errno != EEXIST) return fail(folder_error(folder, os_error(errno)));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return fail(folder_error(folder, os_error(errno)));
    if (!S_ISDIR(info.st_mode)) return fail(folder_error(folder, Error("not a folder")));
    if (info.st_uid != ::geteuid()) return fail(folder_error(folder, Error("it belongs to another user")));
    // Comes after the owner check, so only this user's own folder is tightened: an existing 0755
    // becomes 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), kPrivate) != 0)
        return fail(folder_error(folder, os_error(errno)));
    return folder;
}

std::expected<UniqueFd, ConnectFailure> connect_local(const fs::path& path, std::chrono::milliseconds limit) {
    auto address = socket_address(path);
    if (!address) return std::unexpected(ConnectFailure{false, std::move(address.error())});
    auto fd = new_socket();
    if (!fd) return std::unexpected(ConnectFailure{false, std::move(fd.error())});
    // A listener whose queue is full makes a blocking connect wait; for Unix
    // sockets the send time-out bounds that wait.
    timeval timeout{};
    // Splits the limit into whole seconds and the rest in microseconds: 1500 ms gives 1 s and
    // 500000 us. A limit of 0 would switch the time-out off.
    timeout.tv_sec = static_cast<time_t>(limit.count() / 1000);
    timeout.tv_usec = static_cast<suseconds_t>(limit.count() % 1000 * 1000);
    ::setsockopt(fd->get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    for (;;) {
        if (::connect(fd->get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        // ENOENT means nothing is at the path, ECONNREFUSED a socket file without a listener. Only
        // these outcomes let claim_single_instance_with go on to listen_local.
        const bool nobody = error == ENOENT || error == ECONNREFUSED || error == EADDRNOTAVAIL;
        // The socket is blocking, so this is the send time-out running out on a full queue.
        // Somebody does listen, so the name must not be taken over.
        if (error == EAGAIN || error == EWOULDBLOCK)
            return std::unexpected(ConnectFailure{false, Error("the running instance does not accept the connection")});
        return std::unexpected(ConnectFailure{nobody, os_error(error)});
    }
    return std::move(*fd);
}

std::expected<UniqueFd, ListenFailure> listen_local(const fs::path& path) {
    const auto failure = [](Error error) { return std::unexpected(ListenFailure{false, std::move(error)}); };
    auto address = socket_address(path);
    if (!address) return failure(std::move(address.error()));
    fs::path lock_path = path;
    lock_path += ".lock";
    // The lock file stays on disk; the lock itself ends when `lock` is closed on return. Unlinking
    // the file could let two launches lock different files under one name.
    UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid()) return failure(os_error(errno));
    // Does not wait for the holder: `in_use` makes the claim loop pause and look again, by which
    // time the holder may be listening.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) return std::unexpected(ListenFailure{true, os_error(EADDRINUSE)});
        return failure(os_error(error));
    }
    // Under the lock: an instance may have started since the caller looked.
    auto live = connect_local(path, std::chrono::milliseconds(1000));
    // The probe connection closes unused on return; the serving instance reads an end of stream
    // with no request and drops it.
    if (live) return std::unexpected(ListenFailure{true, os_error(EADDRINUSE)});
    if (!live.error().nobody_listens) return failure(std::move(live.error().error));
    struct stat info {};
    // Only a socket is removed. Any other file stays, and bind then fails with EADDRINUSE.
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());
    auto fd = new_socket();
    if (!fd) return failure(std::move(fd.error()));
    if (::bind(fd->get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        const int error = errno;
        return std::unexpected(ListenFailure{error == EADDRINUSE, os_error(error)});
    }
    // Still under the lock: between bind and listen a connect is refused, so another launch would
    // take this socket for a dead one and unlink it.
    if (::listen(fd->get(), 16) != 0) return failure(os_error(errno));
    return std::move(*fd);
}

// Asks the kernel for the peer's credentials, so nothing the peer sends counts. A failed query is
// treated as another user.
bool peer_is_same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
}

Result<bool> own_socket_at(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return false;
        return fail(socket_error(path, os_error(errno)));
    }
    if (S_ISLNK(info.st_mode)) return fail(socket_error(path, Error("it is a link")));
    if (!S_ISSOCK(info.st_mode)) return fail(socket_error(path, Error("not a socket")));
    if (info.st_uid != ::geteuid()) return fail(socket_error(path, Error("it belongs to another user")));
    return true;
}

// MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, which by default ends
// the process. A partial send drops the bytes already taken and waits again under the same
// deadline.
Status send_all(int fd, std::string_view bytes, Deadline deadline) {
    while (!bytes.empty()) {
        if (Status ready = wait_for(fd, POLLOUT, deadline); !ready) return ready;
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return fail(os_error(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

// A wake-up without data goes back to waiting, so a result of 0 means the end of the stream, given
// a `size` above 0.
Result<std::size_t> receive_some(int fd, char* buffer, std::size_t size, Deadline deadline) {
    for (;;) {
        VANTOREL_TRY(wait_for(fd, POLLIN, deadline));
        const ssize_t got = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return fail(os_error(errno));
    }
}

}  // namespace vantorel
