#pragma once
// Where the program's results, warnings and errors go. Results go to `out`
// as text lines or one JSON document; "warning: " and "error: " lines go to
// `err`. A write to `out` that fails (a closed pipe) is remembered, so that
// the run can end with status 1 instead of reporting success for output
// nobody received.

#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "support/base/result.h"

namespace vantorel {

struct Console {
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    int out_error = 0;  // the system's error number of the first failed write to `out`; 0 when none failed
};

void write_out(Console& console, std::string_view text);
void write_err(Console& console, std::string_view text);

// The value compactly on one line, then a line feed.
void print_json(Console& console, const nlohmann::ordered_json& value);
// Indented by two spaces per level, then a line feed.
void print_pretty_json(Console& console, const nlohmann::ordered_json& value);

// The operation's text: its standard output, then its standard error.
void print(Console& console, const Printout& printed);

// "warning: {message}\n" on `err`.
void print_warning(Console& console, std::string_view message);
// "error: " and the whole chain joined by ": ", then a line feed, on `err`.
void print_error(Console& console, const Error& error);

// Flushes `out`. Error: "cannot write to standard output" above the
// system's message when any write to it failed.
Status finish_output(Console& console);

// The use case's error in the program's words: a refusal with the hint
// naming the option that answers it.
Error command_line_error(Error error);

// The value as one compact line, invalid UTF-8 replaced.
std::string compact_json(const nlohmann::ordered_json& value);

}  // namespace vantorel
