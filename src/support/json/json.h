#pragma once
// Strict reading and pretty writing of the JSON files the program keeps.
//
// Reading is two steps: `parse` turns the text into a tree of `Value`s that
// remembers where each value stands, refusing a byte-order mark, nesting
// deeper than `max_depth` and anything after the value; the record decoders
// below then map the tree to records with the messages users see, each
// followed by " at line {} column {}". Repeated keys are kept in the tree:
// a record refuses a repeated field of its own, while a plain map keeps the
// last value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/base/result.h"

namespace vantorel::json {

enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Signed, Float, String, Array, Object };

struct Member;

struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_number = 0;
    std::int64_t signed_number = 0;  // negative integers only
    double float_number = 0;
    // String: the decoded string. Float: the number as written, which also
    // covers integers too large for 64 bits.
    std::string text;
    std::vector<Value> items;
    std::vector<Member> members;  // in text order, repeated keys kept
    std::size_t start = 0;        // byte offset of the value's first byte
    std::size_t end = 0;          // byte offset just past its last byte
};

struct Member {
    std::string key;
    std::size_t key_end = 0;  // byte offset just past the key's closing quote
    Value value;
};

inline constexpr std::size_t max_depth = 128;

// Parses exactly one JSON value (white space around it allowed), nesting at
// most `depth_limit` arrays and objects. Errors carry their position:
// "trailing characters at line 3 column 2".
Result<Value> parse(std::string_view text, std::size_t depth_limit = max_depth);

// Turns decoding failures into positioned errors. It refers to the parsed
// text, which must outlive it.
class Decoder {
public:
    explicit Decoder(std::string_view text) : text_(text) {}

    // "{message} at line {} column {}" where the position is that reached
    // after reading `consumed` bytes (the column of the last byte read).
    Error error_at(std::string message, std::size_t consumed) const;

    // The position a failure about `value` is reported at: just past a
    // scalar, just before an array or object.
    std::size_t position_of(const Value& value) const;

    // "invalid type: {what the value is}, expected {expected}"
    Error invalid_type(const Value& value, std::string_view expected) const;
    // "invalid value: {what the value is}, expected {expected}"
    Error invalid_value(const Value& value, std::string_view expected) const;

    // A decoder that reports every failure at one place, for values that are
    // only looked at once their enclosing object has been read.
    Decoder fixed_at(std::size_t consumed) const;

    std::string_view text() const { return text_; }

private:
    std::string_view text_;
    std::size_t fixed_ = 0;
    bool is_fixed_ = false;
};

// What a value is, as messages name it: "null", "boolean `true`",
// "integer `-1`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const Value& value);

// Numbers: "u32", "u64" or "usize" name the expectation in messages.
Result<std::uint32_t> read_u32(const Decoder& d, const Value& value);
Result<std::uint64_t> read_u64(const Decoder& d, const Value& value, std::string_view expected = "u64");
Result<std::string> read_string(const Decoder& d, const Value& value);
Result<bool> read_bool(const Decoder& d, const Value& value);
Result<std::vector<std::string>> read_string_list(const Decoder& d, const Value& value);
// An object of strings; a key given twice keeps its last value.
Result<std::map<std::string, std::string>> read_string_map(const Decoder& d, const Value& value);

// Moves a decoded field into `out`; a failure passes through unchanged, so a
// record reader can return it as the field's status.
template <typename T>
Status assign(Result<T> value, T& out) {
    if (!value) return std::unexpected(std::move(value.error()));
    out = std::move(*value);
    return {};
}

// A field that may be null: null gives no value, anything else is read by
// `read_one`.
template <typename T>
Result<std::optional<T>> read_nullable(const Value& value, const std::function<Result<T>(const Value&)>& read_one) {
    if (value.kind == Kind::Null) return std::optional<T>();
    auto one = read_one(value);
    if (!one) return std::unexpected(std::move(one.error()));
    return std::optional<T>(std::move(*one));
}

// Reads every element of an array ("a sequence" otherwise).
template <typename T>
Result<std::vector<T>> read_list(const Decoder& d, const Value& value,
                                 const std::function<Result<T>(const Value&)>& read_one) {
    if (value.kind != Kind::Array) return fail(d.invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.items.size());
    for (const Value& item : value.items) {
        auto one = read_one(item);
        if (!one) return std::unexpected(std::move(one.error()));
        out.push_back(std::move(*one));
    }
    return out;
}

// An enumeration given by name: a string, or an object with the name as its
// only key. The value under that key must be null, or, when `empty_object_is_unit`,
// also an object without keys. Gives the index of the name in `names`.
Result<std::size_t> read_variant(const Decoder& d, const Value& value, std::span<const std::string_view> names,
                                 bool empty_object_is_unit);

struct Field {
    std::string_view name;
    bool required = false;
};

struct RecordShape {
    std::string_view name;  // "CommentFile": messages say "struct CommentFile"
    std::span<const Field> fields;
    bool array_form = true;  // the values may also be given as an array, in field order
};

// Walks a record given as an object (or, when allowed, an array of its values
// in field order) and hands each field present to `on_field` with the field's
// index, in text order. Keys no field names are skipped; a field given twice
// gives "duplicate field `{}`"; a required field absent gives "missing field `{}`"
// (or "invalid length {}, expected struct {} with {} elements" for an array);
// more values than fields give "trailing characters".
Status read_record(const Decoder& d, const Value& value, const RecordShape& shape,
                   const std::function<Status(std::size_t, const Value&)>& on_field);

// The pretty form every kept JSON file is written in: two blanks of
// indentation, non-ASCII unescaped, invalid UTF-8 replaced, no final line feed.
std::string write_pretty(const nlohmann::ordered_json& value);

// The compact form of answers and one-line results: no white space between
// tokens, non-ASCII unescaped, invalid UTF-8 replaced.
std::string write_compact(const nlohmann::ordered_json& value);

}  // namespace vantorel::json
