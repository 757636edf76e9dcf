#pragma once
// Failures travel as values: an Error holds the chain of context messages,
// outermost first ("cannot open x.docx" -> "not a zip archive" -> cause),
// and the kind of failure with the value it concerns, which a front end
// reads to word a hint in its own terms (a flag on the command line, an
// argument over MCP) rather than reading the messages.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

// The failures a caller answers by giving one more input or another one;
// every other error is None, told as it is.
enum class ErrorKind : std::uint8_t {
    None,
    EarlierVersionsNeedReport,  // several earlier versions compared without a PDF report
    PresentationRedline,        // a redline file asked of two presentations
    PresentationOutputNotPdf,   // a presentation's one output named other than as its PDF report
    OurPartyUnset,              // the version sent could not be found: no party of ours, and none named
    NoCommentsFolder,           // no folder for the comments was given, and none was found
    ClosedWithoutStatuses,      // closing statuses were named without the statuses
    ClosedNotAStatus,           // a status marked as closing is not one of the statuses
    NoSuchComment,              // there is no comment of that number
    NothingToCompare,           // no document has two versions
};

struct Error {
    // messages[0] is the outermost context; the last entry is the root cause.
    std::vector<std::string> messages;
    // Kept through every context added above it.
    ErrorKind kind = ErrorKind::None;
    // The value a kind of failure concerns, when the front end's hint names
    // it (a comment's number, a status); kept like the kind.
    std::string subject{};

    Error() = default;
    explicit Error(std::string message, ErrorKind of = ErrorKind::None, std::string concerning = {})
        : kind(of), subject(std::move(concerning)) {
        messages.push_back(std::move(message));
    }

    // The outermost message.
    const std::string& message() const { return messages.front(); }

    // Adds an outer context line above the existing chain.
    Error context(std::string outer) && {
        messages.insert(messages.begin(), std::move(outer));
        return std::move(*this);
    }
    Error context(std::string outer) const& {
        Error copy = *this;
        return std::move(copy).context(std::move(outer));
    }

    // The whole chain joined with ": ", as the console shows it.
    std::string to_string() const {
        std::string out;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (i) out += ": ";
            out += messages[i];
        }
        return out;
    }

    bool operator==(const Error&) const = default;
};

template <typename T>
using Result = std::expected<T, Error>;

using Status = Result<void>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected<Error>(Error(std::move(message))); }

inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

// A kind of failure, in the use case's own statement of it, and the value
// it concerns when the hint names one.
inline std::unexpected<Error> fail(ErrorKind kind, std::string message, std::string subject = {}) {
    return std::unexpected<Error>(Error(std::move(message), kind, std::move(subject)));
}

// Wraps the error of a failed result in an outer context message.
template <typename T>
Result<T> with_context(Result<T> result, std::string outer) {
    if (!result) return std::unexpected<Error>(std::move(result.error()).context(std::move(outer)));
    return result;
}

// Gives back a present value, or an error whose only message is `message`.
template <typename T>
Result<T> error_unless(std::optional<T> value, std::string message) {
    if (value) return std::move(*value);
    return fail(std::move(message));
}

}  // namespace vantorel

// The error of a failed step passed on unchanged, in a function that gives a
// Result or a Status: VANTOREL_TRY(save(x)); evaluates the step once and
// returns its error, if any.
#define VANTOREL_TRY(...)                                                        \
    do {                                                                         \
        if (auto vantorel_tried_ = (__VA_ARGS__); !vantorel_tried_) [[unlikely]] \
            return ::vantorel::fail(std::move(vantorel_tried_).error());         \
    } while (false)

// A step's value taken into `lhs` (a declaration, `auto x` or `const T x`, or
// a name already declared), or its error returned unchanged. Two statements:
// never the lone statement of an unbraced if, and `lhs` holds no comma.
#define VANTOREL_ASSIGN_OR_RETURN(lhs, ...) \
    VANTOREL_ASSIGN_OR_RETURN_(VANTOREL_JOIN_(vantorel_result_, __COUNTER__), lhs, __VA_ARGS__)

#define VANTOREL_JOIN_(a, b) VANTOREL_JOIN_TEXT_(a, b)
#define VANTOREL_JOIN_TEXT_(a, b) a##b
#define VANTOREL_ASSIGN_OR_RETURN_(result, lhs, ...)        \
    auto result = (__VA_ARGS__);                            \
    if (!result) [[unlikely]]                               \
        return ::vantorel::fail(std::move(result).error()); \
    lhs = std::move(*result)
