/*
 * Fetches a URL through libcurl, either into a string or into a file, with a limit on the bytes
 * received. Both public functions build a Sink, which holds the limit, the running count and the
 * place the bytes go, and hand it to fetch. That function loads the library on first use, sets up
 * one transfer and runs it to the end on the calling thread, while on_data passes each chunk to
 * the sink. Returning a short count from on_data is how the limit or a failed write stops the
 * transfer.
 */
#include "ui/kit/install/https.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "support/base/file.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// libcurl's calls, from the library loaded at the first download rather
// than with the program: it and the 25 libraries it brings slowed every
// process start, which a launch of the window waits for before its
// comparison starts (a start about 0.7× the time; bench/NOTES.md, "libcurl
// loaded at the first download").
struct Curl {
    // These signatures must match libcurl's own: the pointers come from dlsym, which checks no
    // types, so a mismatch would compile and then misbehave at the call.
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    // Variadic, so the compiler converts nothing to the type an option expects. Numbers must be
    // passed as long (hence 1L) or as curl_off_t for the _LARGE options.
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* curl) = nullptr;
    void (*easy_cleanup)(CURL* curl) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
};

// The interface number of the libcurl whose header is compiled in.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// Looks up one symbol and casts it to the type of the member it is stored in; false when the
// library does not have it.
template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loaded and set up once, by the first download; kept until the process ends.
const Result<Curl>& curl_library() {
    // A static local is initialised once, even when several threads arrive together. A failure is
    // kept as well, so later downloads get the same error without another attempt to load.
    static const Result<Curl> loaded = []() -> Result<Curl> {
        // RTLD_NOW resolves every symbol here, so a broken library fails at loading and not in the
        // middle of a transfer. RTLD_LOCAL keeps its symbols out of the lookups of libraries
        // loaded later.
        void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror clears the message as it returns it, so it is called once and the result
            // kept.
            const char* reason = dlerror();
            return fail(fmt::format("cannot load {}: {}", kCurlLibrary, reason ? reason : "not found"));
        }
        Curl curl;
        if (!bind(library, "curl_global_init", curl.global_init) || !bind(library, "curl_easy_init", curl.easy_init) ||
            !bind(library, "curl_easy_setopt", curl.easy_setopt) ||
            !bind(library, "curl_easy_perform", curl.easy_perform) ||
            !bind(library, "curl_easy_cleanup", curl.easy_cleanup) ||
            !bind(library, "curl_easy_strerror", curl.easy_strerror))
            return fail(fmt::format("{} lacks the calls a download makes", kCurlLibrary));
        if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return fail(fmt::format("cannot set up {}", kCurlLibrary));
        // The handle is not closed on this path, because the pointers are valid only while the
        // library stays loaded.
        return curl;
    }();
    return loaded;
}

// Carries the cleanup pointer with it, since that function is known only at run time. unique_ptr
// does not call it for a null handle.
struct CurlFree {
    void (*cleanup)(CURL* curl) = nullptr;
    void operator()(CURL* curl) const { cleanup(curl); }
};

// Shared by fetch and on_data for one transfer. received never exceeds max_bytes, and too_large
// separates a reached limit from a failed write, which look the same to libcurl.
struct Sink {
    std::uint64_t max_bytes = 0;
    std::uint64_t received = 0;
    bool too_large = false;
    std::function<bool(const char*, std::size_t)> write;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    // Written as a subtraction so that the sum cannot wrap. With a limit of 100 and 90 received, a
    // chunk of 10 passes, while one of 11 is refused whole and none of it is written.
    if (bytes > sink.max_bytes - sink.received) {
        sink.too_large = true;
        return 0;
    }
    sink.received += bytes;
    // Any count other than the one given makes libcurl end the transfer with an error.
    return sink.write(data, bytes) ? bytes : 0;
}

Status fetch(std::string_view url, Sink& sink, const HttpsOptions& options) {
    if (!url.starts_with("https://")) return fail(fmt::format("{} is not an https:// address", url));
    const Result<Curl>& library = curl_library();
    if (!library) return fail(Error(library.error()).context("cannot start a download"));
    const Curl& api = *library;
    std::unique_ptr<CURL, CurlFree> curl(api.easy_init(), CurlFree{api.easy_cleanup});
    if (!curl) return fail("cannot start a download");
    // A string_view need not end in a null byte, which libcurl requires, so the address is copied.
    const std::string address(url);
    char message[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    api.easy_setopt(c, CURLOPT_URL, address.c_str());
    api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Without this, the page sent with a status of 400 or more would arrive as if it were the
    // wanted content.
    api.easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
    // other threads are running.
    api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer ends: under 1 byte a second for a minute.
    api.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Ends the transfer early when the server announces too large a size. on_data still counts,
    // for answers that announce none.
    api.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.max_bytes));
    // libcurl writes here during the transfer, so the array has to live until easy_perform
    // returns. It starts empty, which later tells whether a detailed message was given.
    api.easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    api.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    api.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const std::string ca = options.ca_file ? options.ca_file->string() : std::string();
    if (options.ca_file) api.easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    const CURLcode code = api.easy_perform(c);
    if (code == CURLE_OK) return {};
    // The limit can be hit in two ways, by the announced size or by the bytes counted, and both
    // give the same message. This comes first because a stop from on_data otherwise reads as a
    // write error.
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return fail(fmt::format("{} is larger than {} bytes", url, sink.max_bytes));
    const std::string reason = message[0] ? std::string(message) : std::string(api.easy_strerror(code));
    return fail(Error(reason).context(fmt::format("cannot download {}", url)));
}

}  // namespace

// The body is handed out only after a complete transfer; what arrived before a failure is dropped.
Result<std::string> https_get(std::string_view url, std::uint64_t max_bytes, const HttpsOptions& options) {
    std::string body;
    Sink sink{max_bytes, 0, false, [&](const char* data, std::size_t size) {
                  body.append(data, size);
                  return true;
              }};
    if (Status fetched = fetch(url, sink, options); !fetched) return std::unexpected(fetched.error());
    return body;
}

Status https_download(std::string_view url, const fs::path& file, std::uint64_t max_bytes,
                      const HttpsOptions& options) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so no
    // other file is written through it. Mode 0600 applies only to a file created here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(Error(std::strerror(errno)).context(fmt::format("cannot write {}", display_path(file))));
    int write_error = 0;
    Sink sink{max_bytes, 0, false, [&](const char* data, std::size_t size) {
                  // write may take fewer bytes than asked: of 16384 with 4096 taken, 12288 remain
                  // for the next round. An interrupted call is simply repeated.
                  while (size > 0) {
                      const ssize_t written = ::write(fd, data, size);
                      if (written < 0) {
                          if (errno == EINTR) continue;
                          // Kept at once, as later calls may overwrite errno.
                          write_error = errno;
                          return false;
                      }
                      data += written;
                      size -= static_cast<std::size_t>(written);
                  }
                  return true;
              }};
    Status fetched = fetch(url, sink, options);
    const bool synced = ::fsync(fd) == 0;
    // close stands first so that it runs even when fsync failed; with the operands swapped, the
    // descriptor would stay open.
    const bool closed = ::close(fd) == 0 && synced;
    // Checked before the transfer's own result, because libcurl knows only that the callback
    // stopped it, while this holds the real cause, such as a full disk.
    if (write_error)
        return fail(Error(std::strerror(write_error)).context(fmt::format("cannot write {}", display_path(file))));
    if (!fetched) return fetched;
    if (!closed) return fail(Error(std::strerror(errno)).context(fmt::format("cannot write {}", display_path(file))));
    return {};
}

}  // namespace vantorel
