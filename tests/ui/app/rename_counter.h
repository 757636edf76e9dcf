/*
 * Watches one folder through inotify and tallies events that carry a given name, whether a file
 * was moved in or closed after writing. The watch starts in the constructor, so earlier events are
 * not counted. Calling count() drains the queue and returns the running total, not the number
 * since the last call.
 */
#pragma once
// Counts the files renamed into place under one name in a folder: every
// write of the project file ends with one.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace vantorel::testing {

class RenameCounter {
public:
    RenameCounter(const std::filesystem::path& folder, std::string name) : name_(std::move(name)) {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~RenameCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    RenameCounter(const RenameCounter&) = delete;
    RenameCounter& operator=(const RenameCounter&) = delete;

    int count() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name) ++count_;
                // Events vary in size: len covers the name with its padding, so it must be added
                // to the header.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};

}  // namespace vantorel::testing
