#pragma once
// What the parser matched on a command line that it accepted, per command:
// the values stored under each argument id (defaults and absent flags
// included) and the chosen subcommand with its own matches. The conversion
// into records takes each value out once.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vantorel {

// One stored value: a flag, a whole number, a text or a path.
using MatchValue = std::variant<bool, std::uint32_t, std::string, std::filesystem::path>;

struct SubcommandMatches;

struct ArgMatches {
    // In the order of the definition; one entry per argument that holds values.
    std::vector<std::pair<std::string, std::vector<MatchValue>>> values{};
    std::unique_ptr<SubcommandMatches> subcommand{};
};

struct SubcommandMatches {
    std::string name;
    ArgMatches matches;
};

// A usage error of the conversion: the parser's own refusals come before it.
enum class UsageErrorKind { MissingRequiredArgument, MissingSubcommand, InvalidSubcommand };

struct UsageError {
    UsageErrorKind kind = UsageErrorKind::MissingRequiredArgument;
    std::string message;

    bool operator==(const UsageError&) const = default;
};

template <typename T>
using UsageResult = std::expected<T, UsageError>;

UsageError missing_required_argument(std::string_view id);
UsageError missing_subcommand();
UsageError invalid_subcommand(std::string_view name);

// Reading a value as another kind than the definition stores is a fault of
// this program, never of its input: it reports the id and both kinds and stops.
[[noreturn]] void definition_mismatch(std::string_view id, std::string_view stored, std::string_view asked);

std::string_view match_kind_name(const MatchValue& value);

template <typename T>
constexpr std::string_view match_kind_name() {
    if constexpr (std::is_same_v<T, bool>)
        return "flag";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "whole number";
    else if constexpr (std::is_same_v<T, std::string>)
        return "text";
    else
        return "path";
}

// The chosen subcommand, moved out; none when there is none.
std::optional<SubcommandMatches> take_subcommand(ArgMatches& matches);

// Every value stored under the id, moved out in command-line order; none when
// the id holds no value or is unknown.
template <typename T>
std::optional<std::vector<T>> take_many(ArgMatches& matches, std::string_view id) {
    for (auto it = matches.values.begin(); it != matches.values.end(); ++it) {
        if (it->first != id) continue;
        std::vector<T> out;
        out.reserve(it->second.size());
        for (MatchValue& value : it->second) {
            T* typed = std::get_if<T>(&value);
            if (!typed) definition_mismatch(id, match_kind_name(value), match_kind_name<T>());
            out.push_back(std::move(*typed));
        }
        matches.values.erase(it);
        if (out.empty()) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// The single value stored under the id, moved out; none when there is none.
template <typename T>
std::optional<T> take_one(ArgMatches& matches, std::string_view id) {
    std::optional<std::vector<T>> all = take_many<T>(matches, id);
    if (!all) return std::nullopt;
    return std::move(all->front());
}

}  // namespace vantorel
