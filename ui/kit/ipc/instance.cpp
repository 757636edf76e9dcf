#include "ui/kit/ipc/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr int kAttempts = 20;
constexpr auto kRetryWait = std::chrono::milliseconds(50);

Deadline after(std::chrono::milliseconds limit) { return std::chrono::steady_clock::now() + limit; }

ClaimOutcome failed(Error error) {
    fmt::print(stderr, "error: could not set up single-instance socket: {}\n", error.to_string());
    std::fflush(stderr);
    return ClaimFailed{std::move(error)};
}

// The hand-over did not happen (or may not have): said as it is, for the
// launch to end with status 1.
ClaimOutcome not_handed_over(const std::string& reason) {
    fmt::print(stderr, "error: {}\n", reason);
    std::fflush(stderr);
    return ClaimFailed{Error(reason)};
}

// Documents the hand-over cannot carry: more than one request may hold, a
// path with a line break (it would be split in two) or a carriage return at
// its end (it would be lost), a relative path (it would be resolved in the
// window's folder), a path longer than the system opens, or a request
// longer than the listener reads.
std::optional<std::string> unsendable(const std::vector<fs::path>& documents, std::size_t request_bytes,
                                      const InstanceLimits& limits) {
    if (documents.size() > kMaxRequestPaths)
        return fmt::format("cannot hand {} documents over to the running window at once; it takes up to {}",
                           documents.size(), kMaxRequestPaths);
    for (const fs::path& document : documents) {
        std::string text = display_path(document);
        if (text.size() >= kMaxPathBytes)
            return fmt::format("cannot hand a path of {} bytes over to the running window: a path holds fewer than {}",
                               text.size(), kMaxPathBytes);
        if (text.find('\n') != std::string::npos || text.ends_with('\r')) {
            std::replace_if(
                text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
            return fmt::format("cannot hand {} over to the running window: its name holds a line break", text);
        }
        if (!document.is_absolute())
            return fmt::format("cannot hand {} over to the running window: not an absolute path", text);
    }
    if (request_bytes > limits.request_bytes)
        return fmt::format(
            "cannot hand {} documents over to the running window at once: their paths take {} bytes, and it takes "
            "up to {}",
            documents.size(), request_bytes, limits.request_bytes);
    return std::nullopt;
}

// Checks the server, writes the request, then waits for the reply byte: it
// alone says that the instance took the request. The end of the stream
// without it is a refusal, the time limit passing an instance that does not
// answer.
ClaimOutcome hand_over(UniqueFd connection, const fs::path& path, const std::string& request,
                       const InstanceLimits& limits) {
    if (!peer_is_same_user(connection.get()))
        return failed(Error("the process that serves it belongs to another user")
                          .context(fmt::format("cannot use {} as the instance socket", display_path(path))));
    if (Status sent = send_all(connection.get(), request, after(limits.send)); !sent) {
        // The instance that ends the stream before the request does refuses
        // it; that is what happened, not a socket that could not be set up.
        char byte = 0;
        const ssize_t got = ::recv(connection.get(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return not_handed_over("the running window closed the connection before it took the documents");
        return failed(std::move(sent.error()));
    }
    char reply = 0;
    const Deadline deadline = after(limits.reply_wait);
    Result<std::size_t> got = receive_some(connection.get(), &reply, 1, deadline);
    if (got && *got == 1 && reply == '\n') return HandedOver{};
    // Closed or reset without the reply before the time ran out: refused.
    if (std::chrono::steady_clock::now() < deadline)
        return not_handed_over(
            "the running window is busy and did not take the documents; try again when it has caught up");
    return not_handed_over(
        fmt::format("the running window did not answer within {} s; the documents may not "
                    "have reached it",
                    limits.reply_wait.count() / 1000.0));
}

// One client of the listener, on its own clock.
struct Client {
    UniqueFd fd;
    std::string request;
    std::size_t line_start = 0;
    Deadline first_byte;
    Deadline end;
};

enum class Read { More, Whole, Dropped };

// Takes what has arrived, all of it (a request of the largest size must be
// read within its time): up to and including the line "END", or to the end
// of the stream. Dropped when the stream fails or the request grows past its
// limit.
Read read_more(Client& client, const InstanceLimits& limits) {
    std::string& request = client.request;
    for (;;) {
        char buffer[65536];
        const ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Read::More : Read::Dropped;
        }
        if (got == 0) return request.empty() ? Read::Dropped : Read::Whole;
        if (request.size() + static_cast<std::size_t>(got) > limits.request_bytes) return Read::Dropped;
        request.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = request.find('\n', client.line_start)) != std::string::npos;
             client.line_start = end + 1) {
            if (std::string_view(request).substr(client.line_start, end - client.line_start) == "END") {
                request.resize(end + 1);
                return Read::Whole;
            }
        }
    }
}

