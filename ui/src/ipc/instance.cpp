/*
 * Settles at launch whether this process passes its documents to a process that already listens on
 * the local socket or starts listening itself. claim_single_instance connects first and listens
 * second, and goes round again when another launch takes the name in between. The listening side
 * reads requests on a detached thread and passes the parsed ones through a channel, whose other
 * end goes back to the caller in BecameInstance. The device and inode noted at the claim later let
 * release_instance_socket recognise its own socket file.
 */
#include "ipc/instance.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include <fmt/format.h>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Twenty tries with a pause of 50 ms add up to about one second of sleeping, besides the time the
// connects take.
constexpr int kAttempts = 20;
constexpr auto kRetryWait = std::chrono::milliseconds(50);

// Turns a span into a fixed moment, so several reads given the same deadline share one span
// instead of getting a fresh one each.
Deadline after(std::chrono::milliseconds limit) { return std::chrono::steady_clock::now() + limit; }

// Prints before the move, since the error is handed on in the outcome afterwards.
ClaimOutcome failed(Error error) {
    fmt::print(stderr, "error: could not set up single-instance socket: {}\n", error.to_string());
    std::fflush(stderr);
    return ClaimFailed{std::move(error)};
}

// Writes the request, then waits for the reply byte, the end of the stream
// or the time limit; any of them ends the hand-over.
ClaimOutcome hand_over(UniqueFd connection, const std::string& request, const InstanceLimits& limits) {
    // A request that could not be sent fails the claim; this launch does not go on to listen
    // instead.
    if (Status sent = send_all(connection.get(), request, after(limits.send)); !sent)
        return failed(std::move(sent.error()));
    // The result of the wait is ignored: the request is already written, so a missing reply still
    // counts as handed over.
    char reply = 0;
    (void)receive_some(connection.get(), &reply, 1, after(limits.reply_wait));
    return HandedOver{};
}

// Reads a request: up to and including the line "END", or to the end of the
// stream. None when the stream fails, the time runs out or the request grows
// past its limit.
std::optional<std::string> read_request(int fd, const InstanceLimits& limits) {
    // Set once before the loop, so a client that sends one byte at a time cannot stretch the
    // limit.
    const Deadline deadline = after(limits.request_read);
    std::string request;
    // Start of the first line not yet ended. It is kept across reads, so an "END" that arrives as
    // "EN" and then "D\n" is still recognised.
    std::size_t line_start = 0;
    char buffer[8192];
    for (;;) {
        Result<std::size_t> got = receive_some(fd, buffer, sizeof buffer, deadline);
        if (!got) return std::nullopt;
        if (*got == 0) return request;
        // Checked before the append, so the text never grows past request_bytes; exactly that many
        // bytes are still accepted.
        if (request.size() + *got > limits.request_bytes) return std::nullopt;
        request.append(buffer, *got);
        for (std::size_t end; (end = request.find('\n', line_start)) != std::string::npos; line_start = end + 1) {
            // With "ADD\n/a\nEND\n" the lines start at 0, 4 and 7; the last newline is at 10, so
            // the text is cut to 11 bytes and anything sent after it is dropped.
            if (std::string_view(request).substr(line_start, end - line_start) == "END") {
                request.resize(end + 1);
                return request;
            }
        }
    }
}

}  // namespace

Result<fs::path> instance_socket_path() {
    auto folder = instance_socket_folder();
    if (!folder) return fail(std::move(folder.error()));
    return *folder / instance_pipe_name();
}

void serve_instance_requests(UniqueFd listener, RequestSender sender, const InstanceLimits& limits) {
    for (;;) {
        // SOCK_CLOEXEC keeps programs started by this process from inheriting the connection.
        UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) {
            // A failed accept is dropped; a lasting one must not spin.
            if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The user is checked before reading, so a connection from someone else cannot use up the
        // request_read time.
        if (!peer_is_same_user(connection.get())) continue;
        const std::optional<std::string> request = read_request(connection.get(), limits);
        if (!request) continue;
        (void)send_all(connection.get(), "\n", after(limits.send));
        // The reply has gone out by now, so it tells the client that the request was read, not
        // that it was understood.
        std::optional<InstanceRequest> parsed = parse_instance_request(*request);
        if (!parsed) continue;
        // A closed channel is noticed here and not while waiting in accept, so the thread ends at
        // the first well-formed request after the receiver has gone.
        if (!sender.send(std::move(*parsed))) return;
    }
}

ClaimOutcome claim_single_instance(const std::vector<fs::path>& documents, const InstanceLimits& limits) {
    const std::string request = instance_request_text(documents);
    std::optional<Error> last_error;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto path = instance_socket_path();
        if (!path) return failed(std::move(path.error()));
        // Connecting comes before listening so that a running instance is found first. Only the
        // answer that nobody listens leads on to listen_local; other errors end the claim.
        auto connection = connect_local(*path, limits.connect);
        if (connection) return hand_over(std::move(*connection), request, limits);
        if (!connection.error().nobody_listens) return failed(std::move(connection.error().error));
        auto listener = listen_local(*path);
        if (!listener) {
            if (!listener.error().in_use) return failed(std::move(listener.error().error));
            // Of two launches that both found nobody, one gets the name and the other lands here,
            // sleeps and reaches the winner by connecting on a later try.
            last_error = std::move(listener.error().error);
            std::this_thread::sleep_for(kRetryWait);
            continue;
        }
        // lstat looks at the path itself and does not follow a link, as does the check in
        // release_instance_socket that compares against these numbers.
        struct stat made {};
        ::lstat(path->c_str(), &made);
        auto [sender, receiver] = make_request_channel();
        try {
            // The thread takes over the listener and the sender and copies the limits, because the
            // reference may be to the default argument, which is gone once the claim returns. The
            // thread's name has 15 characters, the most Linux allows.
            std::thread thread([listener = std::move(*listener), sender = std::move(sender), limits]() mutable {
                ::pthread_setname_np(::pthread_self(), "vantorel-ui-ipc");
                serve_instance_requests(std::move(listener), std::move(sender), limits);
            });
            thread.detach();
        } catch (const std::exception& error) {
            // std::thread throws when the system cannot start another thread; the claim then fails
            // like the other errors instead of letting the exception out.
            return failed(Error(error.what()));
        }
        return BecameInstance{std::move(receiver), std::move(*path), static_cast<std::uint64_t>(made.st_dev),
                              static_cast<std::uint64_t>(made.st_ino)};
    }
    // Reached when every try found the name in use, so last_error holds the latest of those
    // errors.
    return failed(last_error ? std::move(*last_error) : Error("could not reach or become the instance"));
}

void release_instance_socket(const BecameInstance& instance) {
    struct stat info {};
    // The type, device and inode must all match, since the path alone could by now belong to
    // another process's socket.
    if (::lstat(instance.socket_path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_dev) == instance.socket_device &&
        static_cast<std::uint64_t>(info.st_ino) == instance.socket_inode)
        ::unlink(instance.socket_path.c_str());
}

}  // namespace vantorel
