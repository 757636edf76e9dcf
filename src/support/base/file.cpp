#include "support/base/file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "support/base/utf8.h"

namespace vantorel {
namespace {

std::string os_error_text(int error) { return std::system_category().message(error); }

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, so that an error of the final write-back is seen.
    Status close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail(os_error_text(errno));
        return {};
    }

private:
    int fd_ = -1;
};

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

Result<std::string> read_file_start(const std::filesystem::path& path, std::size_t count) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return fail(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::read(file.get(), bytes.data() + filled, count - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(os_error_text(errno));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

bool is_absent_path(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

bool is_existing_file(const std::filesystem::path& path, FileLinks links) {
    std::error_code ec;
    const std::filesystem::file_status status =
        links == FileLinks::Followed ? std::filesystem::status(path, ec) : std::filesystem::symlink_status(path, ec);
    return !ec && std::filesystem::is_regular_file(status);
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    if (Status status = write_all(file.get(), bytes); !status) return status;
    return file.close();
}

namespace {

// A temporary file is locked by its writer from its creation until it is
// renamed or removed: the system drops the lock when the writer ends, so a
// lock that can be taken tells a file that no write will finish, on this
// machine or on another that shares the folder. A file system without
// locks leaves the file unlocked, and its age decides. The lock is taken
// on a descriptor of its own, open for reading, so that it outlasts the
// close that reports the write's errors, up to the rename, and its own
// close tells watchers of the folder of no write.
FileDescriptor hold_temporary(const std::filesystem::path& temporary) {
    FileDescriptor held(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (held.valid()) (void)::flock(held.get(), LOCK_EX | LOCK_NB);
    return held;
}

// Syncs the folder's entries, so that a rename or link reported as done
// survives a crash.
Status sync_folder(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid() && ::fsync(directory.get()) != 0 && errno != EINVAL) return fail(os_error_text(errno));
    return {};
}

}  // namespace

Status StreamedFile::write(std::string_view bytes) const { return write_all(fd_, bytes); }

namespace {

Status replace_file_with(const std::filesystem::path& path, const std::filesystem::path& temporary,
                         const std::function<Status(const StreamedFile&)>& write) {
    // A rename over a device, a FIFO or a link would put a file in its place.
    if (struct stat named{}; ::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return fail("not a regular file");
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    FileDescriptor held = hold_temporary(temporary);
    // A file that is replaced keeps its permission bits, so that a file its
    // owner made private does not become readable by others on the next save.
    Status status;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        status = fail(os_error_text(errno));
    if (status) status = write(StreamedFile(file.get(), temporary));
    if (status && ::fsync(file.get()) != 0) status = fail(os_error_text(errno));
    if (status) status = file.close();
    if (status && ::rename(temporary.c_str(), path.c_str()) != 0) status = fail(os_error_text(errno));
    if (!status) {
        ::unlink(temporary.c_str());
        return status;
    }
    return sync_folder(path);
}

}  // namespace

Status replace_file(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& temporary) {
    return replace_file_with(path, temporary, [bytes](const StreamedFile& file) { return file.write(bytes); });
}

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the stamp of a temporary file's name starts with: the program's
// name, which no one else puts there, so that a user's own
// ".notes.txt.4711-0.tmp" is never taken for one of ours.
constexpr std::string_view kTemporaryStamp = "vantorel-";

// The process number of a temporary file name that replace_file,
// create_new_file or write_pending_file gives, none for any other name.
std::optional<pid_t> temporary_owner(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    if (name.ends_with(".new")) name.remove_suffix(4);
    if (name.ends_with(".pending")) name.remove_suffix(8);
    const std::size_t dot = name.rfind('.');
    // A target's name of at least one character stands between the dots.
    if (dot == std::string_view::npos || dot < 2) return std::nullopt;
    std::string_view stamp = name.substr(dot + 1);
    if (!stamp.starts_with(kTemporaryStamp)) return std::nullopt;
    stamp.remove_prefix(kTemporaryStamp.size());
    const std::size_t dash = stamp.find('-');
    if (dash == std::string_view::npos || !all_digits(stamp.substr(0, dash)) || !all_digits(stamp.substr(dash + 1)))
        return std::nullopt;
    const std::string_view digits = stamp.substr(0, dash);
    if (digits.size() > 9) return std::nullopt;
    pid_t pid = 0;
    for (char c : digits) pid = pid * 10 + (c - '0');
    if (pid <= 0) return std::nullopt;
    return pid;
}

bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The temporary file of a write whose writer is gone: named by one of our
// writers for a process that is not this one and does not run here, a
// plain file (never through a link) of this user's (another's is theirs to
// remove, whatever its name), and unlocked (see hold_temporary), or, where
// the file system has no locks, unchanged for stale_temporary_age.
// Gives the file open, under the lock, so that it stays what was looked at.
std::optional<FileDescriptor> open_stale_temporary(const std::filesystem::path& path) {
    const std::optional<pid_t> owner = temporary_owner(path.filename().native());
    if (!owner || *owner == ::getpid() || !process_is_gone(*owner)) return std::nullopt;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    struct stat held {};
    struct stat named {};
    if (::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) return std::nullopt;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR) return std::nullopt;  // its writer is at work
        const auto changed = std::chrono::system_clock::from_time_t(held.st_mtime);
        if (std::chrono::system_clock::now() - changed < stale_temporary_age) return std::nullopt;
    }
    // Still the file of that name, not one a new write put there meanwhile.
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return std::nullopt;
    return file;
}

// The end of a pending file's name.
constexpr std::string_view kPendingSuffix = ".pending.tmp";

// A hidden name beside the target for a write of this process: unique
// within the process (the counter) and across processes (the pid).
std::filesystem::path temporary_beside(const std::filesystem::path& target, std::string_view kind) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = target;
    temporary.replace_filename(
        fmt::format(".{}.{}{}-{}{}.tmp", target.filename().string(), kTemporaryStamp, ::getpid(), counter++, kind));
    return temporary;
}

// Removes the folder's temporary files whose writers are gone, the pending
// ones or the others.
void remove_stale(const std::filesystem::path& folder, bool pending) {
    const std::filesystem::path listed = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code ec;
    std::filesystem::directory_iterator it(listed, ec);
    if (ec) return;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().native().ends_with(kPendingSuffix) != pending) continue;
        if (std::optional<FileDescriptor> stale = open_stale_temporary(it->path())) ::unlink(it->path().c_str());
    }
}

}  // namespace

