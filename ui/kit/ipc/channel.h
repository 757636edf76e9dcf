#pragma once
// The channel from the listener thread to the UI thread. It holds a bounded
// number of requests and paths: while the window is busy applying one
// request, later launches are refused rather than piling up in memory.
// Either end closes it when dropped: a send then fails, and a receiver sees
// it closed once the queue is empty.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ui/kit/ipc/request.h"

namespace vantorel {

// What the channel holds at most: two full requests' paths, and a number of
// small requests that one user's launches never reach while the window is
// responsive.
struct ChannelBounds {
    std::size_t requests = 64;
    std::size_t paths = 2 * kMaxRequestPaths;
};

enum class SendOutcome {
    Queued,  // waits for the receiver (possibly merged into what waits)
    Full,    // refused: the receiver has not taken what waits
    Closed,  // the receiver is gone
};

namespace ipc_detail {
struct ChannelState {
    explicit ChannelState(ChannelBounds bounds) : bounds(bounds) {}
    const ChannelBounds bounds;
    std::mutex mutex;
    std::deque<InstanceRequest> queue;
    std::size_t queued_paths = 0;
    bool sender_open = true;
    bool receiver_open = true;
    std::function<void()> wake;
    std::condition_variable changed;

    // Called with the lock held.
    InstanceRequest pop() {
        InstanceRequest request = std::move(queue.front());
        queue.pop_front();
        queued_paths -= request.paths.size();
        return request;
    }
};
}  // namespace ipc_detail

class RequestSender {
public:
    explicit RequestSender(std::shared_ptr<ipc_detail::ChannelState> state) : state_(std::move(state)) {}
    RequestSender(RequestSender&&) noexcept = default;
    RequestSender& operator=(RequestSender&&) noexcept = default;
    ~RequestSender() { close(); }

    // Queues the request unless the receiver is gone or the queue is full.
    // An Activate behind any waiting request, and a request equal to the
    // last one waiting, add nothing: both already bring the window forward.
    SendOutcome send(InstanceRequest request) {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_open) return SendOutcome::Closed;
        if (!state_->queue.empty() &&
            (request.kind == InstanceRequest::Kind::Activate || state_->queue.back() == request))
            return SendOutcome::Queued;
        if (state_->queue.size() >= state_->bounds.requests ||
            state_->queued_paths + request.paths.size() > state_->bounds.paths)
            return SendOutcome::Full;
        state_->queued_paths += request.paths.size();
        state_->queue.push_back(std::move(request));
        state_->changed.notify_all();
        if (state_->wake) state_->wake();
        return SendOutcome::Queued;
    }

private:
    void close() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->sender_open = false;
        state_->changed.notify_all();
        if (state_->wake) state_->wake();
    }
    std::shared_ptr<ipc_detail::ChannelState> state_;
};

class RequestReceiver {
public:
    explicit RequestReceiver(std::shared_ptr<ipc_detail::ChannelState> state) : state_(std::move(state)) {}
    RequestReceiver(RequestReceiver&&) noexcept = default;
    RequestReceiver& operator=(RequestReceiver&&) noexcept = default;
    ~RequestReceiver() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_open = false;
        state_->wake = nullptr;
    }

    std::optional<InstanceRequest> try_receive() {
        std::lock_guard lock(state_->mutex);
        if (state_->queue.empty()) return std::nullopt;
        return state_->pop();
    }

    // The sender is gone and nothing waits in the queue.
    bool closed() const {
        std::lock_guard lock(state_->mutex);
        return !state_->sender_open && state_->queue.empty();
    }

    // Called on the sender's thread after each send and when the sender
    // closes, while the channel's lock is held: it must only hand work to
    // another thread. Once set, it is also called for what already waits.
    void set_wake(std::function<void()> wake) {
        std::lock_guard lock(state_->mutex);
        state_->wake = std::move(wake);
        if (state_->wake && (!state_->queue.empty() || !state_->sender_open)) state_->wake();
    }

    // Blocks until a request arrives or the channel closes (for tests and for
    // receivers without an event loop).
    std::optional<InstanceRequest> receive_blocking() {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return !state_->queue.empty() || !state_->sender_open; });
        if (state_->queue.empty()) return std::nullopt;
        return state_->pop();
    }

private:
    std::shared_ptr<ipc_detail::ChannelState> state_;
};

inline std::pair<RequestSender, RequestReceiver> make_request_channel(ChannelBounds bounds = {}) {
    auto state = std::make_shared<ipc_detail::ChannelState>(bounds);
    return {RequestSender(state), RequestReceiver(state)};
}

}  // namespace vantorel
