#pragma once
// Whole-file reading and writing: every module that reads or writes a file
// goes through these, so that descriptors, interrupted calls and the
// operating system's messages are handled in one place. The readers and
// writers' failures carry the operating system's message alone; the context
// functions put the line naming the file above it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

// The path as text for a message; bytes that are not valid UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The bytes of a whole-file read pass through; a failure becomes
// "cannot read {path}" with the operating system's error as cause.
Result<std::string> path_read_context(Result<std::string> read, const std::filesystem::path& path);

// Success passes through; a failure becomes "cannot write {path}" with the
// operating system's error as cause.
Status write_context(Status written, const std::filesystem::path& path);

// No error gives none; an error comes back wrapped in "writing {path}".
std::optional<Error> writing_context(std::optional<Error> error, const std::filesystem::path& path);

// The whole file. A folder, a FIFO, a device or a socket is refused without
// being read ("not a regular file"), so that a document argument can neither
// hang the reader nor make it read without end.
Result<std::string> read_file(const std::filesystem::path& path);

// The same for a file that may hold at most `limit` bytes: a larger one is
// refused from its size, before a byte is read ("larger than {limit}
// bytes").
Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit);

// At most the first `count` bytes of a regular file (as read_file refuses
// anything else), for a look at what kind of file it is.
Result<std::string> read_file_start(const std::filesystem::path& path, std::size_t count);

// Nothing at all is at the path, not even a dangling link (which is a file
// someone put there). A path that cannot be looked at is not absent.
bool is_absent_path(const std::filesystem::path& path);

// How a symbolic link at a path counts for is_existing_file.
enum class FileLinks : std::uint8_t {
    Followed,  // a link to a regular file is that file
    Refused,   // a link is no file, whatever it points to
};

// A regular file is at the path: no folder, device or pipe, nor a link to
// nothing; a path that cannot be looked at has none.
bool is_existing_file(const std::filesystem::path& path, FileLinks links = FileLinks::Followed);

// Creates or truncates the file and writes the bytes in one pass (not
// atomic: an interrupted write leaves a short file).
Status write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes the bytes to `temporary` and renames it over `path`, so that the
// file at `path` is at every moment either its old or its new content. A
// leftover at `temporary` is removed first and the new file is created
// exclusively without following links, so a link planted at that name
// cannot redirect the write; the data reach the disk before the rename, and
// the rename reaches it (the folder is synced) before success is reported.
// On failure the temporary file is removed and `path` is left as it was.
Status replace_file(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& temporary);

// The file a write to the path replaces: the path itself, or, when it is a
// symbolic link, the file the chain of links ends at, so that a write goes
// through a link and leaves it in place. Errors: "not a regular file" (a
// folder, a device, a FIFO, a socket: renaming over one would destroy it),
// "a symbolic link to a missing file" (a write would create a file where
// the link's maker chose), "too many levels of symbolic links".
Result<std::filesystem::path> write_target(const std::filesystem::path& path);
inline constexpr std::string_view kNotARegularFile = "not a regular file";
inline constexpr std::string_view kLinkToMissingFile = "a symbolic link to a missing file";

// replace_file through a temporary file of its own in the folder of the
// file it replaces (write_target), named for this process and this write
// (".{name}.vantorel-{pid}-{n}.tmp"), so that two writers of one file never share a
// temporary file. Errors: those of write_target, then the system's.
Status replace_file(const std::filesystem::path& path, std::string_view bytes);

// The temporary file of a streamed replace_file being written: its bytes
// are appended piece by piece, and it may be opened and read back (a check
// of what was written) before it is renamed over the path.
class StreamedFile {
public:
    StreamedFile(int fd, std::filesystem::path temporary) : fd_(fd), temporary_(std::move(temporary)) {}
    // Errors: the system's.
    Status write(std::string_view bytes) const;
    // write, as a function to hand bytes to.
    std::function<Status(std::string_view)> sink() const {
        return [this](std::string_view bytes) { return write(bytes); };
    }
    const std::filesystem::path& temporary() const { return temporary_; }

private:
    int fd_;
    std::filesystem::path temporary_;
};

// replace_file with the bytes `write` writes, as they are made: nothing is
// renamed unless it succeeds. Errors: those of write_target, then `write`'s
// or the system's.
Status replace_file_streamed(const std::filesystem::path& path,
                             const std::function<Status(const StreamedFile&)>& write);

// How long a temporary file of a write whose process is gone is left
// alone where the file system keeps no locks, which would tell whether a
// writer on another machine (whose process number this machine does not
// know) still works on it: no write of ours takes that long.
inline constexpr std::chrono::seconds stale_temporary_age{3600};