void remove_stale_temporaries(const std::filesystem::path& folder) { remove_stale(folder, false); }

void remove_stale_pending_files(const std::filesystem::path& folder) { remove_stale(folder, true); }

std::vector<std::filesystem::path> stale_pending_files_of(const std::filesystem::path& target) {
    std::vector<std::filesystem::path> found;
    const std::string prefix = "." + target.filename().string() + ".";
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return found;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name between the dot and the stamp is the target's own.
        if (!name.starts_with(prefix) || !name.ends_with(kPendingSuffix) ||
            name.find('.', prefix.size()) != name.size() - kPendingSuffix.size())
            continue;
        if (open_stale_temporary(it->path())) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

Result<std::filesystem::path> write_target(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT) return fail(os_error_text(errno));
            if (hops > 0) return fail(std::string(kLinkToMissingFile));
            return target;
        }
        if (S_ISREG(info.st_mode)) return target;
        if (!S_ISLNK(info.st_mode)) return fail(std::string(kNotARegularFile));
        std::error_code ec;
        const std::filesystem::path named = std::filesystem::read_symlink(target, ec);
        if (ec) return fail(ec.message());
        target = named.is_absolute() ? named : target.parent_path() / named;
    }
    return fail(os_error_text(ELOOP));
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
    return replace_file_streamed(path, [bytes](const StreamedFile& file) { return file.write(bytes); });
}

Status replace_file_streamed(const std::filesystem::path& path,
                             const std::function<Status(const StreamedFile&)>& write) {
    VANTOREL_ASSIGN_OR_RETURN(auto target, write_target(path));
    remove_stale_temporaries(target.parent_path());
    return replace_file_with(target, temporary_beside(target, ""), write);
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
    const std::filesystem::path temporary = temporary_beside(path, ".new");
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    FileDescriptor held = hold_temporary(temporary);
    Status status = write_all(file.get(), bytes);
    if (status && ::fsync(file.get()) != 0) status = fail(os_error_text(errno));
    if (status) status = file.close();
    bool taken = false;
    if (status && ::link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST)
            taken = true;
        else
            status = fail(os_error_text(errno));
    }
    ::unlink(temporary.c_str());
    if (!status) return fail(std::move(status.error()));
    if (taken) return false;
    VANTOREL_TRY(sync_folder(path));
    return true;
}

Result<bool> move_to_free_name(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail(os_error_text(errno));
        // A file system that cannot rename so: a link never replaces a file either.
        if (::link(from.c_str(), to.c_str()) != 0) {
            if (errno == EEXIST) return false;
            return fail(os_error_text(errno));
        }
        ::unlink(from.c_str());
    }
    VANTOREL_TRY(sync_folder(to));
    return true;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      published_(other.published_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        drop();
        fd_ = std::exchange(other.fd_, -1);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
        published_ = other.published_;
    }
    return *this;
}

