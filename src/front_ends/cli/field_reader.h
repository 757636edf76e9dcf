#pragma once
// Takes a record's fields out of a match set one after the other. The first
// required field that holds no value is kept as the error; nothing is taken
// after it, and finish() then gives the error instead of the record.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "front_ends/cli/matches.h"

namespace vantorel::cli_detail {

using Path = std::filesystem::path;

class FieldReader {
public:
    explicit FieldReader(ArgMatches& matches) : matches_(matches) {}

    // A path, text, number or flag that must hold a value (a flag always does:
    // the definition stores false for one not given).
    template <typename T>
    T one(std::string_view id) {
        if (error_) return T{};
        std::optional<T> value = take_one<T>(matches_, id);
        if (!value) {
            error_ = missing_required_argument(id);
            return T{};
        }
        return std::move(*value);
    }

    bool flag(std::string_view id) { return one<bool>(id); }

    template <typename T>
    std::optional<T> maybe(std::string_view id) {
        if (error_) return std::nullopt;
        return take_one<T>(matches_, id);
    }

    template <typename T>
    std::vector<T> all(std::string_view id) {
        if (error_) return {};
        return take_many<T>(matches_, id).value_or(std::vector<T>{});
    }

    // A nested group record, converted at its place among the fields.
    template <typename T>
    T group(UsageResult<T> (*convert)(ArgMatches&)) {
        if (error_) return T{};
        UsageResult<T> converted = convert(matches_);
        if (!converted) {
            error_ = std::move(converted.error());
            return T{};
        }
        return std::move(*converted);
    }

    template <typename T>
    UsageResult<T> finish(T record) {
        if (error_) return std::unexpected(std::move(*error_));
        return record;
    }

private:
    ArgMatches& matches_;
    std::optional<UsageError> error_;
};

}  // namespace vantorel::cli_detail
