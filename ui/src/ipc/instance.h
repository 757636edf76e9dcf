#pragma once
// The single-instance rule: a launch hands its documents to the running
// instance over the local socket "vantorel-ui.v1.{user}" and ends, or, when
// nobody serves the name, becomes the instance: it listens on a thread of its
// own and forwards each request over a channel to the UI thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

#include "base/result.h"
#include "ipc/channel.h"
#include "ipc/local_socket.h"

namespace vantorel {

// The time limits of both sides. A request is read whole within
// `request_read`, so a client that connects and never writes (or never
// ends its request) holds the listener that long at most, and a client waits
// for the reply at most `reply_wait`, so a hung instance cannot hold later
// launches for ever.
struct InstanceLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds send{5000};
    std::chrono::milliseconds reply_wait{10000};
    std::chrono::milliseconds request_read{3000};
    std::size_t request_bytes = 1 << 20;
};

struct HandedOver {};

struct BecameInstance {
    RequestReceiver receiver;
    std::filesystem::path socket_path;
    // The socket file this process made, told from one another process may
    // have made at the same path later.
    std::uint64_t socket_device = 0;
    std::uint64_t socket_inode = 0;
};

struct ClaimFailed {
    Error error;
};

using ClaimOutcome = std::variant<HandedOver, BecameInstance, ClaimFailed>;

// The socket's path: the socket folder joined with the pipe name.
Result<std::filesystem::path> instance_socket_path();

// Hands the documents (none: only bring the window forward) to the running
// instance, or becomes the instance with the listener thread
// "vantorel-ui-ipc" running. A failure has been written to standard error
// ("error: could not set up single-instance socket: {}").
ClaimOutcome claim_single_instance(const std::vector<std::filesystem::path>& documents,
                                   const InstanceLimits& limits = {});

// The listener thread's body: serves one connection after the other and
// returns when the channel's receiver is gone.
void serve_instance_requests(UniqueFd listener, RequestSender sender, const InstanceLimits& limits = {});

// Removes the socket at the end of the instance's run, unless another
// process's socket has taken its place.
void release_instance_socket(const BecameInstance& instance);

}  // namespace vantorel
