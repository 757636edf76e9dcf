#pragma once
// A failure that the caller answers by giving one more input. The use case
// says what is missing and which value it concerns; each front end words
// the hint in its own names for the inputs (a flag on the command line, an
// argument over MCP). Every other failure is an Error told as it is.

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "base/result.h"

namespace vantorel {

enum class Refusal : std::uint8_t {
    None,
    OurPartyUnset,          // the version sent could not be found: no party of ours, and none named
    NoCommentsFolder,       // no folder for the comments was given, and none was found
    ClosedWithoutStatuses,  // closing statuses were named without the statuses
    ClosedNotAStatus,       // `subject` (quoted) is marked as closing but is not one of the statuses
    NoSuchComment,          // there is no comment `subject`
    NothingToCompare,       // no document has two versions; `subject`: why each was left out
};

struct OperationError {
    Error error;
    Refusal refusal = Refusal::None;
    std::string subject{};

    // An error that is no refusal converts, so that a use case passes on
    // the errors of what it calls unchanged.
    OperationError(Error plain, Refusal kind = Refusal::None, std::string value = {})  // NOLINT: implicit on purpose
        : error(std::move(plain)), refusal(kind), subject(std::move(value)) {}
};

template <typename T>
using OperationResult = std::expected<T, OperationError>;
using OperationStatus = OperationResult<void>;

// The refusal, with the use case's own statement of it.
inline std::unexpected<OperationError> refuse(Refusal refusal, std::string statement, std::string subject = {}) {
    return std::unexpected<OperationError>(OperationError(Error(std::move(statement)), refusal, std::move(subject)));
}

}  // namespace vantorel
