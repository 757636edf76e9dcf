#pragma once
// The runner of the `comments` subcommands: list, add, reply, resolve,
// remove, export and carry the reviewer's text comments on a document,
// kept in a comment file outside it.

#include <cstdint>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "support/base/result.h"

namespace vantorel {

// Status 0; a failure is returned unprinted.
Result<std::uint32_t> run_comments(CommentsCommand command, Console& console);

}  // namespace vantorel
