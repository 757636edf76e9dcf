#pragma once
// The local socket layer under the single-instance channel: Unix domain
// stream sockets in a folder only the user can enter, connections with time
// limits on both sides, and the peer's user checked.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string_view>
#include <utility>

#include "support/base/result.h"

namespace vantorel {

// A file descriptor closed when dropped.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

using Deadline = std::chrono::steady_clock::time_point;

// The system's message for the code, then " (os error {code})".
Error os_error(int code);

// $XDG_RUNTIME_DIR when it is an absolute folder (not a link) of this user's that only
// the user may enter; else ~/.cache/vantorel, made (mode 0700) when missing
// and refused when it is a link, another user's, or not a folder.
Result<std::filesystem::path> instance_socket_folder();

struct ConnectFailure {
    bool nobody_listens = false;  // nothing at the name, or a socket nobody serves
    Error error;
};

// Connects within the time limit.
std::expected<UniqueFd, ConnectFailure> connect_local(const std::filesystem::path& path,
                                                      std::chrono::milliseconds limit);

struct ListenFailure {
    bool in_use = false;  // another process holds or is creating the listener
    Error error;
};

// Creates the listener at the path, under a lock beside it so that two
// launches never both take the name. A socket left by an instance that ended
// (nobody answers on it) is removed first. When another process took the name
// in the meantime the failure is `in_use`.
std::expected<UniqueFd, ListenFailure> listen_local(const std::filesystem::path& path);

// True when the connected peer runs as this process's user.
bool peer_is_same_user(int fd);

// What a client checks before it trusts the socket at the path: nothing
// there (none), or this user's own socket and not a link. Errors: "cannot use
// {path} as the instance socket" above "it is a link", "not a socket" or "it
// belongs to another user".
Result<bool> own_socket_at(const std::filesystem::path& path);

// Writes every byte before the deadline.
Status send_all(int fd, std::string_view bytes, Deadline deadline);

// Reads what has arrived, waiting at most until the deadline; 0 bytes at the
// end of the stream.
Result<std::size_t> receive_some(int fd, char* buffer, std::size_t size, Deadline deadline);

}  // namespace vantorel
