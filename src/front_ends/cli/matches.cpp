/*
 * Builds the conversion's usage errors, which are returned as values, and holds the non-template
 * side of reading matches, where a kind mismatch ends the process instead.
 */
#include "front_ends/cli/matches.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace vantorel {

UsageError missing_required_argument(std::string_view id) {
    return {UsageErrorKind::MissingRequiredArgument,
            fmt::format("the following required argument was not provided: {}", id)};
}

UsageError missing_subcommand() {
    return {UsageErrorKind::MissingSubcommand, "a subcommand is required but one was not provided"};
}

UsageError invalid_subcommand(std::string_view name) {
    return {UsageErrorKind::InvalidSubcommand, fmt::format("the subcommand '{}' wasn't recognized", name)};
}

void definition_mismatch(std::string_view id, std::string_view stored, std::string_view asked) {
    const std::string message = fmt::format(
        "Mismatch between definition and access of `{}`. Could not read a {} "
        "value as a {}\n",
        id, stored, asked);
    std::fputs(message.c_str(), stderr);
    std::abort();
}

// The visitor receives a const reference; decay_t strips that, as otherwise no is_same test would
// match and every kind would be named "path".
std::string_view match_kind_name(const MatchValue& value) {
    return std::visit([](const auto& v) { return match_kind_name<std::decay_t<decltype(v)>>(); }, value);
}

std::optional<SubcommandMatches> take_subcommand(ArgMatches& matches) {
    if (!matches.subcommand) return std::nullopt;
    SubcommandMatches chosen = std::move(*matches.subcommand);
    // Moving the contents out leaves the pointer set, so it is cleared to make a second call
    // return none rather than an emptied subcommand.
    matches.subcommand.reset();
    return chosen;
}

}  // namespace vantorel
