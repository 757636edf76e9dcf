/*
 * Reads and writes whole files and reports failures as error values with the system's message. The
 * atomic writers fill a temporary file in the target's folder, sync it and only then give it the
 * target's name: replace_file by rename, which overwrites, create_new_file by link, which refuses
 * a taken name. The temporary's name carries the process number, by which remove_stale_temporaries
 * recognises what ended processes left behind. lock_file and FileLock guard a path through a lock
 * file beside it; the writers do not take that lock, so a caller that needs exclusion takes it
 * first.
 */
#include "base/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "base/utf8.h"

namespace vantorel {
namespace {

std::string os_error_text(int error) { return std::system_category().message(error); }

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor over: the destructor no longer closes it, so the caller must.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, so that an error of the final write-back is seen.
    Status close() {
        // fd_ is cleared before the call, so the destructor does not repeat a failed close, which
        // could hit a number that another thread has been given since.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail(os_error_text(errno));
        return {};
    }

private:
    int fd_ = -1;
};

// A write may take only part of the bytes, so the written prefix is cut off and the loop goes on
// with the rest. A call interrupted before it wrote anything is repeated.
Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(os_error_text(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

std::string display_path(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

Result<std::string> path_read_context(Result<std::string> read, const std::filesystem::path& path) {
    return with_context(std::move(read), fmt::format("cannot read {}", display_path(path)));
}

Status write_context(Status written, const std::filesystem::path& path) {
    return with_context(std::move(written), fmt::format("cannot write {}", display_path(path)));
}

std::optional<Error> writing_context(std::optional<Error> error, const std::filesystem::path& path) {
    if (!error) return std::nullopt;
    return std::move(*error).context(fmt::format("writing {}", display_path(path)));
}

Result<std::string> read_file(const std::filesystem::path& path) {
    return read_file(path, std::numeric_limits<std::uint64_t>::max());
}

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return fail(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(os_error_text(errno));
    if (S_ISDIR(info.st_mode)) return fail(os_error_text(EISDIR));
    // With pipes, devices and sockets refused here, the read loop needs no EAGAIN case although
    // the descriptor is non-blocking.
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0)) > limit)
        return fail(fmt::format("larger than {} bytes", limit));
    std::string bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    } catch (const std::exception&) {
        return fail(os_error_text(ENOMEM));
    }
    char chunk[65536];
    // Reads until a read returns 0 instead of counting to st_size, so a file that reports size 0,
    // as many under /proc do, still yields its content.
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(os_error_text(errno));
        if (n == 0) break;
        try {
            bytes.append(chunk, static_cast<std::size_t>(n));
        } catch (const std::exception&) {
            return fail(os_error_text(ENOMEM));
        }
    }
    return bytes;
}

bool is_absent_path(const std::filesystem::path& path) {
    std::error_code ec;
    // Looks at the name itself, so a dangling link is not absent. An error such as a denied folder
    // gives a type other than not_found and thus false: true means the name is known to be
    // missing.
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
    // Truncates the file in place, so a failure midway leaves it partly written; replace_file
    // keeps the old content until the new is complete.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    if (Status status = write_all(file.get(), bytes); !status) return status;
    return file.close();
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& temporary) {
    // A leftover under this name would make the O_EXCL open below fail. ENOENT is the usual case
    // and no error.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    // A file that is replaced keeps its permission bits, so that a file its
    // owner made private does not become readable by others on the next save.
    Status status;
    struct stat existing {};
    // Done before any bytes are written, so private content is not exposed even briefly under the
    // wider default mode. A mode of 0100600 masked with 07777 gives 0600; without an existing
    // regular file, 0666 less the umask stands.
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        status = fail(os_error_text(errno));
    // Each step runs only while status holds success, so the first error is the one returned. The
    // sync must precede the rename, or a crash could leave the target's name on a file whose bytes
    // never reached the disk.
    if (status) status = write_all(file.get(), bytes);
    if (status && ::fsync(file.get()) != 0) status = fail(os_error_text(errno));
    if (status) status = file.close();
    if (status && ::rename(temporary.c_str(), path.c_str()) != 0) status = fail(os_error_text(errno));
    if (!status) {
        ::unlink(temporary.c_str());
        return status;
    }
    // The rename is an entry of the folder: synced, so that a write reported
    // as done survives a crash.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL passes because some file systems cannot sync a folder. Another error is returned
    // although the rename has already happened, so a failure from here does not mean that the old
    // content is still in place.
    if (directory.valid() && ::fsync(directory.get()) != 0 && errno != EINVAL) return fail(os_error_text(errno));
    return status;
}

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process number of a temporary file name that replace_file or
// create_new_file gives, none for any other name.
std::optional<pid_t> temporary_owner(std::string_view name) {
    // For ".notes.txt.4321-0.tmp" the suffix goes first, the last dot is then at index 10, the
    // stamp is "4321-0" and the result is 4321. A change to the names built below has to be
    // matched here.
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    if (name.ends_with(".new")) name.remove_suffix(4);
    const std::size_t dot = name.rfind('.');
    // A target's name of at least one character stands between the dots.
    if (dot == std::string_view::npos || dot < 2) return std::nullopt;
    const std::string_view stamp = name.substr(dot + 1);
    const std::size_t dash = stamp.find('-');
    if (dash == std::string_view::npos || !all_digits(stamp.substr(0, dash)) || !all_digits(stamp.substr(dash + 1)))
        return std::nullopt;
    const std::string_view digits = stamp.substr(0, dash);
    // At most nine digits, 999999999, fit a 32-bit pid_t, so the sum below cannot overflow.
    if (digits.size() > 9) return std::nullopt;
    pid_t pid = 0;
    for (char c : digits) pid = pid * 10 + (c - '0');
    // Given 0, kill would address the caller's own process group instead of one process.
    if (pid <= 0) return std::nullopt;
    return pid;
}

