/*
 * Writes the program's results and messages to the two streams of a Console and words some errors
 * for the command line. Every write to standard output goes through write_out, which keeps the
 * first failure in out_error instead of returning it, so callers need not check each write.
 * finish_output has to come last, as it flushes the stream and turns a remembered failure into an
 * error.
 */
#include "front_ends/runners/console.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "support/json/json.h"

namespace vantorel {
namespace {

bool write_all(std::FILE* file, std::string_view text) {
    // An empty view may hold a null pointer, so it never reaches fwrite.
    if (text.empty()) return true;
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

void write_out(Console& console, std::string_view text) {
    // Clearing errno first keeps an older error from being taken for this one's cause. A failure
    // that sets no number is stored as EIO, because 0 means that nothing failed.
    errno = 0;
    if (!write_all(console.out, text) && console.out_error == 0) console.out_error = errno ? errno : EIO;
}

// Nothing is left to tell a failure of the error stream to.
void write_err(Console& console, std::string_view text) { (void)write_all(console.err, text); }

std::string compact_json(const nlohmann::ordered_json& value) { return json::write_compact(value); }

void print_json(Console& console, const nlohmann::ordered_json& value) {
    write_out(console, compact_json(value) + "\n");
}

void print_pretty_json(Console& console, const nlohmann::ordered_json& value) {
    // By default dump throws on invalid UTF-8; the replace handler puts a replacement character
    // there, so the output still gets written.
    write_out(console, value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

void print(Console& console, const Printout& printed) {
    write_out(console, printed.out);
    write_err(console, printed.err);
}

void print_warning(Console& console, std::string_view message) {
    write_err(console, "warning: " + std::string(message) + "\n");
}

void print_error(Console& console, const Error& error) { write_err(console, "error: " + error.to_string() + "\n"); }

Status finish_output(Console& console) {
    errno = 0;
    // Writes are buffered, so a full disk or a closed pipe may show up only at this flush, after
    // every fwrite has reported success.
    if (std::fflush(console.out) != 0 && console.out_error == 0) console.out_error = errno ? errno : EIO;
    if (console.out_error == 0) return {};
    return std::unexpected<Error>(
        Error(std::system_category().message(console.out_error)).context("cannot write to standard output"));
}

Error command_line_error(Error error) {
    // Some refusals keep their message and gain a hint, others are replaced by a new one, and the
    // kinds at the end pass through unchanged.
    switch (error.kind) {
    case ErrorKind::OurPartyUnset:
        return Error(error.message() +
                     "; set it with `vantorel project set --our-party`, or name the version to check against with "
                     "--against");
    case ErrorKind::NoCommentsFolder: return Error(error.message() + ": pass --comments-dir");
    case ErrorKind::ClosedWithoutStatuses:
        return Error("name the statuses too: --closed marks which of them close an issue");
    case ErrorKind::ClosedNotAStatus:
        return Error(fmt::format("{} is given with --closed but is not one of the statuses", error.subject));
    case ErrorKind::NothingToCompare:
        if (!error.subject.empty()) return Error(fmt::format("{} ({})", error.message(), error.subject));
        return error;
    // These kinds are listed instead of left to a default, so that a compiler's switch warning can
    // point at a kind added later.
    case ErrorKind::NoSuchComment:
    case ErrorKind::EarlierVersionsNeedReport:
    case ErrorKind::PresentationRedline:
    case ErrorKind::PresentationOutputNotPdf:
    case ErrorKind::None: break;
    }
    return error;
}

}  // namespace vantorel
