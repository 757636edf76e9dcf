#pragma once
// Observers that stay registered as long as their handle lives.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vantorel::kit {

// Ends its registration when dropped.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

// A list of callbacks that one source calls in turn. Callbacks may drop their
// own or other subscriptions while being called.
class Observers {
public:
    Observers() : state_(std::make_shared<State>()) {}

    Subscription add(std::function<void()> callback) {
        const std::size_t id = state_->next_id++;
        state_->entries.push_back({id, std::make_shared<std::function<void()>>(std::move(callback))});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                std::erase_if(state->entries, [id](const Entry& entry) { return entry.id == id; });
        });
    }

    void notify() const {
        // A copy, so that a callback that subscribes or unsubscribes does not
        // disturb the walk; a dropped entry is skipped.
        const std::vector<Entry> entries = state_->entries;
        for (const Entry& entry : entries) {
            const bool live = std::any_of(state_->entries.begin(), state_->entries.end(),
                                          [&](const Entry& e) { return e.id == entry.id; });
            if (live) (*entry.callback)();
        }
    }

    std::size_t size() const { return state_->entries.size(); }

private:
    struct Entry {
        std::size_t id;
        std::shared_ptr<std::function<void()>> callback;
    };
    struct State {
        std::size_t next_id = 0;
        std::vector<Entry> entries;
    };
    std::shared_ptr<State> state_;
};

}  // namespace vantorel::kit
