#pragma once
// Help and usage texts, laid out from the definition. Every entry stands on a
// line of its own with its help text on the next, never wrapped, so that the
// definition's texts appear exactly as written.

#include <string>
#include <vector>

#include "front_ends/cli/definition.h"

namespace vantorel {

// -h shows the short descriptions, --help the long ones (the short one where
// a command has no long one).
enum class HelpLength { Short, Long };

// A command and the commands above it, the root first.
using CommandPath = std::vector<const CommandSpec*>;

std::string usage_line(const CommandPath& path);

std::string help_text(const CommandPath& path, HelpLength length);

}  // namespace vantorel