// Signal 0 delivers nothing and only tests for the process. EPERM means that it exists under
// another user, so only ESRCH counts as gone; a number reused by a new process counts as alive.
bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void remove_stale_temporaries(const std::filesystem::path& folder) {
    const std::filesystem::path listed = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code ec;
    std::filesystem::directory_iterator it(listed, ec);
    if (ec) return;
    const auto now = std::chrono::system_clock::now();
    // Best effort: an error while listing turns the iterator into the end iterator and so ends the
    // loop, and a failed removal is ignored.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const std::optional<pid_t> owner = temporary_owner(path.filename().native());
        // This process's own temporaries are left alone, since another thread may be writing one
        // right now.
        if (!owner || *owner == ::getpid() || !process_is_gone(*owner)) continue;
        // Never through a link, and only a plain file: what is removed is
        // the file a killed write made.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const auto changed = std::chrono::system_clock::from_time_t(info.st_mtime);
        // A dead owner is not enough: the file must also have gone unchanged for
        // stale_temporary_age. A change time in the future gives a negative age and keeps the
        // file.
        if (now - changed < stale_temporary_age) continue;
        ::unlink(path.c_str());
    }
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
    remove_stale_temporaries(path.parent_path());
    // Unique within the process and across processes (the pid), and hidden.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    // For settings.json in process 4321 the first name is .settings.json.4321-0.tmp. It stays in
    // the target's folder because rename cannot cross file systems.
    temporary.replace_filename(fmt::format(".{}.{}-{}.tmp", path.filename().string(), ::getpid(), counter++));
    return replace_file(path, bytes, temporary);
}

Status write_bytes_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return fail(Error(ec.message()).context(fmt::format("cannot create {}", display_path(parent))));
    }
    return write_context(replace_file(path, bytes), path);
}

Status write_file_atomically(const std::filesystem::path& path, std::string bytes) {
    const std::string owned = std::move(bytes);
    return write_bytes_atomically(path, owned);
}

Result<bool> create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    remove_stale_temporaries(path.parent_path());
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    // This counter and the one in replace_file both start at 0, so the ".new" part is what keeps
    // their names apart.
    temporary.replace_filename(fmt::format(".{}.{}-{}.new.tmp", path.filename().string(), ::getpid(), counter++));
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    Status status = write_all(file.get(), bytes);
    if (status && ::fsync(file.get()) != 0) status = fail(os_error_text(errno));
    if (status) status = file.close();
    bool taken = false;
    // link fails with EEXIST if anything has the name, even a dangling link, so an existing file
    // is not overwritten. On success both names refer to one file, and the unlink below drops only
    // the temporary one.
    if (status && ::link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST)
            taken = true;
        else
            status = fail(os_error_text(errno));
    }
    ::unlink(temporary.c_str());
    if (!status) return fail(std::move(status.error()));
    if (taken) return false;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid() && ::fsync(directory.get()) != 0 && errno != EINVAL) return fail(os_error_text(errno));
    return true;
}

void FileLock::release() {
    // Makes a second release, or one after the lock was moved away, do nothing.
    if (fd_ < 0) return;
    // Removed while still held: no one can hold the name's lock meanwhile.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given up first. Clearing other.fd_ afterwards leaves its
        // destructor nothing to release, so the lock is not dropped under its new owner.
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

std::filesystem::path lock_path(const std::filesystem::path& path) {
    std::filesystem::path lock = path;
    // Appends to the file name instead of adding a path component: settings.json becomes
    // settings.json.lock.
    lock += ".lock";
    return lock;
}

// Blocks until the lock is free. flock ties the lock to each separate open of the file, so a
// thread that asks again for a path it already holds waits for itself forever.
Result<FileLock> lock_file(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return fail(Error(ec.message()).context(fmt::format("cannot create {}", display_path(parent))));
    }
    const std::filesystem::path lock = lock_path(path);
    const auto refused = [&](int error) {
        return fail(Error(os_error_text(error)).context(fmt::format("cannot lock {}", display_path(path))));
    };
    for (;;) {
        // Never through a link: the lock file is ours to create and remove.
        FileDescriptor file(::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid()) return refused(errno);
        while (::flock(file.get(), LOCK_EX) != 0)
            if (errno != EINTR) return refused(errno);
        // The holder before us may have removed the file we waited on.
        struct stat held {};
        struct stat named {};
        if (::fstat(file.get(), &held) != 0) return refused(errno);
        // If A unlinks the file while B waits on it, B gets the lock of a file without a name,
        // while C may already have created and locked a new one. Device and inode then differ, or
        // the name is gone, and B starts over; leaving the loop body closes its useless
        // descriptor.
        if (::lstat(lock.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) continue;
        // The descriptor now belongs to the lock.
        return FileLock(file.release(), lock);
    }
}

bool copy_file_if_missing(const std::filesystem::path& destination, const std::filesystem::path& source) {
    std::error_code ec;
    // Whatever stands at the destination, even a dangling link, is someone's file.
    (void)std::filesystem::symlink_status(destination, ec);
    // An absent path sets ec as well, so no error means that something is there.
    if (!ec) return false;
    const std::filesystem::file_status from = std::filesystem::symlink_status(source, ec);
    if (ec || std::filesystem::is_directory(from) || std::filesystem::is_symlink(from)) return false;
    // read_file also refuses pipes and devices. False stands alike for an existing destination, an
    // unusable source and a failed read or write.
    Result<std::string> bytes = read_file(source);
    return bytes && write_file_atomically(destination, std::move(*bytes)).has_value();
}

}  // namespace vantorel
