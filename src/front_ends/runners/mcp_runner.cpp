/*
 * Serves the MCP protocol over standard input and output, one JSON message a line. run_mcp first
 * moves the protocol to a private copy of the output descriptor and points standard output at
 * standard error, so that a stray print cannot land between messages. The loop then reads a line,
 * has it handled and writes the answer, if there is one, before reading the next. It ends without
 * error at the end of input, and with one on a failed read or write or on invalid UTF-8.
 */
#include "front_ends/runners/mcp_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "front_ends/mcp/rpc.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/json/json.h"

namespace vantorel {
namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What one line may hold. The largest real request (a tool call with long
// paths and a comment's text) is a few kilobytes; 16 MiB stays far above it
// while one hostile line can no longer cost the memory of its whole length.
constexpr std::size_t kLineLimit = std::size_t{16} << 20;

// End means that nothing was left to read; a last line without a line feed still counts as Line.
enum class LineRead : std::uint8_t { Line, TooLong, End };

// The next line into `line` (its line feed kept), up to the limit; the rest
// of a longer line is read and dropped.
LineRead read_line(std::FILE* in, std::string& line) {
    line.clear();
    bool too_long = false;
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            // Input that ends inside an overlong line is still reported as too long; the next call
            // then finds the end.
            if (too_long) return LineRead::TooLong;
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (!too_long) {
            // The line feed counts towards the limit: 16,777,216 bytes including it fit, and one
            // more makes the line too long. From there bytes are read but not stored, so the next
            // call starts at a fresh line.
            if (line.size() == kLineLimit) {
                too_long = true;
                line.clear();
                line.shrink_to_fit();
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
        if (c == '\n') return too_long ? LineRead::TooLong : LineRead::Line;
    }
}

// A number of 0, from a call that failed without setting errno, is reported as EIO instead of as
// success.
Error system_error(int number) { return Error(std::system_category().message(number ? number : EIO)); }

Status write_line(std::FILE* out, const std::string& text) {
    errno = 0;
    // Each line is flushed at once, because the client waits for the answer while it would sit in
    // the buffer.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fputc('\n', out) == EOF ||
        std::fflush(out) != 0)
        return fail(system_error(errno));
    return {};
}

}  // namespace

Status serve_mcp_stdio(std::FILE* in, std::FILE* out) {
    std::string buffer;
    for (;;) {
        errno = 0;
        const LineRead read = read_line(in, buffer);
        // getc gives EOF for a read error as well, so this test must come before the one for End;
        // otherwise a broken input would pass for a normal finish.
        if (std::ferror(in)) return fail(system_error(errno).context("reading stdin"));
        if (read == LineRead::End) return {};
        if (read == LineRead::TooLong) {
            // The id is null because the line was dropped unparsed and its own id is not known.
            // The server goes on with the next line.
            const nlohmann::ordered_json refused = error_response(
                nullptr, kInvalidRequest, fmt::format("Invalid Request: a line may hold at most {} bytes", kLineLimit));
            if (Status written = write_line(out, json::write_compact(refused)); !written) return written;
            continue;
        }
        std::string_view line(buffer);
        if (!is_valid_utf8(line)) return fail(Error("stream did not contain valid UTF-8").context("reading stdin"));
        // The line feed is cut before the carriage return, so that "{}\r\n" and "{}\n" both leave
        // "{}".
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (is_blank_text(line)) continue;
        if (std::optional<std::string> answer = handle_line_text(line)) {
            if (Status written = write_line(out, *answer); !written) return written;
        }
    }
}

Result<std::FILE*> protect_protocol_stream(Console& console) {
    // Text already buffered must leave before the descriptor changes its target, or it would end
    // up on standard error.
    std::fflush(console.out);
    const int out_fd = ::fileno(console.out);
    const int err_fd = ::fileno(console.err);
    if (out_fd < 0 || err_fd < 0) return fail(system_error(EBADF));
    // The copy gets a number of at least 3, clear of the standard streams, and is closed in any
    // program started by exec.
    const int protocol = ::fcntl(out_fd, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0) return fail(system_error(errno));
    if (::dup2(err_fd, out_fd) < 0) {
        // errno is saved first, as close may overwrite it.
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
    VANTOREL_ASSIGN_OR_RETURN(auto protocol, protect_protocol_stream(console));
    // The stream owns the copied descriptor, so closing it here on every way out releases both.
    std::unique_ptr<std::FILE, CloseFile> out(protocol);
    VANTOREL_TRY(serve_mcp_stdio(stdin, out.get()));
    return 0;
}

}  // namespace vantorel
