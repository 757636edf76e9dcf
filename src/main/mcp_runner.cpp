/*
 * Serves a line-based protocol over standard input and output: each non-blank line read is passed
 * to handle_line, and an answer, if there is one, is written as one line. Before serving, run_mcp
 * moves the protocol to a private copy of the output descriptor, so that stray prints cannot mix
 * with the answers.
 */
#include "main/mcp_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/text.h"
#include "base/utf8.h"
#include "json/json.h"
#include "mcp/rpc.h"

namespace vantorel {
namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The buffer getline grows and reuses from line to line.
struct LineBuffer {
    char* data = nullptr;
    std::size_t capacity = 0;
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    ~LineBuffer() { std::free(data); }
};

// A failed call may leave errno at 0; that is reported as a general I/O error instead of
// "success".
Error system_error(int number) { return Error(std::system_category().message(number ? number : EIO)); }

// Flushes after each line, since the other side may wait for this answer before it sends more.
Status write_line(std::FILE* out, const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fputc('\n', out) == EOF ||
        std::fflush(out) != 0)
        return fail(system_error(errno));
    return {};
}

}  // namespace

Status serve_mcp_stdio(std::FILE* in, std::FILE* out) {
    LineBuffer buffer;
    for (;;) {
        errno = 0;
        const ssize_t length = ::getline(&buffer.data, &buffer.capacity, in);
        if (length < 0) {
            // getline returns -1 both at the end of input and on failure; the stream's error flag
            // tells them apart. The end of input is a normal finish.
            if (std::ferror(in)) return fail(system_error(errno).context("reading stdin"));
            return {};
        }
        std::string_view line(buffer.data, static_cast<std::size_t>(length));
        if (!is_valid_utf8(line)) return fail(Error("stream did not contain valid UTF-8").context("reading stdin"));
        // The newline goes first, so that the carriage return of a "\r\n" ending is then last and
        // can go too.
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (is_blank_text(line)) continue;
        if (std::optional<nlohmann::ordered_json> answer = handle_line(line)) {
            if (Status written = write_line(out, json::write_compact(*answer)); !written) return written;
        }
    }
}

Result<std::FILE*> protect_protocol_stream(Console& console) {
    // Text still buffered must leave before the descriptor is redirected, or it would end up on
    // the error stream.
    std::fflush(console.out);
    const int out_fd = ::fileno(console.out);
    const int err_fd = ::fileno(console.err);
    if (out_fd < 0 || err_fd < 0) return fail(system_error(EBADF));
    // The copy gets a number of 3 or higher, clear of the standard streams, and is not passed on
    // to programs this process executes.
    const int protocol = ::fcntl(out_fd, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0) return fail(system_error(errno));
    if (::dup2(err_fd, out_fd) < 0) {
        // Saved first because close may change errno.
        const int number = errno;
        ::close(protocol);
        return fail(system_error(number));
    }
    std::FILE* stream = ::fdopen(protocol, "w");
    if (stream == nullptr) {
        const int number = errno;
        ::close(protocol);
        return fail(system_error(number));
    }
    return stream;
}

Result<std::uint32_t> run_mcp(Console& console) {
    auto protocol = protect_protocol_stream(console);
    if (!protocol) return fail(std::move(protocol.error()));
    std::unique_ptr<std::FILE, CloseFile> out(*protocol);
    if (Status served = serve_mcp_stdio(stdin, out.get()); !served) return fail(std::move(served.error()));
    return 0;
}

}  // namespace vantorel
