#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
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
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return fail(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(os_error_text(errno));
    if (S_ISDIR(info.st_mode)) return fail(os_error_text(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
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

bool is_absent_path(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    if (Status status = write_all(file.get(), bytes); !status) return status;
    return file.close();
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& temporary) {
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) return fail(os_error_text(errno));
    // A file that is replaced keeps its permission bits, so that a file its
    // owner made private does not become readable by others on the next save.
    Status status;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        status = fail(os_error_text(errno));
    if (status) status = write_all(file.get(), bytes);
    if (status && ::fsync(file.get()) != 0) status = fail(os_error_text(errno));
    if (status) status = file.close();
    if (status && ::rename(temporary.c_str(), path.c_str()) != 0) status = fail(os_error_text(errno));
    if (!status) ::unlink(temporary.c_str());
    return status;
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
    // Unique within the process and across processes (the pid), and hidden.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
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
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return write_context(replace_file(path, bytes, temporary), path);
}

Status write_file_atomically(const std::filesystem::path& path, std::string bytes) {
    const std::string owned = std::move(bytes);
    return write_bytes_atomically(path, owned);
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