// Removes from the folder the temporary files that writes through
// replace_file and create_new_file left when they were killed: only names
// of the form those give (".{name}.vantorel-{pid}-{n}.tmp",
// ".{name}.vantorel-{pid}-{n}.new.tmp"), only of this user's, only of
// processes that are gone (never this one's, nor one that runs here), and
// only files no writer holds: each writer locks its temporary
// file from its creation on, and the system drops the lock with the
// writer, also for a writer on another machine (where the file system
// keeps no locks, only files unchanged for stale_temporary_age). Every
// writer runs it before it writes, so that killed writes never pile up
// beside a file. Pending files (write_pending_file) are not removed here:
// one may hold what a record already names; see remove_stale_pending_files.
// Failures are passed over: the files are only clutter.
void remove_stale_temporaries(const std::filesystem::path& folder);

// The pending files of the target (".{name}.vantorel-{pid}-{n}.pending.tmp" with
// the target's name) whose writers are gone, as remove_stale_temporaries
// tells them, in name order: what a record of the target may still wait for.
std::vector<std::filesystem::path> stale_pending_files_of(const std::filesystem::path& target);

// Removes the folder's pending files whose writers are gone; for the one
// who knows that no record waits for them. Failures are passed over.
void remove_stale_pending_files(const std::filesystem::path& folder);

// Gives the file at `from` the name `to` unless something is there (false);
// never replaces a file. The folder is synced. Errors: the system's.
Result<bool> move_to_free_name(const std::filesystem::path& from, const std::filesystem::path& to);

// A file written whole, its data on the disk, under a hidden temporary name
// beside the name it is to take (".{name}.{pid}-{n}.pending.tmp"), for a
// write that must not be seen under that name before something else is
// done (a copy recorded first). Held by its writer, and so never taken for
// the leftover of a killed write, until it is published; dropped
// unpublished, it is removed.
class PendingFile {
public:
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    const std::filesystem::path& temporary() const { return temporary_; }
    const std::filesystem::path& target() const { return target_; }

    // Gives the file its target's name (move_to_free_name): false when
    // something is there already, and the file stays pending.
    Result<bool> publish();

private:
    friend Result<PendingFile> write_pending_file(const std::filesystem::path&, std::string_view,
                                                  std::optional<std::filesystem::file_time_type>);
    PendingFile(int fd, std::filesystem::path temporary, std::filesystem::path target)
        : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}
    void drop();

    int fd_ = -1;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    bool published_ = false;
};

// The bytes written as a pending file for the target, stamped with the
// modification time when one is given. Errors: the system's.
Result<PendingFile> write_pending_file(const std::filesystem::path& target, std::string_view bytes,
                                       std::optional<std::filesystem::file_time_type> modified = std::nullopt);

// Writes the bytes as the whole file: missing parent folders are created
// ("cannot create {folder}"), the bytes go to a temporary file of this
// write's own (as replace_file names it), reach the disk and are renamed
// over the target ("cannot write {target}" on failure, the temporary file
// removed). A reader, and a crash, see the old content or the new, never a
// mix. Takes the buffer over.
Status write_file_atomically(const std::filesystem::path& path, std::string bytes);

// The same for bytes the caller keeps.
Status write_bytes_atomically(const std::filesystem::path& path, std::string_view bytes);

// Creates the file with the bytes as its whole content, only when nothing is
// at the path: the bytes reach the disk in a temporary file of their own,
// which is then linked at the path (a link never replaces a file), so the
// name is taken exclusively and never holds a part of the content. False
// when the name was taken. Errors: the system's.
Result<bool> create_new_file(const std::filesystem::path& path, std::string_view bytes);

// An advisory lock (flock) on the lock file beside a file ("{name}.lock"),
// held while one read-change-write of that file runs, so that two processes
// (or threads) editing it never lose each other's change. The lock goes with
// the object, and with the process: the system drops it when the
// descriptor closes, so a killed editor never leaves the file locked. The
// holder removes the lock file before it lets go, so none is left beside
// the file; a waiter that then finds the name gone, or another file there,
// locks anew.
class FileLock {
public:
    FileLock() = default;
    FileLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    FileLock(FileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    void release();

    int fd_ = -1;
    std::filesystem::path path_{};
};

// "{name}.lock" beside the file.
std::filesystem::path lock_path(const std::filesystem::path& path);

// How long lock_file waits for a lock another process holds: an edit holds
// one for milliseconds, so seconds mean a stuck or hostile holder.
inline constexpr std::chrono::milliseconds kLockWait{5000};

// Waits for (at most `wait`, telling on the standard error once a second
// has passed) and takes the exclusive lock of the file; missing parent
// folders are created. Errors: "cannot create {folder}", "cannot lock
// {path}" above "another process has held it for {n} seconds; try again
// once it is done", "its lock file {lock} belongs to another user, in a
// folder others may write", or the system's message.
Result<FileLock> lock_file(const std::filesystem::path& path, std::chrono::milliseconds wait = kLockWait);

// Copies the source file, read whole, to the destination with
// write_file_atomically, unless anything is at the destination already (a
// dangling link included). A source that cannot be looked at, a folder or a
// symbolic link is not copied. Returns whether the copy was written.
bool copy_file_if_missing(const std::filesystem::path& destination, const std::filesystem::path& source);

}  // namespace vantorel
