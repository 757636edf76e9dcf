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

#include "support/base/result.h"
#include "ui/kit/ipc/channel.h"
#include "ui/kit/ipc/local_socket.h"
#include "ui/kit/ipc/request.h"

namespace vantorel {

// The limits of both sides. The listener serves up to `connections`
// clients at once, each on its own clock: a client must send its first byte
// within `first_byte` and its whole request within `request_read`, and a
// request may hold `request_bytes`; a client past any of them is dropped
// without a reply, and a client beyond the number is refused at once. So no
// client, slow or idle, holds up another's hand-over. A client waits for the
// reply at most `reply_wait`, so a hung instance cannot hold later launches
// for ever.
struct InstanceLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds send{5000};
    std::chrono::milliseconds reply_wait{10000};
    std::chrono::milliseconds first_byte{500};
    std::chrono::milliseconds request_read{3000};
    std::size_t request_bytes = kMaxRequestBytes;
    std::size_t connections = 16;
    ChannelBounds queue;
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
// "vantorel-ui-ipc" running. Before it hands anything over it checks that
// the socket is this user's own socket, not a link, in a private folder, and
// served by a process of this user. The hand-over succeeds only when the
// instance replies; refused ("busy"), unanswered or impossible (a path with
// a line break, which the line format cannot carry, a path longer than the
// system opens, a request larger than the listener reads) it fails. A failure has
// been written to standard error ("error: could not set up single-instance
// socket: {}", or "error: {}" for a hand-over that did not happen).
ClaimOutcome claim_single_instance(const std::vector<std::filesystem::path>& documents,
                                   const InstanceLimits& limits = {});
// The same with any request: a review hands its one document over as one.
ClaimOutcome claim_single_instance_with(const InstanceRequest& request, const InstanceLimits& limits = {});

// The listener thread's body: serves its connections side by side, replies
// to a request once the channel has taken it, and returns when the channel's
// receiver is gone.
void serve_instance_requests(UniqueFd listener, RequestSender sender, const InstanceLimits& limits = {});

// Removes the socket at the end of the instance's run, unless another
// process's socket has taken its place.
void release_instance_socket(const BecameInstance& instance);

}  // namespace vantorel