PendingFile::~PendingFile() { drop(); }

void PendingFile::drop() {
    if (fd_ < 0) return;
    if (!published_) ::unlink(temporary_.c_str());
    ::close(fd_);
    fd_ = -1;
}

Result<bool> PendingFile::publish() {
    if (published_) return true;
    Result<bool> moved = move_to_free_name(temporary_, target_);
    if (moved && *moved) published_ = true;
    return moved;
}

Result<PendingFile> write_pending_file(const std::filesystem::path& target, std::string_view bytes,
                                       std::optional<std::filesystem::file_time_type> modified) {
    remove_stale_temporaries(target.parent_path());
    const std::filesystem::path temporary = temporary_beside(target, ".pending");
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    FileDescriptor held = hold_temporary(temporary);
    if (!held.valid()) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail(os_error_text(error));
    }
    // Dropped on a failure below, the file is removed.
    PendingFile pending(held.release(), temporary, target);
    VANTOREL_TRY(write_all(file.get(), bytes));
    if (modified) {
        const auto since_epoch = std::chrono::file_clock::to_sys(*modified).time_since_epoch();
        const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
        const timespec time{
            static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count())};
        const timespec times[2] = {{0, UTIME_OMIT}, time};
        if (::futimens(file.get(), times) != 0) return fail(os_error_text(errno));
    }
    if (::fsync(file.get()) != 0) return fail(os_error_text(errno));
    VANTOREL_TRY(file.close());
    return pending;
}

void FileLock::release() {
    if (fd_ < 0) return;
    // Removed while still held: no one can hold the name's lock meanwhile.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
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
    lock += ".lock";
    return lock;
}

Result<FileLock> lock_file(const std::filesystem::path& path, std::chrono::milliseconds wait) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return fail(Error(ec.message()).context(fmt::format("cannot create {}", display_path(parent))));
    }
    const std::filesystem::path lock = lock_path(path);
    const auto refused = [&](std::string why) {
        return fail(Error(std::move(why)).context(fmt::format("cannot lock {}", display_path(path))));
    };
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        // Never through a link: the lock file is ours to create and remove.
        FileDescriptor file(::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid()) return refused(os_error_text(errno));
        struct stat held {};
        if (::fstat(file.get(), &held) != 0) return refused(os_error_text(errno));
        // Another user's lock file where others may write is no lock of
        // ours: its owner could hold it for ever, or remove it while we
        // hold it and let a second editor in.
        if (held.st_uid != ::geteuid()) {
            struct stat folder {};
            if (::stat((parent.empty() ? std::filesystem::path(".") : parent).c_str(), &folder) != 0 ||
                (folder.st_mode & S_IWOTH) != 0)
                return refused(fmt::format("its lock file {} belongs to another user, in a folder others may write",
                                           display_path(lock)));
        }
        // Polled rather than waited for, so that a holder that never lets go
        // costs a bounded wait. The pause doubles from 1 ms to at most 4 ms:
        // with pauses of up to 50 ms, about twelve times the time under
        // contention (bench/NOTES.md, "Lock polling").
        for (std::chrono::milliseconds pause{1};; pause = std::min(pause * 2, std::chrono::milliseconds{4})) {
            if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) break;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return refused(os_error_text(errno));
            const auto waited = std::chrono::steady_clock::now() - started;
            if (waited >= wait)
                return refused(fmt::format("another process has held it for {:g} seconds; try again once it is done",
                                           static_cast<double>(wait.count()) / 1000));
            if (!told && waited >= std::chrono::seconds(1)) {
                // On the standard error, which every front end leaves to people.
                fmt::print(stderr, "waiting for another process to let go of {}\n", display_path(path));
                std::fflush(stderr);
                told = true;
            }
            std::this_thread::sleep_for(pause);
        }
        // The holder before us may have removed the file we waited on.
        struct stat named {};
        if (::lstat(lock.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) continue;
        // The descriptor now belongs to the lock.
        return FileLock(file.release(), lock);
    }
}

bool copy_file_if_missing(const std::filesystem::path& destination, const std::filesystem::path& source) {
    std::error_code ec;
    // Whatever stands at the destination, even a dangling link, is someone's file.
    (void)std::filesystem::symlink_status(destination, ec);
    if (!ec) return false;
    const std::filesystem::file_status from = std::filesystem::symlink_status(source, ec);
    if (ec || std::filesystem::is_directory(from) || std::filesystem::is_symlink(from)) return false;
    Result<std::string> bytes = read_file(source);
    return bytes && write_file_atomically(destination, std::move(*bytes)).has_value();
}

}  // namespace vantorel
