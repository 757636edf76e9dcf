#pragma once
// `vantorel mcp`: the MCP server on standard input and output, one JSON-RPC
// message (or batch) a line in, at most one answer a line out.

#include <cstdint>
#include <cstdio>

#include "front_ends/runners/console.h"
#include "support/base/result.h"

namespace vantorel {

// Reads `in` line by line until it ends, hands every line that is not blank
// to the JSON-RPC layer and writes each answer as one flushed line to
// `out`. Errors: "reading stdin" above the input error (a line that is not
// UTF-8 included); the output error unchanged when an answer cannot be
// written.
Status serve_mcp_stdio(std::FILE* in, std::FILE* out);

// Moves the protocol off descriptor 1, which then points at standard error,
// so that nothing printed by mistake can corrupt the stream. Returns the
// stream the answers go to, owned by the caller; none when the descriptors
// could not be set up.
Result<std::FILE*> protect_protocol_stream(Console& console);

// The runner of `mcp`: the streams set up, then the loop. Status 0 when the
// input ends.
Result<std::uint32_t> run_mcp(Console& console);

}  // namespace vantorel
