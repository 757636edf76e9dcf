#pragma once
// The unbounded channel from the listener thread to the UI thread. Either
// end closes it when dropped: a send then fails, and a receiver sees it
// closed once the queue is empty.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ipc/request.h"

namespace vantorel {

namespace ipc_detail {
struct ChannelState {
    std::mutex mutex;
    std::deque<InstanceRequest> queue;
    bool sender_open = true;
    bool receiver_open = true;
    std::function<void()> wake;
    std::condition_variable changed;
};
}  // namespace ipc_detail

class RequestSender {
public:
    explicit RequestSender(std::shared_ptr<ipc_detail::ChannelState> state) : state_(std::move(state)) {}
    RequestSender(RequestSender&&) noexcept = default;
    RequestSender& operator=(RequestSender&&) noexcept = default;
    ~RequestSender() { close(); }

    // False when the receiver is gone; the request is then dropped.
    bool send(InstanceRequest request) {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_open) return false;
        state_->queue.push_back(std::move(request));
        state_->changed.notify_all();
        if (state_->wake) state_->wake();
        return true;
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
        InstanceRequest request = std::move(state_->queue.front());
        state_->queue.pop_front();
        return request;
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
        InstanceRequest request = std::move(state_->queue.front());
        state_->queue.pop_front();
        return request;
    }

private:
    std::shared_ptr<ipc_detail::ChannelState> state_;
};

inline std::pair<RequestSender, RequestReceiver> make_request_channel() {
    auto state = std::make_shared<ipc_detail::ChannelState>();
    return {RequestSender(state), RequestReceiver(state)};
}

}  // namespace vantorel
