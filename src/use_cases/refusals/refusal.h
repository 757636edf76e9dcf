#pragma once
// A failure that the caller answers by giving one more input. The use case
// says what is missing and which value it concerns; each front end words
// the hint in its own names for the inputs (a flag on the command line, an
// argument over MCP). Every other failure is an Error told as it is.

#include <expected>
#include <string>
#include <utility>

#include "support/base/result.h"

namespace vantorel {

// The refusals are kinds of error, which the error itself carries.
using Refusal = ErrorKind;

// An error and the value it concerns, when the front end's hint names it.
struct OperationError {
    Error error;
    std::string subject{};

    // An error that is no refusal converts, so that a use case passes on
    // the errors of what it calls unchanged.
    OperationError(Error plain, Refusal kind = Refusal::None, std::string value = {})  // NOLINT: implicit on purpose
        : error(std::move(plain)), subject(std::move(value)) {
        if (kind != Refusal::None) error.kind = kind;
    }

    Refusal refusal() const { return error.kind; }
};

template <typename T>
using OperationResult = std::expected<T, OperationError>;
using OperationStatus = OperationResult<void>;

// The refusal, with the use case's own statement of it.
inline std::unexpected<OperationError> refuse(Refusal refusal, std::string statement, std::string subject = {}) {
    return std::unexpected<OperationError>(OperationError(Error(std::move(statement)), refusal, std::move(subject)));
}

}  // namespace vantorel