// Hands a whole request to the channel and answers: the reply byte when the
// request was taken (or was not one to take), nothing when the channel is
// full or the request adds more paths than a request may. False when the
// receiver is gone.
bool answer(Client& client, RequestSender& sender, const InstanceLimits& limits) {
    std::optional<InstanceRequest> parsed = parse_instance_request(client.request);
    bool reply = true;
    if (parsed) {
        const SendOutcome sent = sender.send(std::move(*parsed));
        if (sent == SendOutcome::Closed) return false;
        reply = sent == SendOutcome::Queued;
    } else if ((client.request.starts_with("ADD\n") || client.request.starts_with("ADD\r\n")) &&
               is_valid_utf8(client.request)) {
        reply = false;  // more paths than one request may add: the launch must not think them added
    }
    if (reply) (void)send_all(client.fd.get(), "\n", after(limits.send));
    return true;
}

}  // namespace

Result<fs::path> instance_socket_path() {
    VANTOREL_ASSIGN_OR_RETURN(auto folder, instance_socket_folder());
    return folder / instance_pipe_name();
}

void serve_instance_requests(UniqueFd listener, RequestSender sender, const InstanceLimits& limits) {
    // A client that goes away between the poll and the accept must not
    // block the loop.
    ::fcntl(listener.get(), F_SETFL, ::fcntl(listener.get(), F_GETFL) | O_NONBLOCK);
    std::vector<Client> clients;
    std::vector<pollfd> watched;
    for (;;) {
        watched.assign(1, pollfd{listener.get(), POLLIN, 0});
        std::optional<Deadline> next;
        for (const Client& client : clients) {
            watched.push_back(pollfd{client.fd.get(), POLLIN, 0});
            const Deadline due = client.request.empty() ? std::min(client.first_byte, client.end) : client.end;
            next = next ? std::min(*next, due) : due;
        }
        int wait = -1;
        if (next)
            wait = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now()).count()));
        if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a lasting failure must not spin

        const Deadline now = std::chrono::steady_clock::now();
        std::vector<Client> kept;
        kept.reserve(clients.size());
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            Read read = Read::More;
            if (watched[i + 1].revents != 0) read = read_more(client, limits);
            if (read == Read::Whole) {
                if (!answer(client, sender, limits)) return;
                continue;
            }
            if (read == Read::Dropped) continue;
            const Deadline due = client.request.empty() ? std::min(client.first_byte, client.end) : client.end;
            if (now >= due) continue;  // too slow: dropped without a reply
            kept.push_back(std::move(client));
        }
        clients = std::move(kept);

        if ((watched[0].revents & POLLIN) == 0) continue;
        for (;;) {
            UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!connection.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a failed accept is dropped
                break;
            }
            // Another user's peer, and a client beyond the number served at
            // once, are closed without a reply.
            if (!peer_is_same_user(connection.get()) || clients.size() >= limits.connections) continue;
            const Deadline accepted = std::chrono::steady_clock::now();
            clients.push_back(
                Client{std::move(connection), {}, 0, accepted + limits.first_byte, accepted + limits.request_read});
        }
    }
}

ClaimOutcome claim_single_instance(const std::vector<fs::path>& documents, const InstanceLimits& limits) {
    return claim_single_instance_with(documents.empty() ? InstanceRequest::activate() : InstanceRequest::add(documents),
                                      limits);
}

ClaimOutcome claim_single_instance_with(const InstanceRequest& handed, const InstanceLimits& limits) {
    const std::string request = request_text(handed);
    // Looked at before connecting: the listener drops a client whose first
    // byte is late.
    const std::optional<std::string> refused = unsendable(handed.paths, request.size(), limits);
    std::optional<Error> last_error;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto path = instance_socket_path();
        if (!path) return failed(std::move(path.error()));
        // Only this user's own socket is trusted with the documents.
        Result<bool> present = own_socket_at(*path);
        if (!present) return failed(std::move(present.error()));
        auto connection = connect_local(*path, limits.connect);
        if (connection) {
            if (refused) return not_handed_over(*refused);
            return hand_over(std::move(*connection), *path, request, limits);
        }
        if (!connection.error().nobody_listens) return failed(std::move(connection.error().error));
        auto listener = listen_local(*path);
        if (!listener) {
            if (!listener.error().in_use) return failed(std::move(listener.error().error));
            last_error = std::move(listener.error().error);
            std::this_thread::sleep_for(kRetryWait);
            continue;
        }
        struct stat made {};
        ::lstat(path->c_str(), &made);
        auto [sender, receiver] = make_request_channel(limits.queue);
        try {
            std::thread thread([listener = std::move(*listener), sender = std::move(sender), limits]() mutable {
                ::pthread_setname_np(::pthread_self(), "vantorel-ui-ipc");
                serve_instance_requests(std::move(listener), std::move(sender), limits);
            });
            thread.detach();
        } catch (const std::exception& error) {
            return failed(Error(error.what()));
        }
        return BecameInstance{std::move(receiver), std::move(*path), static_cast<std::uint64_t>(made.st_dev),
                              static_cast<std::uint64_t>(made.st_ino)};
    }
    return failed(last_error ? std::move(*last_error) : Error("could not reach or become the instance"));
}

void release_instance_socket(const BecameInstance& instance) {
    struct stat info {};
    if (::lstat(instance.socket_path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_dev) == instance.socket_device &&
        static_cast<std::uint64_t>(info.st_ino) == instance.socket_inode)
        ::unlink(instance.socket_path.c_str());
}

}  // namespace vantorel
