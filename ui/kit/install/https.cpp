#include "ui/kit/install/https.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "support/base/file.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct Sink {
    std::uint64_t max_bytes = 0;
    std::uint64_t received = 0;
    bool too_large = false;
    std::function<bool(const char*, std::size_t)> write;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    if (bytes > sink.max_bytes - sink.received) {
        sink.too_large = true;
        return 0;
    }
    sink.received += bytes;
    return sink.write(data, bytes) ? bytes : 0;
}

Status fetch(std::string_view url, Sink& sink, const HttpsOptions& options) {
    if (!url.starts_with("https://")) return fail(fmt::format("{} is not an https:// address", url));
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return fail("cannot start a download");
    const std::string address(url);
    char message[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer ends: under 1 byte a second for a minute.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.max_bytes));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const std::string ca = options.ca_file ? options.ca_file->string() : std::string();
    if (options.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) return {};
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return fail(fmt::format("{} is larger than {} bytes", url, sink.max_bytes));
    const std::string reason = message[0] ? std::string(message) : std::string(curl_easy_strerror(code));
    return fail(Error(reason).context(fmt::format("cannot download {}", url)));
}

}  // namespace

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
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(Error(std::strerror(errno)).context(fmt::format("cannot write {}", display_path(file))));
    int write_error = 0;
    Sink sink{max_bytes, 0, false, [&](const char* data, std::size_t size) {
                  while (size > 0) {
                      const ssize_t written = ::write(fd, data, size);
                      if (written < 0) {
                          if (errno == EINTR) continue;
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
    const bool closed = ::close(fd) == 0 && synced;
    if (write_error)
        return fail(Error(std::strerror(write_error)).context(fmt::format("cannot write {}", display_path(file))));
    if (!fetched) return fetched;
    if (!closed) return fail(Error(std::strerror(errno)).context(fmt::format("cannot write {}", display_path(file))));
    return {};
}

}  // namespace vantorel
